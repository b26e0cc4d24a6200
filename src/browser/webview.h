#ifndef WEBVIEW_H
#define WEBVIEW_H

#include "browser/thumbnail.h"
#include "browser/viewhost.h"

#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QGraphicsWebView>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWebElement>

#include <memory>

class QAction;
class QGraphicsScene;
class QWebPage;

// The page view of one tab, made for fingers: panning and text selection modes, a double tap
// that shows one table, division or frame alone and enlarged, a context menu inside the scene,
// key scrolling, address guessing and the go/reload/stop state the address bar shows for it.
class WebView : public QGraphicsWebView {
    Q_OBJECT
public:
    enum ButtonState { GoState = 0, ReloadState = 1, StopState = 2 };

    // host: the window the view asks for its network access manager, the chrome and the help
    // page; may be null.
    WebView(QGraphicsScene* scene, QGraphicsItem* parent = nullptr, ViewHost* host = nullptr);
    ~WebView() override;

    // Turns typed text into an address: "help", a scheme, an existing file or a dotted host.
    // Anything else gives an empty, invalid URL.
    static QUrl guessUrlFromString(const QString& text);

    // Shows html with an empty base URL (on the tab's own page, leaving a block zoom).
    void setHtml(const QString& html);

    int buttonState() const { return buttonState_; }
    void setButtonState(int state) { buttonState_ = state; }
    bool isLoadStarted() const { return loadStarted_; }
    bool isFullScreen() const { return fullScreen_; }
    void setFullScreen(bool fullScreen);
    bool isSelectMode() const { return selectMode_; }
    bool isBlockZoomShown() const { return blockZoomShown_; }
    bool isOutlineOn() const { return outlineOn_; }
    QWebElement outlinedElement() const { return outlinedElement_; }
    // The tab's own page, also while a zoomed block is shown.
    QWebPage* ownPage() const;
    // Whether the tab's last load ended on the error page or on an error status of the server.
    bool loadFailed() const;
    QGraphicsProxyWidget* contextMenuProxy() const { return contextMenuProxy_; }
    QAction* privateBrowsingAction() const { return privateBrowsingAction_; }
    // This tab's tile in the thumbnail panel.
    ThumbNail* thumbnail() const { return thumbnail_; }

    // The workspace took the stroke of the last press for a pan: that press is no tap, neither
    // for the page nor for the block outline.
    void pressTurnedIntoPan();

signals:
    void mouseDown();
    void mouseReleased();
    void historyCanGoForward(bool canGo);
    // Asks the workspace to show the document from this point (document coordinates).
    void ChangeScrollPosition(QPoint point);
    void historyCanGoBack(bool canGo);
    void closeTabSelected();
    void privateBrowsingState(bool state);
    void pageChanged();

public slots:
    void hideContextMenu();
    void clearHistory();
    void loadUrl(QUrl url);
    void reload();
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void selectModeToggle();
    void loadHelp();
    void arrowMove(int direction);
    // Space and Shift+Space: a screen less a line down or up.
    void pageMove(bool down);
    void thumbNailClicked();
    // Shows the browser-wide private browsing state in the menu.
    void showPrivateBrowsing(bool state);
    void toggleFullScreen();

private slots:
    void emitHistoryStatus();
    void pageLoadFinished();
    void pageLoadStarted();
    void checkLinkClicked(QUrl url);
    void setStopButton();
    void closeApplication();
    void onVisibleChanged();

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createActions();
    // The table, division or frame under pos, or a null element for the page background.
    QWebElement blockAt(const QPointF& pos) const;
    void restoreOwnPage();
    // The document the block zoom shows for block: the block with the page's style sheets.
    static QString blockDocument(const QWebElement& block);
    void scrollToAnchor(const QString& name);
    // Whether a text field or other editable element of the page has the keyboard.
    bool hasEditableFocus() const;
    void refreshThumbnail();
    QSize screenSize() const;
    // What a press does beyond the first moves of a flick: outline the block, tell the window,
    // give the page its mousedown.
    void deliverPendingPress();

    QElapsedTimer lastRelease_;
    QAction* settingsAction_ = nullptr;
    QAction* textModeAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* fullScreenAction_ = nullptr;
    QAction* privateBrowsingAction_ = nullptr;
    bool selectMode_ = false;
    bool fullScreen_ = true;
    int buttonState_ = GoState;
    bool blockZoomShown_ = false;
    // The tab's own page while the block page is installed; null otherwise.
    QWebPage* savedPage_ = nullptr;
    QWebPage* blockPage_ = nullptr;
    bool outlineOn_ = false;
    QWebElement outlinedElement_;
    QGraphicsScene* scene_ = nullptr;
    ViewHost* host_ = nullptr;
    QPointer<QGraphicsProxyWidget> contextMenuProxy_;
    QPointer<QMenu> contextMenu_;
    bool loadStarted_ = false;
    QPointer<ThumbNail> thumbnail_;
    // A press waits until the events already queued behind it are handled, so the first moves of
    // a flick do not wait for the hit test, the page's own mousedown or the chrome. A release, a
    // double click or the timer delivers it; a pan drops the page's part.
    std::unique_ptr<QGraphicsSceneMouseEvent> pendingPress_;
    bool pendingPressPanned_ = false;
    QTimer pressTimer_;
};

#endif
