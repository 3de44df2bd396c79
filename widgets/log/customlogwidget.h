#pragma once

#include <QListWidget>
#include <QTime>

#include <functional>

// A list of time-stamped messages, coloured by severity (the smaller the
// number, the more severe: 4 and below errors, 5 warnings, 6 and above
// information), each with an optional extra text at Qt::UserRole that the
// context menu shows or copies. Messages above the level are dropped; the
// list keeps every other one. GUI thread only.
class CustomLogWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit CustomLogWidget(QWidget* parent = nullptr);

    void setLevel(int level) { level_ = level; }
    // Where the time stamps come from; the local time unless tests say.
    void setClock(std::function<QTime()> clock) { clock_ = std::move(clock); }

signals:
    void errorOccured();

public slots:
    void logMessage(const QString& message, const QString& extra = QString(), int severity = 6);
    void showExtraInfo();
    void copyExtraInfo();

private:
    QString currentExtra() const;

    int level_ = 6;
    std::function<QTime()> clock_ = [] { return QTime::currentTime(); };
};
