#ifndef BROWSERTEST_H
#define BROWSERTEST_H

#include "browser/webview.h"

#include <QGraphicsView>
#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

// Small helpers shared by the browsing-surface tests.
namespace BrowserTest {

// Loads url into view and waits for the load to end; returns its success flag.
inline bool loadAndWait(WebView* view, const QUrl& url)
{
    QSignalSpy finished(view, &QGraphicsWebView::loadFinished);
    view->load(url);
    if (!finished.wait(10000))
        return false;
    return finished.last().at(0).toBool();
}

// Centre of the first element matching selector, in scene coordinates.
inline QPointF sceneCentreOf(WebView* view, const QString& selector)
{
    const QWebElement element = view->page()->mainFrame()->findFirstElement(selector);
    return view->mapToScene(QPointF(element.geometry().center()));
}

inline void tap(QGraphicsView* graphicsView, const QPointF& scenePos)
{
    const QPoint at = graphicsView->mapFromScene(scenePos);
    QTest::mousePress(graphicsView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(graphicsView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace BrowserTest

#endif
