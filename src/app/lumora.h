#ifndef LUMORA_H
#define LUMORA_H

#include "browser/viewhost.h"

#include <QGraphicsWidget>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QGraphicsProxyWidget;
#include <QGraphicsScene>
#include <QGraphicsView>
class QNetworkAccessManager;
class QSettings;
class DownloadManager;
class AddBookmarkDialog;
class BookmarksDialog;
class SettingsDialog;
class BookmarkStore;
class CaCertificateStore;
class CertificatesDialog;
class TrustedHostsDialog;
class ButtonBar;
class RssNewDialog;
class RssReader;
class Orientation;
class CookieJar;
class PasswordManager;
class UIButton;
class UpperBar;
class History;
class WebMain;
class WebView;
class ZoomSlider;

// The one top-level controller: owns the scene, the full-screen view and every long-lived object,
// and wires their signals together.
class Lumora : public QGraphicsWidget, public ViewHost {
    Q_OBJECT
public:
    explicit Lumora(QGraphicsItem* parent = nullptr);
    ~Lumora() override;

    // The single main window of the process, or null before it is built and after it is gone.
    static Lumora* instance();

    // File name of the long-lived settings object, or "settings.ini" while it does not exist.
    static QString settingsFileName();

    QString helpHtml() const;
    QGraphicsScene* scene() const { return graphicsScene_; }
    QGraphicsView* view() const { return graphicsView_; }
    QSettings* settings() const { return settings_; }
    bool isPortrait() const { return portrait_; }
    Orientation* orientation() const { return orientation_; }
    UpperBar* upperBar() const { return upperBar_; }
    History* history() const { return history_; }
    ButtonBar* buttonBar() const { return mainButtons_; }
    UIButton* backButton() const { return backButton_; }
    UIButton* forwardButton() const { return forwardButton_; }
    UIButton* homeButton() const { return homeButton_; }
    UIButton* showButton() const { return showButton_; }
    UIButton* verticalShowButton() const { return verticalShowButton_; }
    ZoomSlider* zoomSlider() const { return zoomSlider_; }
    CaCertificateStore* certificateStore() const { return certificateStore_.get(); }
    bool isLoading() const { return loading_; }

    // The page new tabs and the home button open: the home bookmark's address, "help" for the
    // help page, empty when there is no home page.
    QString startPage();

    // The one network access manager of all pages, created on first use, deleted with the window.
    static PasswordManager* networkAccessManager();
    // That manager's cookie jar.
    static CookieJar* cookieJar();

    WebMain* webMain() const { return webMain_; }
    // Shows the help page in view and writes it to the help file, then loads that file.
    void writeHelpPage(WebView* view);

    // What the page views ask of their window.
    QNetworkAccessManager* accessManager() override;
    bool isShowButtonShown() const;
    bool isInShowButtonZone(const QPointF& scenePos) const override;
    void clickShowButton() override;
    bool isAddressBarShown() const override;
    WebView* activeView() const override;
    void activateTab(WebView* view) override { setActiveTab(view); }
    void showHelp(WebView* view) override { writeHelpPage(view); }
    void showSettings() override { settingsButtonPushed(); }
    void setFullScreen(bool fullScreen) override;
    void setPrivateBrowsing(bool state) override { privateBrowsing(state); }
    void download(QNetworkReply* reply) override;
    void download(const QNetworkRequest& request) override;
    DownloadManager* downloadManager() const { return downloads_; }

    // Opened on first use and kept until exit; the bookmarks dialog shows it.
    QSharedPointer<BookmarkStore> bookmarkStore();
    // Built on first use, embedded in the scene and kept until exit.
    BookmarksDialog* bookmarksDialog();
    AddBookmarkDialog* addBookmarkDialog();
    // Opened from the settings dialog; built on first use, embedded in the scene and kept.
    TrustedHostsDialog* trustedHostsDialog();
    CertificatesDialog* certificatesDialog();
    SettingsDialog* settingsDialog() const { return settingsDialog_; }
    // Made at start; it reads the subscriptions and fetches nothing until asked.
    RssReader* rssReader() const { return rssReader_; }
    // Built on first use, embedded in the scene and kept until exit; null until then.
    RssNewDialog* rssDialog() const;
    UIButton* rssButton() const { return rssButton_; }

signals:
    void privateBrowsingMode(bool state);
    void orientationChanged(int orientation);

public slots:
    // Runs the RSS dialog and fetches every feed. Without articles the active page is a feed
    // just found: it is subscribed, and the tab steps back from the raw document.
    void rssButtonPushed(bool articles);
    void rssButtonPushed() { rssButtonPushed(true); }
    void rotate(int orient);
    void bookmarksButtonPushed();
    void addBookmarkAction();
    void clearBookmarks();
    // Every trace of the visits: the file, the completions and every tab's back and forward.
    void clearHistory();
    void clearCookies();
    // Turns private browsing on or off for every page.
    void privateBrowsing(bool state);

