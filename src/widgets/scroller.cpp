#include "widgets/scroller.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtMath>

namespace {
// A fling animates only when the finger was quick and travelled far enough.
constexpr qint64 flingMaxDuration = 800;
constexpr int flingMinDistance = 14;
constexpr int frameInterval = 20;
// Largest gaps shown when a fling runs past the bottom or the top.
constexpr int bottomBounce = 30;
constexpr int topBounce = 15;
// A fling may bounce when it starts this close to an end.
constexpr int bounceZone = 5;
} // namespace

Scroller::Scroller(QAbstractItemView* view, QObject* parent)
    : QObject(parent), view_(view), timer_(new QTimer(this))
{
    timer_->setObjectName(QStringLiteral("myTimer"));
    elapsed_.start();
    clock_ = [this] { return elapsed_.elapsed(); };

    view_->setAutoFillBackground(false);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setContentsMargins(0, 0, 0, 0);
    // Sweeping moves the content itself; edge auto-scrolling would fight it.
    view_->setAutoScroll(false);
    scrollBar_ = view_->verticalScrollBar();
    scrollBar_->setAutoFillBackground(true);
    connect(timer_, &QTimer::timeout, this, &Scroller::timeoutCallback);
    view_->setFocus(Qt::OtherFocusReason);
    viewport_ = view_->viewport();
    viewport_->installEventFilter(this);
}

bool Scroller::eventFilter(QObject* watched, QEvent* event)
{
    // Compared with the pointer kept: the viewport's last events come while the view is
    // being destroyed, when it can no longer be asked for its viewport.
    if (watched != viewport_)
        return false;
    // The sweep reads only the scroll value and the current row, and the view sets the current
    // row on the press, well before the release: so the sweep may see each event before the view.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonRelease:
        release(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseMove:
        // A drag sweeps the list; it does not drag a selection along.
        move(static_cast<QMouseEvent*>(event));
        return true;
    default:
        return false;
    }
}

void Scroller::setClock(std::function<qint64()> clock)
{
    clock_ = std::move(clock);
}

bool Scroller::isAnimating() const
{
    return timer_->isActive();
}

void Scroller::setMargins(int top, int bottom)
{
    if (top == topMargin_ && bottom == bottomMargin_)
        return;
    // Item views lay their viewport margins out again on every geometry update, so the gap is
    // made by sliding the viewport within the view instead; the view clips what slides out.
    if (topMargin_ == 0 && bottomMargin_ == 0)
        viewportHome_ = view_->viewport()->pos();
    topMargin_ = top;
    bottomMargin_ = bottom;
    view_->viewport()->move(viewportHome_ + QPoint(0, top - bottom));
}

void Scroller::press(QMouseEvent* event)
{
    timer_->stop();
    setMargins(0, 0);
    delta_ = 0;
    target_ = scrollBar_->value();
    pressTime_ = clock_();
    pressY_ = event->pos().y();
    pressValue_ = scrollBar_->value();
}

void Scroller::move(QMouseEvent* event)
{
    delta_ = pressY_ - event->pos().y();
    scrollBar_->setValue(pressValue_ + delta_);
}

void Scroller::release(QMouseEvent*)
{
    const int value = scrollBar_->value();
    const QModelIndex current = view_->currentIndex();
    // A table's visual rectangle leaves out the grid line, which still takes up a pixel per row.
    const auto* table = qobject_cast<QTableView*>(view_);
    rowHeight_ = qMax(1,
                      table && current.isValid() ? table->rowHeight(current.row())
                                                 : view_->visualRect(current).height());

    target_ = qBound(1, value + qRound(1.5 * delta_), qMax(1, scrollBar_->maximum()));

    // Snap to a row; a swipe up always moves on by at least one row.
    int row = target_ / rowHeight_;
    if (delta_ >= 1 && value / rowHeight_ == row)
        ++row;
    target_ = row * rowHeight_;

    // Keep a row boundary away from the bottom edge of the view.
    target_ += delta_ >= 0 ? qRound(0.2 * rowHeight_) : -qRound(0.15 * rowHeight_);
    const int low = qRound(0.3 * rowHeight_);
    const int high = qRound(0.7 * rowHeight_);
    const int viewHeight = view_->viewport()->height();
    for (int tries = 0; tries < rowHeight_; ++tries) {
        // A fling above the top makes this negative; take the remainder that lies in the row.
        int r = (viewHeight + target_) % rowHeight_;
        if (r < 0)
            r += rowHeight_;
        if (r >= low && r <= high)
            break;
        target_ += delta_ >= 0 ? 1 : -1;
    }

    if (clock_() - pressTime_ < flingMaxDuration && qAbs(delta_) > flingMinDistance) {
        atTop_ = qAbs(value - scrollBar_->minimum()) < bounceZone;
        atBottom_ = qAbs(value - scrollBar_->maximum()) < bounceZone;
        position_ = value;
        timer_->start(frameInterval);
    }
}

void Scroller::stop()
{
    finish();
}

void Scroller::finish()
{
    timer_->stop();
    setMargins(0, 0);
    delta_ = 0;
    target_ = scrollBar_->value();
}

void Scroller::timeoutCallback()
{
    const int value = scrollBar_->value();
    const int max = scrollBar_->maximum();
    const int min = scrollBar_->minimum();
    auto setValue = [&](int v) { scrollBar_->setValue(qBound(min, v, max)); };

    step_ = (target_ - value) / 8;
    if (step_ == 0) {
        // Land on the snapped position rather than up to seven pixels short of it.
        setValue(target_);
        finish();
        return;
    }
    position_ += step_;
    setValue(value + step_);

    if (delta_ >= 1 && step_ >= 0) {
        if (position_ >= target_) {
            setValue(target_);
            finish();
            return;
        }
        setValue(position_ + 2);
        if (position_ < max)
            return;
        if (atBottom_ && bottomMargin_ < bottomBounce) {
            setMargins(0, qMin(qAbs(position_ - max), bottomBounce));
            return;
        }
        atBottom_ = false;
        position_ = max;
        setValue(max);
        finish();
        return;
    }

    if (position_ > target_) {
        setValue(position_ - 2);
        if (position_ > min)
            return;
        if (atTop_ && topMargin_ < topBounce) {
            setMargins(qMin(min - position_, topBounce), 0);
            return;
        }
        atTop_ = false;
        position_ = min;
        setValue(min);
        finish();
        return;
    }
    setValue(target_);
    finish();
}
