#ifndef THUMBNAIL_H
#define THUMBNAIL_H

#include "app/uibutton.h"

class QGraphicsPixmapItem;
class QWebFrame;

// A tab's tile in the thumbnail panel: a small picture of the top of its page in a frame, with a
// delete mark while the tab is active (tapping the active tile closes the tab).
class ThumbNail : public UIButton {
    Q_OBJECT
public:
    explicit ThumbNail(QGraphicsItem* parent = nullptr);
    ~ThumbNail() override;

    void setPixmap(const QPixmap& pixmap) override;
    void setActive(bool active);
    bool isActive() const { return active_; }
    QGraphicsPixmapItem* deleteMark() const { return deleteMarkItem_; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    // The picture of a page for its tile: the top of the frame as wide as the view, scaled down.
    static QPixmap pagePicture(QWebFrame* frame, int viewWidth);

signals:
    void tabClicked();

private:
    bool active_ = true;
    QPixmap deleteMark_;
    QGraphicsPixmapItem* deleteMarkItem_ = nullptr;
};

#endif
