#include "app/uibutton.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcButton, "lumora.app.button")

static QPixmap loadPng(const QString& path)
{
    QPixmap pixmap;
    if (!path.isEmpty())
        pixmap.load(path, "PNG");
    return pixmap;
}

UIButton::UIButton(QGraphicsItem* parent) : QGraphicsWidget(parent)
{
    init();
}

UIButton::UIButton(const QString& normal, const QString& dimmed, const QString& toggled,
                   QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    init();
    normal_ = loadPng(normal);
    dimmed_ = loadPng(dimmed);
    toggledPixmap_ = loadPng(toggled);
    if (!normal_.isNull())
        setPixmap(normal_);
}

void UIButton::init()
{
    image_ = new QGraphicsPixmapItem(this);
    image_->setAcceptedMouseButtons(Qt::NoButton);
    image_->setTransformationMode(Qt::SmoothTransformation);
    setAcceptHoverEvents(false);
}

void UIButton::setPixmaps(const QString& normal, const QString& dimmed, const QString& toggled)
{
    normal_ = loadPng(normal);
    dimmed_ = loadPng(dimmed);
    toggledPixmap_ = loadPng(toggled);
    if (!enabled_ && !dimmed_.isNull())
        setPixmap(dimmed_);
    else if (toggled_ && !toggledPixmap_.isNull())
        setPixmap(toggledPixmap_);
    else
        setPixmap(normal_);
}

void UIButton::setPixmap(const QPixmap& pixmap)
{
    image_->setPixmap(pixmap);
    setMaximumSize(pixmap.size());
    // Outside a layout nothing else gives the widget its size.
    resize(pixmap.size());
    updateGeometry();
    emit pixmapChanged(this);
}

QPixmap UIButton::pixmap() const
{
    return image_->pixmap();
}

QSizeF UIButton::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    Q_UNUSED(which)
    Q_UNUSED(constraint)
    return image_->pixmap().size();
}

void UIButton::setEnabled(bool enabled)
{
    enabled_ = enabled;
    // A button without a dimmed image keeps its normal one rather than vanishing.
    setPixmap(enabled || dimmed_.isNull() ? normal_ : dimmed_);
}

void UIButton::click()
{
    emit clicked();
}

void UIButton::toggleVisibility()
{
    setVisible(!isVisible());
}

void UIButton::visibilityOn()
{
    qCDebug(lcButton, "%s show", __FUNCTION__);
    show();
}

void UIButton::visibilityOff()
{
    qCDebug(lcButton, "%s hide", __FUNCTION__);
    hide();
}

void UIButton::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A button that is growing in takes no input, but the tap is still meant for it and must
    // not fall through to the page underneath.
    swallowedPress_ = !acceptInput_;
    if (swallowedPress_) {
        event->accept();
        return;
    }
    // Accepted even when disabled, so that the release still arrives and clicks.
    event->accept();
    if (!enabled_)
        return;
    if (!pressed_)
        rest_ = transform();
    pressed_ = true;
    const QPointF centre = boundingRect().center().toPoint();
    QTransform grow;
    grow.translate(centre.x(), centre.y());
    grow.scale(1.3, 1.3);
    grow.translate(-centre.x(), -centre.y());
    setTransform(grow * rest_);
    emit mouseDown();
}

void UIButton::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && swallowedPress_) {
        swallowedPress_ = false;
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || !acceptInput_) {
        event->ignore();
        return;
    }
    toggled_ = !toggled_;
    if (toggled_ && !toggledPixmap_.isNull())
        setPixmap(toggledPixmap_);
    else if (enabled_)
        setPixmap(normal_);
    if (pressed_) {
        setTransform(rest_);
        pressed_ = false;
    }
    // Last: a receiver may delete this button.
    emit clicked();
}
