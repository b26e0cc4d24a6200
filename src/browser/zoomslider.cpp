/*
 * Previews zoom while the handle is dragged and commits it on release: sliderMoving records each
 * dragged value in lastMoved_ and emits sliderMovingValue, then changedValue applies lastMoved_
 * and emits zoomValueChanged. setZoomValue syncs the slider from outside without emitting. A
 * startMovingSlider call must come before changedValueByMoving, which snaps a value changed
 * outside a drag to a step of five.
 */
#include "browser/zoomslider.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcZoom, "lumora.browser.zoom")

ZoomSlider::ZoomSlider(QWidget* parent) : QSlider(parent)
{
    setOrientation(Qt::Vertical);
    setRange(50, 250);
    setSingleStep(5);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(30, 150);
    setMaximumSize(60, 300);
    setStyleSheet(QStringLiteral(
        "QSlider::groove:vertical {border: 0px solid #999999;\nborder-radius: 5px;\n"
        "image: url(:/buttons/data/png/zoom.png) 0 0 50 300;   width: 50px}"
        "QSlider::handle:vertical {    image: url(:/buttons/data/png/slider.png);       margin: 0 "
        "-8px;}QSlider::add-page:vertical {background: transparent;}QSlider::sub-page:vertical "
        "{background: transparent;}QSlider::sub-page:vertical {background: transparent;}"));
    connect(this, &QSlider::sliderReleased, this, &ZoomSlider::changedValue);
    connect(this, &QSlider::sliderMoved, this, &ZoomSlider::sliderMoving);
}

void ZoomSlider::setZoomValue(int value)
{
    qCDebug(lcZoom) << "ZoomSlider::setZoomValue:" << value;
    // setValue clamps to 50..250, so 300 leaves lastMoved_ at 250.
    setValue(value);
    // A release without a drag then keeps the zoom shown instead of re-applying a value dragged
    // earlier, perhaps on another tab.
    lastMoved_ = this->value();
}

void ZoomSlider::animationHide()
{
    hide();
}

void ZoomSlider::animationShow()
{
    show();
}

void ZoomSlider::setSliderVisible(bool visible)
{
    setVisible(visible);
    emit visibilityChanged(visible);
}

void ZoomSlider::sliderMoving(int value)
{
    lastMoved_ = value;
    emit sliderMovingValue(value);
}

void ZoomSlider::changedValue()
{
    qCDebug(lcZoom) << "ZoomSlider::changedValue";
    setValue(lastMoved_);
    emit zoomValueChanged(lastMoved_);
}

void ZoomSlider::startMovingSlider()
{
    startValue_ = value();
    moving_ = true;
}

void ZoomSlider::changedValueByMoving()
{
    // moving_ is cleared below, so a second call without startMovingSlider does nothing.
    if (isSliderDown() || !moving_)
        return;
    // Snap to a multiple of the single step: remainders 0 and 1 round down, 2 to 4 up.
    int v = value();
    // 103 has rest 3 and becomes 105; 101 becomes 100.
    const int rest = v % 5;
    v = rest <= 1 ? v - rest : v + (5 - rest);
    setValue(v);
    emit zoomValueChanged(v);
    moving_ = false;
}