    // Makes view the shown tab and wires the controls to it instead of the previous one.
    void setActiveTab(WebView* view);
    void newTabPushed();
    void closeTabPushed();
    void goButtonPushed();
    void goToUrl(const QUrl& url);
    void enableGoButton();
    void zoomToggle();
    void hideZoom();
    void checkIfXmlRss();
    // Runs the settings dialog (made on first use and kept in the scene).
    void settingsButtonPushed();
    // Installs the certificate directory's authorities again (after every settings dialog);
    // an empty directory keeps the system's.
    void reloadCertificates();

protected:
    bool event(QEvent* event) override;

private slots:
    void loadStarted();
    void loadFinished();
    // The shown tab finished a load: the chrome follows it.
    void activeLoadFinished();
    void textEdited();
    void showStopOrReloadButton();
    void goToHomePage();
    void showAddressBar();
    void hideAddressBar();
    void hideAllControls();
    void setZoomLevel(int value);
    void zoomingTo(int value);
    void pageChanged();

private:
    // Hides the controls, runs the embedded dialog's modal exec in the scene and brings the
    // controls back.
    int runDialog(QDialog* dialog, const std::function<int()>& exec);
    WebView* newPageView();
    // Connects the chrome to the workspace, which relays whichever tab is shown.
    void wireWorkspace();
    // Offers the address of a page that loaded, as the history recorded it, as a completion.
    void offerLoadedAddress(WebView* view);
    // The page view showed a feed document at address.
    void feedDetected(WebView* view, const QUrl& address);
    RssNewDialog* createRssDialog(const QUrl& address, bool articles);
    void createZoomSlider();
    void createVerticalShowButton();
    void placeZoomSlider();

    void createButtonBar();
    void createShowButton();
    void placeShowButtons();

    void openSettings();
    void relayout();
    QSizeF sceneSize() const;

    QPointer<QGraphicsScene> graphicsScene_;
    QPointer<QGraphicsView> graphicsView_;
    Orientation* orientation_ = nullptr;
    QPointer<WebView> activeView_;
    WebMain* webMain_ = nullptr;
    UpperBar* upperBar_ = nullptr;
    History* history_ = nullptr;
    ButtonBar* mainButtons_ = nullptr;
    UIButton* backButton_ = nullptr;
    UIButton* forwardButton_ = nullptr;
    UIButton* addBookmarkButton_ = nullptr;
    UIButton* bookmarksButton_ = nullptr;
    UIButton* rssButton_ = nullptr;
    UIButton* homeButton_ = nullptr;
    UIButton* showButton_ = nullptr;
    UIButton* verticalShowButton_ = nullptr;
    ZoomSlider* zoomSlider_ = nullptr;
    RssReader* rssReader_ = nullptr;
    QSettings* settings_ = nullptr;
    std::unique_ptr<CaCertificateStore> certificateStore_;
    DownloadManager* downloads_ = nullptr;
    QSharedPointer<BookmarkStore> bookmarkStore_;
    QGraphicsProxyWidget* bookmarksDialogProxy_ = nullptr;
    QGraphicsProxyWidget* addBookmarkDialogProxy_ = nullptr;
    SettingsDialog* settingsDialog_ = nullptr;
    TrustedHostsDialog* trustedHostsDialog_ = nullptr;
    CertificatesDialog* certificatesDialog_ = nullptr;
    QGraphicsProxyWidget* rssDialogProxy_ = nullptr;
    bool rssDialogRunning_ = false;
    bool loading_ = false;
    // The first load a tab finishes after it was shown leaves the address bar up.
    bool firstLoadSinceShown_ = false;
    bool portrait_ = false;
    bool fullScreen_ = true;
};

#endif
