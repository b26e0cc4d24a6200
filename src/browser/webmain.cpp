#include "browser/webmain.h"

#include "browser/browserlog.h"
#include "browser/webview.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScroller>
#include <QStyleHints>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebPage>

// Page layout sizes: the screen in landscape and in portrait.
static const QSize landscapeLayout(800, 480);
static const QSize portraitLayout(480, 800);

WebMain::WebMain(QGraphicsItem* parent) : QGraphicsWidget(parent)
{
    setFlag(QGraphicsItem::ItemHasNoContents, true);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    setFlag(QGraphicsItem::ItemClipsToShape, true);
    setFiltersChildEvents(true);
    pressHoldTimer_.setSingleShot(true);
    pressHoldTimer_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&pressHoldTimer_, &QTimer::timeout, this, &WebMain::pressHeld);
    qCDebug(lcBrowser) << "WebMain::WebMain() Mode:" << mode();
}

WebMain::~WebMain()
{
    stopHold();
    stopScrolling();
}

WebView* WebMain::addSubWindow(WebView* view)
{
    if (!view) {
        qCDebug(lcBrowser) << "WebMain::addSubWindow: null pointer to window";
        return view;
    }
    if (windows_.contains(view)) {
        qCDebug(lcBrowser) << "WebMain::addSubWindow: window is already added";
        return view;
    }
    view->setParent(this);
    if (QGraphicsWidget* focus = view->focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
    windows_.append(view);
    return view;
}

QList<WebView*> WebMain::subWindowList() const
{
    QList<WebView*> views;
    for (const QPointer<WebView>& view : windows_) {
        if (view)
            views.append(view);
    }
    return views;
}

void WebMain::setActiveSubWindow(WebView* window)
{
    if (!window) {
        if (active_) {
            disconnectView(active_);
            active_->setActive(false);
            active_->hide();
            active_->setParentItem(nullptr);
            active_ = nullptr;
        }
        return;
    }
    if (windows_.isEmpty()) {
        qCDebug(lcBrowser) << "WebMain::setActiveSubWindow: workspace is empty";
        return;
    }
    if (!windows_.contains(window)) {
        qCDebug(lcBrowser) << "WebMain::setActiveSubWindow: window is not inside workspace";
        return;
    }

    stopScrolling();
    // A tab in the background must not move or resize the shown one.
    if (active_ && active_ != window)
        disconnectView(active_);
    active_ = window;
    window->setParentItem(this);
    if (window->size().isEmpty())
        window->setGeometry(QRectF(QPointF(0, 0), size()));
    window->setActive(true);
    connectView(window);
    applyOrientation();
    emit subWindowActivated(active_);
    // The back and forward buttons follow the tab now shown.
    emit historyCanGoBack(window->history()->canGoBack());
    emit historyCanGoForward(window->history()->canGoForward());
}

void WebMain::connectView(WebView* view)
{
    connect(view, &QGraphicsWebView::loadFinished, this, &WebMain::resizeWebViewToFrame,
            Qt::UniqueConnection);
    connect(view, &WebView::pageChanged, this, &WebMain::showZoomedPage, Qt::UniqueConnection);
    connect(view, &QGraphicsWebView::loadStarted, this, &WebMain::newPageLoading,
            Qt::UniqueConnection);
    connect(view, &WebView::ChangeScrollPosition, this,
            static_cast<void (WebMain::*)(QPoint)>(&WebMain::setScrollPosition),
            Qt::UniqueConnection);
    connectFrame();

    // After the workspace's own handling, so the chrome sees the view already resized.
    connect(view, &QGraphicsWebView::urlChanged, this, &WebMain::urlChanged, Qt::UniqueConnection);
    connect(view, &QGraphicsWebView::loadStarted, this, &WebMain::loadStarted,
            Qt::UniqueConnection);
    connect(view, &QGraphicsWebView::loadProgress, this, &WebMain::loadProgress,
            Qt::UniqueConnection);
    connect(view, &QGraphicsWebView::loadFinished, this, &WebMain::loadFinished,
            Qt::UniqueConnection);
    connect(view, &WebView::historyCanGoBack, this, &WebMain::historyCanGoBack,
            Qt::UniqueConnection);
    connect(view, &WebView::historyCanGoForward, this, &WebMain::historyCanGoForward,
            Qt::UniqueConnection);
    connect(view, &WebView::pageChanged, this, &WebMain::pageChanged, Qt::UniqueConnection);
    connect(view, &WebView::mouseDown, this, &WebMain::mouseDown, Qt::UniqueConnection);
    connect(view, &WebView::closeTabSelected, this, &WebMain::closeTabSelected,
            Qt::UniqueConnection);
}

void WebMain::back()
{
    if (active_)
        active_->back();
}

void WebMain::forward()
{
    if (active_)
        active_->forward();
}

void WebMain::reload()
{
    if (active_)
        active_->reload();
}

void WebMain::stop()
{
    if (active_)
        active_->stop();
}

void WebMain::disconnectView(WebView* view)
{
    disconnect(view, nullptr, this, nullptr);
    if (frame_)
        disconnect(frame_, nullptr, this, nullptr);
    frame_ = nullptr;
}

void WebMain::connectFrame()
{
    // The view swaps pages for a block zoom, so the frame to follow changes with it.
    if (frame_)
        disconnect(frame_, nullptr, this, nullptr);
    frame_ = (active_ && active_->page()) ? active_->page()->mainFrame() : nullptr;
    if (frame_)
        connect(frame_, &QWebFrame::contentsSizeChanged, this, &WebMain::pageContentSizeChanged);
}

WebView* WebMain::removeSubWindow(WebView* view)
{
    qCDebug(lcBrowser) << "WebMain::removeSubWindow";
    if (!view) {
        qCDebug(lcBrowser) << "WebMain::removeSubWindow: null pointer to WebView window";
        return view;
    }
    if (!windows_.contains(view)) {
        qCDebug(lcBrowser) << "WebMain::removeSubWindow: WebView window does not exist";
        return view;
    }
    if (view == active_) {
        stopScrolling();
        disconnectView(view);
        active_ = nullptr;
    }
    QObject::disconnect(view, nullptr, nullptr, nullptr);
    windows_.removeAll(view);
    view->setParentItem(nullptr);
    view->setParent(nullptr);
    delete view;
    qCDebug(lcBrowser) << "Activate";
    const QList<WebView*> views = subWindowList();
    return views.isEmpty() ? nullptr : views.last();
}

void WebMain::closeAllSubWindows()
{
    for (WebView* view : subWindowList())
        view->close();
}

void WebMain::setLandscape(int landscape)
{
    landscape_ = landscape;
    applyOrientation();
}

void WebMain::applyOrientation()
{
    if (zoomed_ || !active_ || !active_->page())
        return;
    QWebPage* page = active_->page();
    if (landscape_) {
        page->setPreferredContentsSize(landscapeLayout);
    } else if (page->mainFrame()->contentsSize().width() == landscapeLayout.width()
               || !page->preferredContentsSize().isValid()) {
        // Only a page that simply filled the landscape width is laid out again for portrait. A
        // tab that never had a layout size gets one too: laid out for the view, which grows to
        // the document, a page as high as the viewport would grow without end.
        page->setPreferredContentsSize(portraitLayout);
    }
}

void WebMain::resizeWebViewToFrame()
{
    qCDebug(lcBrowser) << "WebMain::resizeWebViewToFrame()";
    if (!active_) {
        qCDebug(lcBrowser) << "WebMain::resizeWebViewToFrame() cast to QGraphicsWebView failed";
        return;
    }
    if (!active_->page() || !active_->page()->mainFrame()) {
        qCDebug(lcBrowser) << "WebMain::resizeWebViewToFrame() no page or frame";
        return;
    }
    const QSize contents = active_->page()->mainFrame()->contentsSize();
    if (contents.width() <= 0 || contents.height() <= 0)
        return;
    active_->setMinimumSize(contents);
    active_->setGeometry(QRectF(active_->pos(), QSizeF(contents)));
}

void WebMain::pageContentSizeChanged(QSize size)
{
    if (!active_)
        return;
    const QSizeF current = active_->size();
    if (current.width() > 0 && current.height() > 0 && current.toSize() != size)
        resizeWebViewToFrame();
    keepPositionInDocument();
}

void WebMain::keepPositionInDocument()
{
    if (!active_)
        return;
    // A document that got shorter (turned screen, zoomed out) would leave the screen blank and
    // dead: pull the position back inside it. Inside the bounds nothing moves, so a flick over a
    // page that is still growing goes on.
    const QPoint document = documentPosition();
    const QSize view = active_->size().toSize();
    const QSize area = size().toSize();
    const QPoint inside(qBound(0, document.x(), qMax(0, view.width() - area.width())),
                        qBound(0, document.y(), qMax(0, view.height() - area.height())));
    if (inside != document)
        setScrollPosition(inside);
}

void WebMain::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    keepPositionInDocument();
}

