/*
 * Simulates finger taps on a QGraphicsView. Each tap maps a scene position to viewport coordinates
 * and sends a left-button press and then a release at that same point through QTest. An item is
 * tapped at the centre of its scene bounding rectangle.
 */
#ifndef SCENETAP_H
#define SCENETAP_H

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QtTest>

// Finger taps on scene items, delivered through the view's viewport as a user's would be.
namespace SceneTap {

inline QPoint viewportPoint(QGraphicsView* view, const QPointF& scenePos)
{
    return view->mapFromScene(scenePos);
}

inline QPointF centreOf(QGraphicsItem* item)
{
    return item->sceneBoundingRect().center();
}

inline void press(QGraphicsView* view, const QPointF& scenePos)
{
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, viewportPoint(view, scenePos));
}

inline void release(QGraphicsView* view, const QPointF& scenePos)
{
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, viewportPoint(view, scenePos));
}

inline void tap(QGraphicsView* view, const QPointF& scenePos)
{
    press(view, scenePos);
    release(view, scenePos);
}

inline void tap(QGraphicsView* view, QGraphicsItem* item)
{
    tap(view, centreOf(item));
}

} // namespace SceneTap

#endif
