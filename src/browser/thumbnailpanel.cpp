/*
 * Arranges tab tiles in two horizontal rows stacked in a vertical layout. In two-row mode the
 * first row holds at most two tiles and the rest go to the second row; in one-row mode every tile
 * sits in the first row. count_ tracks the tiles held, and add, remove and rotate all keep the
 * rows in this shape.
 */
#include "browser/thumbnailpanel.h"

#include "browser/thumbnail.h"

#include <QGraphicsLinearLayout>

ThumbNailPanel::ThumbNailPanel(QGraphicsItem* parent, bool twoRows)
    : QGraphicsWidget(parent), twoRows_(twoRows)
{
    mainLayout_ = new QGraphicsLinearLayout(Qt::Vertical, this);
    firstRow_ = new QGraphicsLinearLayout(Qt::Horizontal);
    secondRow_ = new QGraphicsLinearLayout(Qt::Horizontal);
    // Room for the frames the tiles draw around themselves.
    for (QGraphicsLinearLayout* l : { mainLayout_, firstRow_, secondRow_ })
        l->setSpacing(14);
    mainLayout_->addItem(firstRow_);
    mainLayout_->addItem(secondRow_);
    mainLayout_->setAlignment(firstRow_, Qt::AlignTop);
    mainLayout_->setAlignment(secondRow_, Qt::AlignTop);
    setLayout(mainLayout_);
}

static QList<ThumbNail*> tilesOf(QGraphicsLinearLayout* row)
{
    QList<ThumbNail*> tiles;
    // The cast relies on the rows holding only tiles that addThumbNail placed there.
    for (int i = 0; i < row->count(); ++i)
        tiles << static_cast<ThumbNail*>(row->itemAt(i));
    return tiles;
}

QList<ThumbNail*> ThumbNailPanel::firstRow() const
{
    return tilesOf(firstRow_);
}

QList<ThumbNail*> ThumbNailPanel::secondRow() const
{
    return tilesOf(secondRow_);
}

void ThumbNailPanel::addThumbNail(ThumbNail* tile)
{
    if (!tile || firstRow().contains(tile) || secondRow().contains(tile))
        return;
    // The first two tiles fill the first row; from the third tile on, new tiles go to the second
    // row.
    if (twoRows_ && count_ > 1)
        secondRow_->addItem(tile);
    else
        firstRow_->addItem(tile);
    ++count_;
    tile->show();
}

void ThumbNailPanel::removeThumbnail(ThumbNail* tile)
{
    // Only a tile the panel holds counts; removing a stranger changes nothing.
    if (!tile || !(firstRow().contains(tile) || secondRow().contains(tile)))
        return;
    // Only one row holds the tile, so removing it from both rows is harmless.
    firstRow_->removeItem(tile);
    secondRow_->removeItem(tile);
    --count_;
    // This refills the first row. With three tiles split 2 and 1, removing a first-row tile leaves
    // count 2, and the second-row tile moves up.
    if (firstRow_->count() < 2 && count_ > 1 && secondRow_->count() > 0)
        moveTile(secondRow_, 0, firstRow_);
    tile->hide();
}

void ThumbNailPanel::rotate(int orientation)
{
    // Any value other than 0 or 1 keeps the current mode but still re-lays out the rows.
    if (orientation == 1)
        twoRows_ = false;
    else if (orientation == 0)
        twoRows_ = true;
    updateLayout();
}

void ThumbNailPanel::moveTile(QGraphicsLinearLayout* from, int index, QGraphicsLinearLayout* to)
{
    QGraphicsLayoutItem* item = from->itemAt(index);
    from->removeAt(index);
    // The tile is appended, so tiles moved one by one from index 0 keep their order.
    to->addItem(item);
}

void ThumbNailPanel::updateLayout()
{
    if (!twoRows_) {
        while (secondRow_->count() > 0)
            moveTile(secondRow_, 0, firstRow_);
    } else {
        while (firstRow_->count() > 2)
            moveTile(firstRow_, 2, secondRow_);
    }
}
