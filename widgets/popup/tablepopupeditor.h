#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

class QAbstractItemDelegate;
class QLineEdit;
class QPushButton;

// An input for a small numeric table: a read-out line and a "..." button
// that opens TablePopupEditorDialog. The value is the dialog's [titles,
// rows] list; "Ok" takes the edited table over, "Cancel" keeps the old one.
// The read-out is for showing only; its text is never read back. GUI
// thread only.
class TablePopupEditor : public QWidget
{
    Q_OBJECT

public:
    explicit TablePopupEditor(QWidget* parent = nullptr, const QString& title = QString());
    ~TablePopupEditor() override;

    QLineEdit* lineEdit() const { return lineEdit_; }
    QPushButton* button() const { return button_; }

public slots:
    void openWindow();
    QVariant getValue() const;
    void setValue(const QVariant& value);
    // Not owned; handed to the dialog's table.
    void setDelegate(QAbstractItemDelegate* delegate);
    // "(a; b) (c; d)": each row's cells joined by "; " in brackets, rows
    // joined by a blank; empty unless the value is a list of two.
    QString asString() const;

private:
    QLineEdit* lineEdit_;
    QPushButton* button_;
    QAbstractItemDelegate* delegate_ = nullptr;
    QVariant value_;
    QString title_;
};