void WebMain::newPageLoading()
{
    zoomed_ = false;
    resetScrollPosition();
}

void WebMain::resetScrollPosition()
{
    stopScrolling();
    setScrollPosition(toScrollerPosition(QPoint(0, 0)), QPoint(0, 0));
}

void WebMain::setScrollPosition(QPoint pos)
{
    qCDebug(lcBrowser) << "set scroll position";
    if (!active_)
        return;
    stopScrolling();
    // The target may lie in a part of the document the view has not grown to yet.
    resizeWebViewToFrame();
    const QSize view = active_->size().toSize();
    const QSize area = size().toSize();
    const QPoint document(qBound(0, pos.x(), qMax(0, view.width() - area.width())),
                          qBound(0, pos.y(), qMax(0, view.height() - area.height())));
    setScrollPosition(toScrollerPosition(document), QPoint(0, 0));
}

void WebMain::showZoomedPage()
{
    if (!active_)
        return;
    stopScrolling();
    connectFrame();
    if (!zoomed_) {
        // Kept in document terms: the screen may be turned before the block is left.
        savedDocumentPosition_ = documentPosition();
        const QSize screen = landscape_ ? landscapeLayout : portraitLayout;
        active_->page()->setViewportSize(screen);
        // Laid out for the screen, not for the view: the view grows to the block, and a block as
        // high as the viewport would otherwise grow with it without end. The layout size is
        // before the block's zoom, so the enlarged block is as wide as the screen.
        const qreal zoom = active_->page()->mainFrame()->zoomFactor();
        active_->page()->setPreferredContentsSize(zoom > 0 ? (QSizeF(screen) / zoom).toSize()
                                                           : screen);
        resizeWebViewToFrame();
        resetScrollPosition();
        zoomed_ = true;
    } else {
        // The tab's own page kept its layout size while the block was shown, unless the screen
        // was turned meanwhile.
        zoomed_ = false;
        applyOrientation();
        resizeWebViewToFrame();
        setScrollPosition(savedDocumentPosition_);
    }
}

