#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class CustomEventsLineEdit;
class QPushButton;

// Edits a list of texts chosen from the available texts: a read-only line
// shows the chosen texts joined by "; ", and "..." or a double click opens a
// modal check list, optionally showing display names for the texts. The
// value is always the texts themselves, never their display names. GUI
// thread only.
class MultiInputString : public QWidget
{
    Q_OBJECT

public:
    MultiInputString(const QString& rowLabel, const QString& windowTitle, QWidget* parent = nullptr);

    void setItems(const QStringList& items) { items_ = items; }
    void setNames(const QMap<QString, QString>& names) { names_ = names; }
    void setValues(const QStringList& values);
    QStringList values() const { return values_; }

    CustomEventsLineEdit* line() const { return line_; }

signals:
    void dblClick();
    void valuesChanged(QStringList v);

protected slots:
    void openWindow();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CustomEventsLineEdit* line_;
    QPushButton* button_;
    QStringList items_;
    QStringList values_;
    QMap<QString, QString> names_;
    QString rowLabel_;
    QString windowTitle_;
};
