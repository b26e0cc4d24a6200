#ifndef THUMBNAILPANEL_H
#define THUMBNAILPANEL_H

#include <QGraphicsWidget>
#include <QList>

class QGraphicsLinearLayout;
class ThumbNail;

// The tiles of all tabs: one row of up to four in landscape, rows of two in portrait.
class ThumbNailPanel : public QGraphicsWidget {
    Q_OBJECT
public:
    ThumbNailPanel(QGraphicsItem* parent, bool twoRows);

    void addThumbNail(ThumbNail* tile);
    void removeThumbnail(ThumbNail* tile);
    int count() const { return count_; }
    bool twoRows() const { return twoRows_; }
    // The tiles of each row, left to right.
    QList<ThumbNail*> firstRow() const;
    QList<ThumbNail*> secondRow() const;

signals:
    void thumbNailClicked();

public slots:
    void rotate(int orientation);

private:
    void updateLayout();
    static void moveTile(QGraphicsLinearLayout* from, int index, QGraphicsLinearLayout* to);

    QGraphicsLinearLayout* mainLayout_ = nullptr;
    QGraphicsLinearLayout* firstRow_ = nullptr;
    QGraphicsLinearLayout* secondRow_ = nullptr;
    int count_ = 0;
    bool twoRows_ = false;
};

#endif
