#include "platform/kineticscroller.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QList>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QTimer>
#include <QWidget>

// QScroller talks to a QObject target through scroll events; the scroller base is not a QObject,
// so this small object answers for it. It also notes the time of each mouse event of the watched
// viewports, for the scene event the graphics view makes of it.
class KineticScrollerTarget : public QObject {
public:
    explicit KineticScrollerTarget(KineticScroller* owner) : owner_(owner) { }
    void detach() { owner_ = nullptr; }

    void watch(QWidget* viewport)
    {
        for (const QPointer<QWidget>& watched : qAsConst(viewports_)) {
            if (watched == viewport)
                return;
        }
        viewports_.removeAll(nullptr);
        viewports_.append(viewport);
        viewport->installEventFilter(this);
    }

    // The time of the viewport event the scene event was made of, or -1. Each time is given out
    // once: the graphics view replays its last move by itself at times, with no new event.
    qint64 takeTime(const QGraphicsSceneMouseEvent* event)
    {
        if (time_ < 0 || type_ != event->type() || screenPos_ != event->screenPos())
            return -1;
        const qint64 time = time_;
        time_ = -1;
        return time;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QEvent::Type sceneType;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            sceneType = QEvent::GraphicsSceneMousePress;
            break;
        case QEvent::MouseButtonDblClick:
            sceneType = QEvent::GraphicsSceneMouseDoubleClick;
            break;
        case QEvent::MouseMove:
            sceneType = QEvent::GraphicsSceneMouseMove;
            break;
        case QEvent::MouseButtonRelease:
            sceneType = QEvent::GraphicsSceneMouseRelease;
            break;
        default:
            return QObject::eventFilter(watched, event);
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        type_ = sceneType;
        screenPos_ = mouse->globalPos();
        // Zero is what an event made by hand carries: no time.
        time_ = mouse->timestamp() ? qint64(mouse->timestamp()) : -1;
        return QObject::eventFilter(watched, event);
    }

protected:
    bool event(QEvent* event) override
    {
        if (!owner_)
            return QObject::event(event);
        switch (event->type()) {
        case QEvent::ScrollPrepare: {
            auto* prepare = static_cast<QScrollPrepareEvent*>(event);
            const QPoint maximum = owner_->maximumScrollPosition();
            prepare->setViewportSize(QSizeF(owner_->viewportSize()));
            prepare->setContentPosRange(QRectF(0, 0, qMax(0, maximum.x()), qMax(0, maximum.y())));
            prepare->setContentPos(QPointF(owner_->scrollPosition()));
            prepare->accept();
            return true;
        }
        case QEvent::Scroll: {
            auto* scroll = static_cast<QScrollEvent*>(event);
            // QScroller counts the overshoot in content positions; the hooks take it as the
            // distance the content is pulled on screen, which is the opposite direction.
            owner_->setScrollPosition(scroll->contentPos().toPoint(),
                                      -scroll->overshootDistance().toPoint());
            if (QScroller::scroller(this)->state() == QScroller::Dragging) {
                // The finger's moves so far are on screen now: a lift that waited for them
                // may go, once the scroller is through with this frame.
                owner_->dragOnScreen();
            }
            return true;
        }
        default:
            return QObject::event(event);
        }
    }

private:
    KineticScroller* owner_;
    QList<QPointer<QWidget>> viewports_;
    QEvent::Type type_ = QEvent::None;
    QPoint screenPos_;
    qint64 time_ = -1;
};

static qint64 monotonicMilliseconds()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

KineticScroller::KineticScroller()
    : target_(std::make_unique<KineticScrollerTarget>(this)), clock_(monotonicMilliseconds)
{
    heldRelease_.setSingleShot(true);
    // Should no frame come (moves that added up to nothing), the lift goes all the same.
    heldRelease_.setInterval(50);
    QObject::connect(&heldRelease_, &QTimer::timeout, target_.get(), [this] { releaseHeld(); });
    QScroller* scroller = QScroller::scroller(target_.get());
    QScrollerProperties properties = scroller->scrollerProperties();
    // Pages scroll freely in both directions; a gentle spring at the edges.
    properties.setScrollMetric(QScrollerProperties::AxisLockThreshold, 0.0);
    properties.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.5);
    properties.setScrollMetric(QScrollerProperties::OvershootScrollTime, 0.4);
    scroller->setScrollerProperties(properties);
}

