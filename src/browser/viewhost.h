#ifndef VIEWHOST_H
#define VIEWHOST_H

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QPointF;
class WebView;

// What a page view asks of the window it lives in. The main window implements it; a view made
// without one (tools, tests) simply goes without.
class ViewHost {
public:
    virtual ~ViewHost() = default;

    // The manager every page of the window loads through.
    virtual QNetworkAccessManager* accessManager() = 0;

    // The round handle at the bottom: whether a press at scenePos is meant for it (it is on
    // screen and the press is near it), and pressing it.
    virtual bool isInShowButtonZone(const QPointF& scenePos) const = 0;
    virtual void clickShowButton() = 0;
    // While the address bar is up, the arrow keys belong to its completion list.
    virtual bool isAddressBarShown() const = 0;

    virtual WebView* activeView() const = 0;
    // Makes view the shown tab.
    virtual void activateTab(WebView* view) = 0;

    // Shows the help page in view.
    virtual void showHelp(WebView* view) = 0;
    virtual void showSettings() = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual void setPrivateBrowsing(bool state) = 0;

    // Saves what a page cannot show (the host takes the reply), or what a request answers
    // (a link the user asked to save).
    virtual void download(QNetworkReply* reply) = 0;
    virtual void download(const QNetworkRequest& request) = 0;
};

#endif
