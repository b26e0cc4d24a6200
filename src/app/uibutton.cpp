#include "app/uibutton.h"

#include <QGraphicsSceneMouseEvent>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcButton, "lumora.app.button")

// A button's picture. An image file is decoded when it is first drawn or asked for, not when the
// button is made: most of the chrome stays hidden for a long while after start, and its size is
// known from the file's header alone.
class ButtonImage : public QGraphicsItem {
public:
    explicit ButtonImage(QGraphicsItem* parent) : QGraphicsItem(parent)
    {
        setAcceptedMouseButtons(Qt::NoButton);
    }

    void setPixmap(const QPixmap& pixmap) { setPicture(pixmap, QString(), pixmap.size()); }

    void setFile(const QString& path, const QSize& size) { setPicture(QPixmap(), path, size); }

    QPixmap pixmap() const
    {
        if (!pendingFile_.isEmpty()) {
            pixmap_.load(pendingFile_, "PNG");
            pendingFile_.clear();
        }
        return pixmap_;
    }

    QSize size() const { return size_; }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), QSizeF(size_)); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QPixmap picture = pixmap();
        if (picture.isNull())
            return;
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(QPointF(0, 0), picture);
    }

private:
    void setPicture(const QPixmap& pixmap, const QString& file, const QSize& size)
    {
        if (size != size_)
            prepareGeometryChange();
        pixmap_ = pixmap;
        pendingFile_ = file;
        size_ = size;
        update();
    }

    mutable QPixmap pixmap_;
    mutable QString pendingFile_;
    QSize size_;
};

UIButton::Image UIButton::Image::fromFile(const QString& path)
{
    Image image;
    if (path.isEmpty())
        return image;
    QImageReader reader(path, "PNG");
    // A file that cannot be read gives no image, as a failed decode always did.
    if (reader.canRead()) {
        image.file = path;
        image.size = reader.size();
    }
    return image;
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
    normal_ = Image::fromFile(normal);
    dimmed_ = Image::fromFile(dimmed);
    toggledPixmap_ = Image::fromFile(toggled);
    if (!normal_.isNull())
        showImage(normal_);
}

void UIButton::init()
{
    image_ = new ButtonImage(this);
    setAcceptHoverEvents(false);
}

void UIButton::setPixmaps(const QString& normal, const QString& dimmed, const QString& toggled)
{
    normal_ = Image::fromFile(normal);
    dimmed_ = Image::fromFile(dimmed);
    toggledPixmap_ = Image::fromFile(toggled);
    if (!enabled_ && !dimmed_.isNull())
        showImage(dimmed_);
    else if (toggled_ && !toggledPixmap_.isNull())
        showImage(toggledPixmap_);
    else
        showImage(normal_);
}

void UIButton::setPixmap(const QPixmap& pixmap)
{
    image_->setPixmap(pixmap);
    imageChanged();
}

void UIButton::showImage(const Image& image)
{
    if (image.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    image_->setFile(image.file, image.size);
    imageChanged();
}

void UIButton::imageChanged()
{
    setMaximumSize(image_->size());
    // Outside a layout nothing else gives the widget its size.
    resize(image_->size());
    updateGeometry();
    emit pixmapChanged(this);
}

QGraphicsItem* UIButton::imageItem() const
{
    return image_;
}

QPixmap UIButton::pixmap() const
{
    return image_->pixmap();
}

QSizeF UIButton::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    Q_UNUSED(which)
    Q_UNUSED(constraint)
    return image_->size();
}

void UIButton::setEnabled(bool enabled)
{
    enabled_ = enabled;
    // A button without a dimmed image keeps its normal one rather than vanishing.
    showImage(enabled || dimmed_.isNull() ? normal_ : dimmed_);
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
        showImage(toggledPixmap_);
    else if (enabled_)
        showImage(normal_);
    if (pressed_) {
        setTransform(rest_);
        pressed_ = false;
    }
    // Last: a receiver may delete this button.
    emit clicked();
}
