#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class CustomEventsLineEdit;
class QPushButton;

// Edits a field whose options are numbered: a read-only line shows the
// chosen option titles joined by "; ", and "..." (or a double click on the
// line) opens a modal check list of all options. In mask mode the value is
// the bitwise OR of the chosen option values as an unsigned integer;
// otherwise it is the list of the chosen values as decimal texts, ascending.
// A value set by the owner is kept as given until the user confirms the
// dialog. GUI thread only.
class MultiInput : public QWidget
{
    Q_OBJECT

public:
    MultiInput(bool mask, const QString& rowLabel, const QString& windowTitle, QWidget* parent = nullptr);

    void setOptions(const QMap<int, QString>& options) { options_ = options; }
    // An equal value changes nothing, not even the line.
    void setValue(const QVariant& value);
    QVariant value() const { return value_; }
    // Titles of the chosen options in ascending value order.
    QStringList titles() const;

    bool isMask() const { return mask_; }
    CustomEventsLineEdit* line() const { return line_; }

signals:
    void valuesChanged(QVariant v);

protected slots:
    void openWindow();

private:
    // The value the ticked titles stand for, as the dialog's "Ok" stores it.
    QVariant valueOfTitles(const QStringList& titles) const;

    bool mask_;
    CustomEventsLineEdit* line_;
    QPushButton* button_;
    QMap<int, QString> options_;
    QVariant value_;
    QString rowLabel_;
    QString windowTitle_;
};