QPoint WebMain::toScrollerPosition(const QPoint& document) const
{
    if (landscape_)
        return document;
    const int width = active_ ? qRound(active_->size().width()) : 0;
    return QPoint(document.y(), width - qRound(size().width()) - document.x());
}

QPoint WebMain::documentPosition() const
{
    return active_ ? -active_->pos().toPoint() : QPoint();
}

QSize WebMain::viewportSize() const
{
    const QSize area = size().toSize();
    return landscape_ ? area : area.transposed();
}

QPoint WebMain::maximumScrollPosition() const
{
    if (!active_)
        return QPoint();
    const QSize view = active_->size().toSize();
    const QSize area = size().toSize();
    const int dw = qMax(0, view.width() - area.width());
    const int dh = qMax(0, view.height() - area.height());
    return landscape_ ? QPoint(dw, dh) : QPoint(dh, dw);
}

QPoint WebMain::scrollPosition() const
{
    if (!active_)
        return QPoint();
    const QPoint view = active_->pos().toPoint();
    if (landscape_)
        return QPoint(storedOffsetX_ - view.x(), storedOffsetY_ - view.y());
    const int extra = qRound(active_->size().width()) - qRound(size().width());
    return QPoint(storedOffsetY_ - view.y(), extra - (storedOffsetX_ - view.x()));
}

