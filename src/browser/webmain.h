#ifndef WEBMAIN_H
#define WEBMAIN_H

#include "platform/kineticscroller.h"

#include <QGraphicsWidget>
#include <QList>
#include <QPointer>
#include <QTimer>

class QWebFrame;
class WebView;

// The tab workspace: holds the page views of all tabs and shows one. The shown view is as large as
// its document and is moved inside the clipped workspace by finger drags and flicks.
class WebMain : public QGraphicsWidget, public KineticScroller {
    Q_OBJECT
public:
    explicit WebMain(QGraphicsItem* parent = nullptr);
    ~WebMain() override;

    WebView* addSubWindow(WebView* view);
    WebView* removeSubWindow(WebView* view);
    QList<WebView*> subWindowList() const;
    WebView* activeSubWindow() const { return active_; }

    // 1 = landscape, 0 = portrait.
    void setLandscape(int landscape);
    int landscape() const { return landscape_; }
    bool isZoomed() const { return zoomed_; }

    // Scroller hooks, in the scroller's (screen) coordinates.
    QSize viewportSize() const override;
    QPoint maximumScrollPosition() const override;
    QPoint scrollPosition() const override;
    void setScrollPosition(const QPoint& pos, const QPoint& overshoot) override;

    // The document point now at the workspace's top-left corner.
    QPoint documentPosition() const;

signals:
    void subWindowActivated(WebView* window);

    // The shown tab's own signals, relayed: only the shown tab drives the chrome.
    void urlChanged(const QUrl& url);
    void loadStarted();
    void loadProgress(int progress);
    void loadFinished(bool ok);
    void historyCanGoBack(bool canGo);
    void historyCanGoForward(bool canGo);
    void pageChanged();
    void mouseDown();
    void closeTabSelected();

public slots:
    void setActiveSubWindow(WebView* window);
    // Navigation of the shown tab.
    void back();
    void forward();
    void reload();
    void stop();
    void closeAllSubWindows();
    void resizeWebViewToFrame();
    // Shows the document from pos (document coordinates), as far as the document allows.
    void setScrollPosition(QPoint pos);
    // Back to the document's top-left corner.
    void resetScrollPosition();

private slots:
    void showZoomedPage();
    void pageContentSizeChanged(QSize size);
    void newPageLoading();
    void pressHeld();

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    QPointF inputPosition(const QGraphicsSceneMouseEvent* event) const override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectView(WebView* view);
    void disconnectView(WebView* view);
    void connectFrame();
    void keepPositionInDocument();
    // A resting finger opens the context menu; the hold ends with any release or popup.
    void startHold(const QGraphicsSceneMouseEvent* press);
    void stopHold();
    void applyOrientation();
    // The document position as a scroller position in the current orientation.
    QPoint toScrollerPosition(const QPoint& document) const;

    QList<QPointer<WebView>> windows_;
    QPointer<WebView> active_;
    QPointer<QWebFrame> frame_;
    int storedOffsetX_ = 0;
    int storedOffsetY_ = 0;
    QPoint savedDocumentPosition_;
    int landscape_ = 1;
    bool zoomed_ = false;
    // A finger resting on the page without moving opens the context menu, as a right click does.
    QTimer pressHoldTimer_;
    QPointF pressScenePos_;
    QPoint pressScreenPos_;
    // The release of a finger that opened the menu is no tap.
    bool swallowRelease_ = false;
};

#endif
