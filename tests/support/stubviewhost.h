/*
 * Implements ViewHost for page views tested without a window. Queries are answered from public
 * fields that a test sets beforehand. Each action call is recorded in a counter or list for the
 * test to inspect afterwards. The access manager is given at construction and may be null.
 */
#ifndef STUBVIEWHOST_H
#define STUBVIEWHOST_H

#include "browser/viewhost.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// A window stand-in for page views tested on their own: answers from fields, records requests.
class StubViewHost : public ViewHost {
public:
    explicit StubViewHost(QNetworkAccessManager* manager = nullptr) : manager_(manager) { }

    QNetworkAccessManager* accessManager() override { return manager_; }
    bool isInShowButtonZone(const QPointF&) const override { return showButtonZone; }
    void clickShowButton() override { ++showButtonClicks; }
    bool isAddressBarShown() const override { return addressBarShown; }
    WebView* activeView() const override { return active; }
    // Records the view and also makes it the active one, so a later activeView() returns it.
    void activateTab(WebView* view) override
    {
        activated.append(view);
        active = view;
    }
    void showHelp(WebView* view) override { helpShownIn.append(view); }
    void showSettings() override { ++settingsOpened; }
    void setFullScreen(bool fullScreen) override { fullScreenRequests.append(fullScreen); }
    void setPrivateBrowsing(bool state) override { privateBrowsingRequests.append(state); }
    void download(QNetworkReply* reply) override
    {
        downloadedReplies.append(reply->url());
        // The URL is taken before the reply is aborted and scheduled for deletion. Aborting stops
        // the reply from loading any further, since nothing is saved.
        reply->abort();
        reply->deleteLater();
    }
    void download(const QNetworkRequest& request) override
    {
        downloadRequests.append(request.url());
    }

    bool showButtonZone = false;
    bool addressBarShown = false;
    WebView* active = nullptr;
    int showButtonClicks = 0;
    int settingsOpened = 0;
    QList<WebView*> activated;
    QList<WebView*> helpShownIn;
    QList<bool> fullScreenRequests;
    QList<bool> privateBrowsingRequests;
    QList<QUrl> downloadedReplies;
    QList<QUrl> downloadRequests;

private:
    QNetworkAccessManager* manager_;
};

#endif
