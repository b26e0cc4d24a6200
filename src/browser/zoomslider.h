#ifndef ZOOMSLIDER_H
#define ZOOMSLIDER_H

#include <QEvent>
#include <QSlider>

// The zoom slider's value as an event for the main window: the zoom factor on release.
class ZoomLevelChangedEvent : public QEvent {
public:
    static const QEvent::Type EventType = QEvent::Type(1200);
    explicit ZoomLevelChangedEvent(int value) : QEvent(EventType), value_(value) { }
    int value() const { return value_; }

private:
    int value_;
};

// The zoom slider's value while the handle moves: a live preview only.
class MovingZoomSliderEvent : public QEvent {
public:
    static const QEvent::Type EventType = QEvent::Type(1201);
    explicit MovingZoomSliderEvent(int value) : QEvent(EventType), value_(value) { }
    int value() const { return value_; }

private:
    int value_;
};

// Vertical zoom control in percent: previews while dragged, sets the zoom factor on release.
class ZoomSlider : public QSlider {
    Q_OBJECT
public:
    explicit ZoomSlider(QWidget* parent = nullptr);

    int lastMovedValue() const { return lastMoved_; }
    // Shows or hides the slider and says so with visibilityChanged().
    void setSliderVisible(bool visible);

signals:
    void zoomValueChanged(int value);
    void sliderMovingValue(int moveValue);
    void visibilityChanged(bool isVisible);

public slots:
    void setZoomValue(int value);
    void animationHide();
    void animationShow();

private slots:
    void changedValue();
    void changedValueByMoving();
    void startMovingSlider();
    void sliderMoving(int value);

private:
    int startValue_ = 0;
    int lastMoved_ = 100;
    bool moving_ = false;
};

#endif
