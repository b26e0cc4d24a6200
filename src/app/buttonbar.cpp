/*
 * Animates a strip of buttons in and out by scaling each one about its centre, driven by a 200 ms
 * time line whose frames 0 to 100 become scales 0 to 1. animatedShow and animatedHide set shown_
 * and run the time line forward or backward. Both end in animationFinished, which sets the final
 * scale, input and visibility and emits animationDone, plus hideDone after a hide. Buttons take no
 * input while either runs.
 */
#include "app/buttonbar.h"

#include "app/uibutton.h"

#include <QGraphicsScene>
#include <QLoggingCategory>
#include <QTimeLine>

Q_LOGGING_CATEGORY(lcBar, "lumora.app.buttonbar")

namespace {
const int animationMs = 200;
const int lastFrame = 100;
} // namespace

ButtonBar::ButtonBar(const Settings& settings, QGraphicsItem* parent)
    : QGraphicsWidget(parent), settings_(settings)
{
    timer_ = new QTimeLine(animationMs, this);
    timer_->setObjectName(QStringLiteral("timer_"));
    timer_->setEasingCurve(QEasingCurve::Linear);
    timer_->setFrameRange(0, lastFrame);
    timer_->setUpdateInterval(20);
    connect(timer_, &QTimeLine::frameChanged, this, &ButtonBar::frameChanged);
    connect(timer_, &QTimeLine::finished, this, &ButtonBar::animationFinished);
    hide();
    setZValue(5);
}

void ButtonBar::addButton(UIButton* button)
{
    button->setParent(this);
    button->setParentItem(this);
    buttons_.append(button);
    connect(button, &UIButton::pixmapChanged, this,
            QOverload<UIButton*>::of(&ButtonBar::updateButton));
    connect(button, &UIButton::clicked, this, &ButtonBar::animatedHide);
    updateLayout(nullptr);
}

void ButtonBar::setGeometryToScene(QGraphicsScene* scene)
{
    const QRectF rect = scene->sceneRect();
    const qreal w = rect.width();
    const qreal h = rect.height();
    // Takes the bottom fifth of the scene: an 800 x 480 scene gives geometry (0, 384, 800, 96).
    setGeometry(0, h - h / 5, w, h / 5);
}

void ButtonBar::updateLayout(UIButton* button)
{
    const int n = buttons_.size();
    if (n == 0)
        return;
    const QRectF bar = boundingRect();
    const qreal slot = bar.width() / n;
    for (int i = 0; i < n; ++i) {
        UIButton* b = buttons_.at(i);
        if (button && b != button)
            continue;
        const QSizeF size = b->size();
        // Centres each button in an equal slot. With a bar 800 wide and 6 buttons, a slot is
        // 133.33, so a button 64 wide in slot 0 goes to 66.67 - 32 = 34.67. A full layout
        // truncates that to 34; a single-button update keeps the fraction.
        qreal x = slot / 2 + i * slot - size.width() / 2;
        const qreal y = bar.height() / 2 - size.height() / 2;
        if (!button)
            x = int(x);
        b->setPos(x, y);
    }
}

void ButtonBar::updateButton(UIButton* button)
{
    updateLayout(button);
}

void ButtonBar::updateButton()
{
    updateLayout(nullptr);
}

void ButtonBar::setButtonAcceptInput(bool accept)
{
    for (UIButton* b : qAsConst(buttons_))
        b->setAcceptInput(accept);
}

void ButtonBar::animatedShow()
{
    // Already shown and not animating: only the final state is applied again, and animationDone is
    // emitted again.
    if (shown_ == 1 && timer_->state() != QTimeLine::Running) {
        animationFinished();
        return;
    }
    shown_ = 1;
    if (!animationEnabled()) {
        animationFinished();
        return;
    }
    // Grow the buttons in from their centres; a hide under way turns round where it is.
    setButtonAcceptInput(false);
    timer_->setDirection(QTimeLine::Forward);
    // While a hide is running, only the direction flips, so the buttons grow back from the current
    // frame.
    if (timer_->state() != QTimeLine::Running) {
        setButtonScale(0);
        show();
        timer_->setCurrentTime(0);
        timer_->start();
    }
}

void ButtonBar::animatedHide()
{
    if (shown_ == 0)
        return;
    setButtonAcceptInput(false);
    shown_ = 0;
    // A bar that is not visible has nothing to shrink, so it finishes at once and still emits
    // hideDone.
    if (!animationEnabled() || !isVisible()) {
        animationFinished();
        return;
    }
    timer_->setDirection(QTimeLine::Backward);
    if (timer_->state() != QTimeLine::Running) {
        timer_->setCurrentTime(animationMs);
        timer_->start();
    }
}

void ButtonBar::frameChanged(int frame)
{
    setButtonScale(qreal(frame) / lastFrame);
}

void ButtonBar::setButtonScale(qreal scale)
{
    // A zero scale would make the transform singular.
    const qreal s = qMax(scale, 0.01);
    for (UIButton* b : qAsConst(buttons_)) {
        // A pressed button keeps its current transform.
        if (b->isPressed())
            continue;
        const QPointF centre = b->boundingRect().center();
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.scale(s, s);
        t.translate(-centre.x(), -centre.y());
        // At full scale the identity is set rather than a scale of 1 about the centre.
        b->setTransform(scale >= 1 ? QTransform() : t);
    }
}

void ButtonBar::animationFinished()
{
    timer_->stop();
    setButtonScale(1);
    if (shown_ == 1) {
        setButtonAcceptInput(true);
        setVisible(true);
        emit animationDone();
        qCDebug(lcBar) << "ButtonBar animated show done";
    } else {
        qCDebug(lcBar) << "ButtonBar animated hide done";
        setVisible(false);
        emit animationDone();
        emit hideDone();
    }
}
