#ifndef BROWSERWINDOW_H
#define BROWSERWINDOW_H

#include "addressbar/upperbar.h"
#include "app/buttonbar.h"
#include "app/lumora.h"
#include "app/paths.h"
#include "app/uibutton.h"
#include "browser/webview.h"
#include "scenetap.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The real main window for end-to-end tests, driven by taps and keys in its scene.
namespace BrowserWindow {

// The help page has finished loading from its file (showing it starts with a plain setHtml).
inline bool helpShown(WebView* view)
{
    return !view->isLoadStarted() && view->url() == QUrl::fromLocalFile(Paths::helpPageFile());
}

// A window whose first tab has finished showing the help page.
inline std::unique_ptr<Lumora> open()
{
    auto window = std::make_unique<Lumora>();
    QGraphicsView* view = window->view();
    view->activateWindow();
    if (!QTest::qWaitForWindowActive(view))
        qWarning("window not active");
    if (!QTest::qWaitFor([&] { return helpShown(window->activeView()); }, 10000))
        qWarning("the first tab did not finish loading");
    return window;
}

inline void tap(Lumora& window, QGraphicsItem* item)
{
    SceneTap::tap(window.view(), item);
}

// Taps the show button once it is back (the bar hides over a moment after a load) and waits for
// the controls.
inline bool showControls(Lumora& window)
{
    if (!QTest::qWaitFor([&] { return window.showButton()->isVisible(); }))
        return false;
    tap(window, window.showButton());
    return QTest::qWaitFor(
        [&] { return !window.upperBar()->addressBarHidden() && window.buttonBar()->isShown(); });
}

// Keys as typed on the keyboard: they reach whatever has the focus in the scene.
inline void type(Lumora& window, const QString& text)
{
    QTest::keyClicks(window.view()->viewport(), text);
}

inline void press(Lumora& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window.view()->viewport(), key, modifiers);
}

// Loads url in the active tab and waits for its end.
inline bool load(Lumora& window, const QUrl& url)
{
    QSignalSpy finished(window.activeView(), &QGraphicsWebView::loadFinished);
    window.goToUrl(url);
    return finished.wait(10000);
}

} // namespace BrowserWindow

#endif
