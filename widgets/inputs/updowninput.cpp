/*
 * Turns button presses into counted step signals by means of timers. A press starts the delay
 * timer, its expiry starts the repeat timer, and a repeat tick raises the count and emits it; the
 * release stops both and emits the count once more. The sync timer runs apart from these and
 * starts afresh at press and release. A timer id of -1 means that the timer is not running.
 */
#include "widgets/inputs/updowninput.h"

#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int maxCount = 10;

QIcon arrow(const QString& resource, QStyle::StandardPixmap fallback, const QWidget* widget)
{
    // No available sizes means that the resource gave no image, so the style's own arrow stands
    // in.
    const QIcon icon(resource);
    return icon.availableSizes().isEmpty() ? widget->style()->standardIcon(fallback) : icon;
}

} // namespace

UpDownInput::UpDownInput(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* upButton = new QPushButton(this);
    auto* downButton = new QPushButton(this);
    upButton->setIcon(arrow(QStringLiteral(":/CustomWidgets/Resources/UpArrow.png"), QStyle::SP_ArrowUp, this));
    downButton->setIcon(
        arrow(QStringLiteral(":/CustomWidgets/Resources/DownArrow.png"), QStyle::SP_ArrowDown, this));
    for (QPushButton* button : {upButton, downButton}) {
        button->setIconSize(QSize(12, 7));
        layout->addWidget(button);
        connect(button, &QPushButton::released, this, &UpDownInput::releasedUpdown);
    }
    setFixedSize(20, 30);
    connect(upButton, &QPushButton::pressed, this, &UpDownInput::pressedUp);
    connect(downButton, &QPushButton::pressed, this, &UpDownInput::pressedDown);
}

void UpDownInput::setIntervals(int delayMs, int repeatMs, int syncMs)
{
    delayMs_ = delayMs;
    repeatMs_ = repeatMs;
    syncMs_ = syncMs;
}

void UpDownInput::stop(QObject* owner, int& timer)
{
    if (timer != -1)
        owner->killTimer(timer);
    timer = -1;
}

void UpDownInput::stopSyncTimer()
{
    stop(this, syncTimer_);
}

void UpDownInput::restartSyncTimer()
{
    stop(this, syncTimer_);
    syncTimer_ = startTimer(syncMs_, Qt::CoarseTimer);
}

void UpDownInput::pressedUp()
{
    press(true);
}

void UpDownInput::pressedDown()
{
    press(false);
}

void UpDownInput::press(bool up)
{
    up_ = up;
    pressed_ = true;
    count_ = 1;
    restartSyncTimer();
    if (delayTimer_ == -1)
        delayTimer_ = startTimer(delayMs_, Qt::CoarseTimer);
}

void UpDownInput::releasedUpdown()
{
    pressed_ = false;
    stop(this, delayTimer_);
    stop(this, repeatTimer_);
    // A short click emits 1 here, while a hold that had ticked up to 4 emits 4 again.
    emitCount();
    restartSyncTimer();
}

void UpDownInput::emitCount()
{
    if (up_)
        emit clickedUp(count_);
    else
        emit clickedDown(count_);
}

void UpDownInput::timerEvent(QTimerEvent* e)
{
    const int id = e->timerId();
    if (id == delayTimer_) {
        // Timers fire repeatedly until killed, so the delay is stopped by hand.
        stop(this, delayTimer_);
        stop(this, repeatTimer_);
        repeatTimer_ = startTimer(repeatMs_, Qt::CoarseTimer);
    } else if (id == repeatTimer_) {
        // With the default intervals the first tick comes about 400 ms after the press and reports
        // 2, the ninth reports 10.
        count_ = std::min(count_ + 1, maxCount);
        emitCount();
    } else if (id == syncTimer_) {
        stop(this, syncTimer_);
        emit needSync();
    } else {
        QWidget::timerEvent(e);
    }
}
