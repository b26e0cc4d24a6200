/*
 * Draws one tab's tile: a fixed-size button whose picture sits inside a painted frame, with a
 * delete mark laid over its corner. Clicks on the button are passed on as tabClicked. pagePicture
 * builds the picture from a page frame; setPixmap places it, and setActive shows or hides the
 * mark.
 */
#include "browser/thumbnail.h"

#include <QGraphicsPixmapItem>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QWebFrame>

Q_LOGGING_CATEGORY(lcThumb, "lumora.browser.thumbnail")

namespace {
const QSizeF tileSize(170, 95);
const QSize pictureSize(150, 75);
// The frame drawn around the tile reaches this far outside it.
const qreal frameMargin = 5;
// The page is drawn no wider than the screen before it is scaled to the tile: a page thousands
// of pixels wide would otherwise need an image of hundreds of megabytes, or none at all.
const int maximumDrawnWidth = 800;
} // namespace

ThumbNail::ThumbNail(QGraphicsItem* parent) : UIButton(parent)
{
    deleteMark_.load(QStringLiteral(":/buttons/data/png/icon_delete.png"), "PNG");
    deleteMarkItem_ = new QGraphicsPixmapItem(deleteMark_, this);
    // The mark takes no mouse buttons, so a tap on it reaches the tile's button underneath.
    deleteMarkItem_->setAcceptedMouseButtons(Qt::NoButton);
    deleteMarkItem_->setPos(0, 0);
    deleteMarkItem_->setZValue(1);
    setMinimumSize(tileSize);
    setMaximumSize(tileSize);
    resize(tileSize);
    connect(this, &UIButton::clicked, this, &ThumbNail::tabClicked);
    qCDebug(lcThumb) << "Creating ThumbNail";
}

ThumbNail::~ThumbNail()
{
    qCDebug(lcThumb) << "Deleting ThumbNail";
}

// The base call may change the size, so the fixed tile size is set again afterwards.
void ThumbNail::setPixmap(const QPixmap& pixmap)
{
    UIButton::setPixmap(pixmap);
    setMinimumSize(tileSize);
    setMaximumSize(tileSize);
    resize(tileSize);
    // The inset centres the picture: (170 - 150) / 2 = 10 and (95 - 75) / 2 = 10.
    imageItem()->setPos(10, 10);
}

void ThumbNail::setActive(bool active)
{
    deleteMarkItem_->setVisible(active);
    active_ = active;
}

QRectF ThumbNail::boundingRect() const
{
    return UIButton::boundingRect().adjusted(-frameMargin, -frameMargin, frameMargin, frameMargin);
}

void ThumbNail::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->setBrush(QColor(69, 176, 230));
    painter->setPen(QColor(0, 102, 153));
    // The rectangle is shrunk by one pixel so that the pen's right and bottom edges stay inside
    // the bounding rect.
    painter->drawRect(boundingRect().adjusted(0, 0, -1, -1));
    UIButton::paint(painter, option, widget);
}

QPixmap ThumbNail::pagePicture(QWebFrame* frame, int viewWidth)
{
    const int width = qMax(1, viewWidth);
    // The height follows the picture's 2:1 shape. For a view 1600 wide, the height is 800 and the
    // scale is 800 / 1600 = 0.5, so an 800 x 400 image is drawn. It is then scaled to 150 x 75.
    const int height = qMax(1, width * pictureSize.height() / pictureSize.width());
    const qreal scale = qMin<qreal>(1.0, qreal(maximumDrawnWidth) / width);
    QImage image(qMax(1, qRound(width * scale)), qMax(1, qRound(height * scale)),
                 QImage::Format_RGB16);
    image.fill(0x13);
    if (frame) {
        QPainter painter(&image);
        painter.scale(scale, scale);
        frame->render(&painter, QRegion(0, 0, width, height));
    }
    return QPixmap::fromImage(
        image.scaled(pictureSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}
