#ifndef SCROLLER_H
#define SCROLLER_H

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QMouseEvent;
class QScrollBar;
class QTimer;

// Finger sweeping for item views: the content follows a drag one to one, and a quick swipe flings
// on, snaps to a row and bounces at the ends. It watches the view's mouse events itself, so a
// sweeping view needs nothing but one of these.
class Scroller : public QObject {
    Q_OBJECT
public:
    // Sets the view up for sweeping (no scroll bars, per-pixel scrolling, single selection) and
    // follows the mouse on its viewport.
    explicit Scroller(QAbstractItemView* view, QObject* parent = nullptr);

    void press(QMouseEvent* event);
    void move(QMouseEvent* event);
    void release(QMouseEvent* event);
    // Ends a running fling where it is.
    void stop();

    bool isAnimating() const;
    int target() const { return target_; }
    QTimer* timer() const { return timer_; }

    // Milliseconds since some fixed point; tests replace it to control how long a drag lasts.
    void setClock(std::function<qint64()> clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void timeoutCallback();

private:
    void finish();
    // Shows the bounce: a gap of top pixels above the content or of bottom pixels below it.
    void setMargins(int top, int bottom);

    QAbstractItemView* view_;
    QObject* viewport_ = nullptr;
    QPointer<QScrollBar> scrollBar_;
    QTimer* timer_;
    std::function<qint64()> clock_;
    QElapsedTimer elapsed_;

    int delta_ = 0;
    int target_ = 0;
    int step_ = 0;
    int pressY_ = 0;
    int pressValue_ = 0;
    qint64 pressTime_ = 0;
    bool atTop_ = false;
    bool atBottom_ = false;
    int position_ = 0;
    int rowHeight_ = 1;
    int topMargin_ = 0;
    int bottomMargin_ = 0;
    QPoint viewportHome_;
};

#endif