void WebMain::setScrollPosition(const QPoint& pos, const QPoint& overshoot)
{
    if (!active_)
        return;
    if (landscape_) {
        storedOffsetX_ = overshoot.x();
        storedOffsetY_ = overshoot.y();
        active_->setPos(overshoot.x() - pos.x(), overshoot.y() - pos.y());
    } else {
        // The graphics view is turned by -90 degrees: the scroller's x runs along the scene's y.
        storedOffsetX_ = -overshoot.y();
        storedOffsetY_ = overshoot.x();
        const int extra = qRound(active_->size().width()) - qRound(size().width());
        active_->setPos(-overshoot.y() - (extra - pos.y()), overshoot.x() - pos.x());
    }
}

QPointF WebMain::inputPosition(const QGraphicsSceneMouseEvent* event) const
{
    // The scroller works in screen coordinates; in portrait the screen's x is the scene's y.
    const QPointF scene = event->scenePos();
    return landscape_ ? scene : QPointF(scene.y(), -scene.x());
}

bool WebMain::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::GraphicsSceneMouseMove
        || type == QEvent::GraphicsSceneMousePress || type == QEvent::GraphicsSceneMouseRelease
        || type == QEvent::GraphicsSceneMouseDoubleClick;
    if (!mouse)
        return QGraphicsWidget::sceneEventFilter(watched, event);

    auto* mouseEvent = static_cast<QGraphicsSceneMouseEvent*>(event);
    const bool activeView = active_ && watched == active_.data() && active_->isEnabled();
    if (type == QEvent::GraphicsSceneMouseMove) {
        // A finger that wanders is panning or selecting, not holding.
        const QPointF moved = mouseEvent->scenePos() - pressScenePos_;
        if (moved.manhattanLength() > QGuiApplication::styleHints()->startDragDistance())
            stopHold();
    }
    // In text selection mode the finger selects text: the page gets everything, nothing pans,
    // but a held finger still opens the menu, the way back to panning.
    if (activeView && active_->isSelectMode()) {
        if (type != QEvent::GraphicsSceneMouseMove)
            stopHold();
        if (type == QEvent::GraphicsSceneMouseRelease && swallowRelease_) {
            swallowRelease_ = false;
            return true;
        }
        swallowRelease_ = false;
        if (type == QEvent::GraphicsSceneMousePress)
            startHold(mouseEvent);
        return false;
    }
    if (type == QEvent::GraphicsSceneMouseMove) {
        if (activeView && handleMouseEvent(event))
            active_->pressTurnedIntoPan();
        return true;
    }
    if (!activeView)
        return QGraphicsWidget::sceneEventFilter(watched, event);

    const bool consumed = handleMouseEvent(event);
    stopHold();
    if (type == QEvent::GraphicsSceneMouseRelease && swallowRelease_) {
        swallowRelease_ = false;
        return true;
    }
    swallowRelease_ = false;
    if (type == QEvent::GraphicsSceneMousePress && !consumed)
        startHold(mouseEvent);
    return consumed;
}

void WebMain::startHold(const QGraphicsSceneMouseEvent* press)
{
    if (press->button() != Qt::LeftButton)
        return;
    pressScenePos_ = press->scenePos();
    pressScreenPos_ = press->screenPos();
    pressHoldTimer_.start();
    // The release may go elsewhere (a drop-down the page opened grabs the mouse): watch the
    // whole application while the finger rests.
    qApp->installEventFilter(this);
}

void WebMain::stopHold()
{
    pressHoldTimer_.stop();
    qApp->removeEventFilter(this);
}

bool WebMain::eventFilter(QObject* watched, QEvent* event)
{
    if (pressHoldTimer_.isActive()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonRelease
            || (type == QEvent::Show && watched->isWidgetType()
                && (static_cast<QWidget*>(watched)->windowType() == Qt::Popup)))
            stopHold();
    }
    return QGraphicsWidget::eventFilter(watched, event);
}

void WebMain::pressHeld()
{
    stopHold();
    if (!active_ || !scene() || scroller()->state() == QScroller::Dragging)
        return;
    // The finger is still down: forget the press so its release does not start a scroll.
    stopScrolling();
    swallowRelease_ = true;
    QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
    menu.setReason(QGraphicsSceneContextMenuEvent::Mouse);
    menu.setScenePos(pressScenePos_);
    menu.setScreenPos(pressScreenPos_);
    menu.setPos(active_->mapFromScene(pressScenePos_));
    scene()->sendEvent(active_, &menu);
}
