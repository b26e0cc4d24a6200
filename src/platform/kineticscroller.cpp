#include "platform/kineticscroller.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QObject>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QScrollerProperties>

// QScroller talks to a QObject target through scroll events; the scroller base is not a QObject,
// so this small object answers for it.
class KineticScrollerTarget : public QObject {
public:
    explicit KineticScrollerTarget(KineticScroller* owner) : owner_(owner) { }
    void detach() { owner_ = nullptr; }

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
            return true;
        }
        default:
            return QObject::event(event);
        }
    }

private:
    KineticScroller* owner_;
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
    scroller()->stop();
}

void KineticScroller::setInputClock(std::function<qint64()> clock)
{
    clock_ = clock ? std::move(clock) : std::function<qint64()>(monotonicMilliseconds);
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
    return scroller()->handleInput(input, inputPosition(mouse), clock_());
}
