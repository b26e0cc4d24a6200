#ifndef KINETICSCROLLER_H
#define KINETICSCROLLER_H

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>

class QEvent;
class QGraphicsSceneMouseEvent;
class QScroller;
class QWidget;
class KineticScrollerTarget;

// Finger scrolling for an area that moves its content itself: a drag follows the finger, a flick
// keeps moving and slows down, the edges overshoot and spring back, and a tap is left to the
// content as a click. The physics are Qt's QScroller; the deriving class supplies four position
// hooks in the scroller's coordinates (screen orientation, origin at the top-left of the content).
// The overshoot given to setScrollPosition is how far the content is pulled past its edge, in
// the direction of the pull on screen.
class KineticScroller {
public:
    enum Mode { AutoMode, PushMode, AccelerationMode };

    KineticScroller();
    virtual ~KineticScroller();
    KineticScroller(const KineticScroller&) = delete;
    KineticScroller& operator=(const KineticScroller&) = delete;

    // Feeds a scene mouse event (press, move, release, double click) to the scroller. Returns
    // true when the scroller used it (a drag, a flick, a press that stopped a flick), in which
    // case the content must not see it.
    bool handleMouseEvent(QEvent* event);

    Mode mode() const { return PushMode; }
    // True while a finger drags or a flick is still moving or springing back.
    bool isScrolling() const;
    // Stops a flick at once, leaving the content where it is.
    void stopScrolling();
    QScroller* scroller() const;

    virtual QSize viewportSize() const = 0;
    virtual QPoint maximumScrollPosition() const = 0;
    virtual QPoint scrollPosition() const = 0;
    virtual void setScrollPosition(const QPoint& pos, const QPoint& overshoot) = 0;

    // The speed of a flick is taken from the time each finger event was made, which the window
    // system stamps on the graphics view's mouse events; scene mouse events carry no time, so the
    // viewport's events are read as they enter the scene. Viewports are also found by themselves
    // from the events, from the second stroke on.
    void watchInput(QWidget* viewport);

    // Test seam: the clock (milliseconds) for strokes whose events carry no time of their own
    // (events sent straight to the scene), so a test can script a flick.
    void setInputClock(std::function<qint64()> clock);

protected:
    // Where the finger is, in the scroller's coordinates. The default is the screen position.
    virtual QPointF inputPosition(const QGraphicsSceneMouseEvent* event) const;

private:
    friend class KineticScrollerTarget;
    qint64 inputTime(const QGraphicsSceneMouseEvent* event, bool press);
    void dragOnScreen();
    void releaseHeld();

    std::unique_ptr<KineticScrollerTarget> target_;
    std::function<qint64()> clock_;
    // Whether the stroke under way goes by the events' own times, and the last time given.
    bool strokeOnOwnTime_ = false;
    qint64 lastTime_ = 0;
    // Moves the scroller has taken but not yet shown, and a lift that waits for them.
    bool dragPending_ = false;
    bool hasHeldRelease_ = false;
    QPointF heldReleasePos_;
    qint64 heldReleaseTime_ = 0;
    QTimer heldRelease_;
};

#endif