KineticScroller::~KineticScroller()
{
    // The deriving class is gone by now: no scroll event may reach its hooks any more. Deleting the
    // target deletes its scroller.
    target_->detach();
    target_.reset();
}

QScroller* KineticScroller::scroller() const
{
    return QScroller::scroller(target_.get());
}

bool KineticScroller::isScrolling() const
{
    return scroller()->state() != QScroller::Inactive;
}

void KineticScroller::stopScrolling()
{
    heldRelease_.stop();
    hasHeldRelease_ = false;
    scroller()->stop();
}

void KineticScroller::dragOnScreen()
{
    dragPending_ = false;
    if (hasHeldRelease_)
        QMetaObject::invokeMethod(
            target_.get(), [this] { releaseHeld(); }, Qt::QueuedConnection);
}

void KineticScroller::releaseHeld()
{
    heldRelease_.stop();
    if (!hasHeldRelease_)
        return;
    hasHeldRelease_ = false;
    scroller()->handleInput(QScroller::InputRelease, heldReleasePos_, heldReleaseTime_);
}

void KineticScroller::setInputClock(std::function<qint64()> clock)
{
    clock_ = clock ? std::move(clock) : std::function<qint64()>(monotonicMilliseconds);
}

void KineticScroller::watchInput(QWidget* viewport)
{
    if (viewport)
        target_->watch(viewport);
}

qint64 KineticScroller::inputTime(const QGraphicsSceneMouseEvent* event, bool press)
{
    if (event->widget())
        target_->watch(event->widget());
    const qint64 own = target_->takeTime(event);
    // A stroke keeps one time base from press to release: the events' own (the window system's)
    // when its press has one, else the clock.
    if (press) {
        strokeOnOwnTime_ = own >= 0;
        lastTime_ = strokeOnOwnTime_ ? own : clock_();
        return lastTime_;
    }
    if (!strokeOnOwnTime_)
        lastTime_ = clock_();
    else if (own > lastTime_)
        lastTime_ = own;
    // An event without a time of its own (a replayed move) in such a stroke counts as no time
    // passed: it moves the content but does not change the speed.
    return lastTime_;
}

QPointF KineticScroller::inputPosition(const QGraphicsSceneMouseEvent* event) const
{
    return QPointF(event->screenPos());
}

bool KineticScroller::handleMouseEvent(QEvent* event)
{
    QScroller::Input input;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseDoubleClick:
        input = QScroller::InputPress;
        break;
    case QEvent::GraphicsSceneMouseMove:
        input = QScroller::InputMove;
        break;
    case QEvent::GraphicsSceneMouseRelease:
        input = QScroller::InputRelease;
        break;
    default:
        return false;
    }
    auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
    // Only the left button (the finger) scrolls.
    if (input == QScroller::InputMove ? !(mouse->buttons() & Qt::LeftButton)
                                      : mouse->button() != Qt::LeftButton)
        return false;
    // A lift still waiting for its stroke to reach the screen goes before anything new.
    releaseHeld();
    const QPointF position = inputPosition(mouse);
    const qint64 time = inputTime(mouse, input == QScroller::InputPress);
    QScroller* scroller = this->scroller();
    if (input == QScroller::InputRelease && scroller->state() == QScroller::Dragging
        && dragPending_) {
        // The scroller moves the content to the finger on its next frame, and a lift before
        // that frame would lose the moves not yet shown (all of them, after a stall). The lift
        // waits for that frame; its time is kept, so the flick's speed is the same.
        hasHeldRelease_ = true;
        heldReleasePos_ = position;
        heldReleaseTime_ = time;
        heldRelease_.start();
        return true;
    }
    const bool used = scroller->handleInput(input, position, time);
    if (input == QScroller::InputMove && scroller->state() == QScroller::Dragging)
        dragPending_ = true;
    else if (input == QScroller::InputPress)
        dragPending_ = false;
    return used;
}
