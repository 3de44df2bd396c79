#pragma once

#include <QWidget>

// A narrow pair of up and down arrow buttons with press-and-hold repeat. A
// press reports count 1 on release; held past the delay it reports 2, 3, ...
// up to 10 at every repeat tick and the last count once more on release.
// needSync follows a quiet spell after the last press or release. GUI
// thread only; all timers are coarse.
class UpDownInput : public QWidget
{
    Q_OBJECT

public:
    explicit UpDownInput(QWidget* parent = nullptr);

    bool isPressed() const { return pressed_; }
    // No needSync until the next press or release.
    void stopSyncTimer();
    // Defaults 300, 100 and 3000 ms; tests use shorter ones.
    void setIntervals(int delayMs, int repeatMs, int syncMs);

signals:
    void clickedUp(int value);
    void clickedDown(int value);
    void needSync();

protected slots:
    void pressedUp();
    void pressedDown();
    void releasedUpdown();

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    void press(bool up);
    void emitCount();
    void restartSyncTimer();
    static void stop(QObject* owner, int& timer);

    int syncTimer_ = -1;
    int delayTimer_ = -1;
    int repeatTimer_ = -1;
    int count_ = -1;
    bool up_ = false;
    bool pressed_ = false;
    int delayMs_ = 300;
    int repeatMs_ = 100;
    int syncMs_ = 3000;
};
