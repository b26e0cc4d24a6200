#include "app/lumora.h"

#include "addressbar/upperbar.h"
#include "app/applog.h"
#include "app/buttonbar.h"
#include "app/helppage.h"
#include "app/paths.h"
#include "app/uibutton.h"
#include "bookmarks/addbookmarkdialog.h"
#include "bookmarks/bookmarksdialog.h"
#include "bookmarks/bookmarkstore.h"
#include "browser/thumbnailpanel.h"
#include "browser/webmain.h"
#include "browser/webview.h"
#include "browser/zoomslider.h"
#include "cookies/cookiejar.h"
#include "device/orientation.h"
#include "downloads/downloadmanager.h"
#include "history/history.h"
#include "passwords/passwordmanager.h"
#include "rss/feedparser.h"
#include "rss/rssnewdialog.h"
#include "rss/rssreader.h"
#include "security/cacertificatestore.h"
#include "security/certificatesdialog.h"
#include "security/trustedhostsdialog.h"
#include "security/trustedhostsmanager.h"
#include "settings/selectdirdialog.h"
#include "settings/settings.h"
#include "settings/settingsdialog.h"
#include "widgets/scenedialog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPixmap>
#include <QSaveFile>
#include <QSettings>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebSettings>
#include <QXmlStreamReader>

static Lumora* mainWindow = nullptr;
static QPointer<PasswordManager> sharedManager;

Lumora::Lumora(QGraphicsItem* parent) : QGraphicsWidget(parent)
{
    // 1. Tab workspace and the orientation source, which samples from now on.
    webMain_ = new WebMain(this);
    webMain_->setObjectName(QStringLiteral("webMain"));
    orientation_ = new Orientation();

    // 2. Scene.
    graphicsScene_ = new QGraphicsScene(this);
    graphicsScene_->setObjectName(QStringLiteral("graphicsScene_"));
    graphicsScene_->setSceneRect(0, 0, 800, 480);
    graphicsScene_->addItem(webMain_);

    // 3. Full-screen view.
    graphicsView_ = new QGraphicsView();
    graphicsView_->setObjectName(QStringLiteral("graphicsView_"));
    graphicsView_->setAttribute(Qt::WA_DeleteOnClose);
    graphicsView_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhPreferLowercase
                                       | Qt::ImhNoPredictiveText);
    graphicsView_->setScene(graphicsScene_);
    // Flicks go by the time the finger moved, which only the view's own events carry.
    webMain_->watchInput(graphicsView_->viewport());
    graphicsView_->setRenderHint(QPainter::Antialiasing, true);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    graphicsView_->setRenderHint(QPainter::HighQualityAntialiasing, true);
    QT_WARNING_POP
    graphicsView_->setGeometry(0, 0, 800, 480);
    webMain_->setGeometry(0, 0, 800, 480);
    graphicsView_->setResizeAnchor(QGraphicsView::NoAnchor);
    graphicsView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView_->setFrameShape(QFrame::NoFrame);
    mainWindow = this;
    graphicsView_->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    graphicsView_->setOptimizationFlag(QGraphicsView::DontSavePainterState);
    graphicsView_->showFullScreen();

    // 4. Help page: built when a tab first shows it, not at every start.

    // 5. Button bar with the six navigation buttons.
    createButtonBar();

    // 6. Show button: reveals the address bar and the button bar.
    createShowButton();

    // 7. History and the upper bar. The file is read only after the completer listens, so every
    // stored address that ever loaded reaches it through HistoryChanged. New visits are offered
    // once their page has loaded (offerLoadedAddress): the history also records failed ones.
    history_ = new History(this);
    history_->setObjectName(QStringLiteral("history_"));
    upperBar_ = new UpperBar(history_->urls(), this, graphicsScene_, portrait_);
    upperBar_->setObjectName(QStringLiteral("address_"));
    connect(this, &Lumora::orientationChanged, upperBar_->thumbNailPanel(),
            &ThumbNailPanel::rotate);
    const QMetaObject::Connection stored
        = connect(history_, &History::HistoryChanged, upperBar_, &UpperBar::addWordToCompleter);
    history_->load();
    disconnect(stored);
    graphicsScene_->addItem(upperBar_);
    connect(addBookmarkButton_, &UIButton::clicked, this, &Lumora::addBookmarkAction);
    connect(bookmarksButton_, &UIButton::clicked, this, &Lumora::bookmarksButtonPushed);
    connect(upperBar_, &UpperBar::goSelected, this, &Lumora::goButtonPushed);
    connect(upperBar_, &UpperBar::newTabClicked, this, &Lumora::newTabPushed);

    // 8. First tab and the zoom slider.
    WebView* firstView = newPageView();
    networkAccessManager()->setScene(graphicsScene_);
    upperBar_->addTab(firstView);
    createZoomSlider();
    wireWorkspace();
    setActiveTab(firstView);

    // 9. Vertical show button: reveals the zoom slider.
    createVerticalShowButton();

    // 10. Settings.
    openSettings();

    // 11. RSS reader: it reads its subscriptions now and goes to the network only when the
    // dialog opens or a feed page is found. The device turns the interface.
    rssReader_ = new RssReader(networkAccessManager(), this);
    rssReader_->setObjectName(QStringLiteral("rssReader_"));
    connect(rssButton_, &UIButton::clicked, this, qOverload<>(&Lumora::rssButtonPushed));
    connect(orientation_, &Orientation::orientationChanged, this, &Lumora::rotate);

    // 12. Certificate store: the directory's authorities for every secure connection. Until the
    // password manager forwards certificate errors, they reach the trusted hosts manager here;
    // it decides each reply's errors once, however many slots forward them.
    certificateStore_ = std::make_unique<CaCertificateStore>(Paths::certificatesDirectory());
    connect(networkAccessManager(), &QNetworkAccessManager::sslErrors, this,
            [this](QNetworkReply* reply, const QList<QSslError>& errors) {
                TrustedHostsManager::instance()->sslErrors(reply, errors, graphicsScene_);
            });

    // 13. Per-user data directory; an existing directory is fine.
    QDir().mkdir(QDir(Paths::dataDirectory()).absolutePath());

    // 14. Revealing the controls also shows the tabs.
    connect(showButton_, &UIButton::clicked, upperBar_, &UpperBar::showThumbNailPanel);
}

void Lumora::createButtonBar()
{
    mainButtons_ = new ButtonBar(Settings(), this);
    mainButtons_->setObjectName(QStringLiteral("mainButtons"));
    mainButtons_->setGeometryToScene(graphicsScene_);
    const QString png = QStringLiteral(":/buttons/data/png/%1.png");
    auto button = [&](const char* name, const char* image, const char* dimmed) {
        auto* b = new UIButton(png.arg(QLatin1String(image)),
                               dimmed ? png.arg(QLatin1String(dimmed)) : QString(), QString(),
                               mainButtons_);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    backButton_ = button("backButton", "back", "back_dimmed");
    forwardButton_ = button("forwardButton_", "forward", "forward_dimmed");
    addBookmarkButton_ = button("addBookmarkButton_", "addbookmark", nullptr);
    bookmarksButton_ = button("bookmarksButton_", "bookmarks", nullptr);
    rssButton_ = button("rssButton_", "rss", nullptr);
    homeButton_ = button("homeButton_", "home", nullptr);
    for (UIButton* b : { backButton_, forwardButton_, homeButton_, rssButton_, addBookmarkButton_,
                         bookmarksButton_ })
        mainButtons_->addButton(b);
    graphicsScene_->addItem(mainButtons_);
}

void Lumora::createShowButton()
{
    showButton_ = new UIButton(QStringLiteral(":/buttons/data/png/showbutton.png"), QString(),
                               QString(), this);
    showButton_->setObjectName(QStringLiteral("showButton_"));
    showButton_->setZValue(10);
    placeShowButtons();
    connect(showButton_, &UIButton::clicked, this, &Lumora::showAddressBar);
    connect(mainButtons_, &ButtonBar::hideDone, showButton_, &UIButton::visibilityOn);
    graphicsScene_->addItem(showButton_);
    connect(showButton_, &UIButton::clicked, mainButtons_, &ButtonBar::animatedShow);
    connect(showButton_, &UIButton::clicked, showButton_, &UIButton::visibilityOff);
    connect(homeButton_, &UIButton::clicked, this, &Lumora::goToHomePage);
}

// The show button's left edge at the middle of the bottom edge; the vertical one at the middle
// of the right edge.
void Lumora::placeShowButtons()
{
    const QRectF rect = graphicsScene_->sceneRect();
    if (showButton_)
        showButton_->setPos(rect.left() + rect.width() / 2,
                            rect.bottom() - showButton_->boundingRect().width());
    if (verticalShowButton_)
        verticalShowButton_->setPos(rect.right() - verticalShowButton_->boundingRect().width(),
                                    rect.top() + rect.height() / 2);
}

bool Lumora::isShowButtonShown() const
{
    return showButton_ && showButton_->isVisible();
}

// A finger is broad: a press this close to the bottom centre is meant for the handle there.
bool Lumora::isInShowButtonZone(const QPointF& scenePos) const
{
    static const qreal reach = 70;
    const QRectF rect = graphicsScene_->sceneRect();
    return isShowButtonShown() && qAbs(scenePos.x() - rect.center().x()) <= reach
        && rect.bottom() - scenePos.y() < reach;
}

void Lumora::clickShowButton()
{
    if (showButton_)
        showButton_->click();
}

Lumora::~Lumora()
{
    // Stops the sampling thread before anything it could turn is gone.
    delete orientation_;
    orientation_ = nullptr;
    delete settings_;
    settings_ = nullptr;
    // Pages go before the manager they load through.
    delete webMain_;
    webMain_ = nullptr;
    // Its fetches go before the manager they run through.
    delete rssReader_;
    rssReader_ = nullptr;
    delete sharedManager.data();
    TrustedHostsManager::shutdown(true);

    // When the loop ended by a signal rather than by closing the window, the view is still there.
    delete graphicsView_.data();
    if (mainWindow == this)
        mainWindow = nullptr;
}

Lumora* Lumora::instance()
{
    return mainWindow;
}

QString Lumora::settingsFileName()
{
    return Settings::fileName();
}

CookieJar* Lumora::cookieJar()
{
    return qobject_cast<CookieJar*>(networkAccessManager()->cookieJar());
}

PasswordManager* Lumora::networkAccessManager()
{
    if (!sharedManager) {
        if (mainWindow) {
            sharedManager = new PasswordManager(mainWindow);
            connect(mainWindow, &Lumora::orientationChanged, sharedManager.data(),
                    &PasswordManager::rotateDialogs);
            connect(mainWindow, &Lumora::privateBrowsingMode, sharedManager.data(),
                    &PasswordManager::privateBrowsing);
        } else {
            // Pages made without a main window (tests, tools) still share one manager.
            sharedManager = new PasswordManager(nullptr, QCoreApplication::instance());
        }
        // No parent: the manager takes the jar and deletes it, and the jar writes its file then.
        sharedManager->setCookieJar(new CookieJar);
    }
    return sharedManager;
}

WebView* Lumora::activeView() const
{
    return activeView_;
}

QNetworkAccessManager* Lumora::accessManager()
{
    return networkAccessManager();
}

QString Lumora::helpHtml() const
{
    return HelpPage::html();
}

void Lumora::writeHelpPage(WebView* view)
{
    if (!view)
        return;
    view->setHtml(HelpPage::html());
    if (!HelpPage::write(view->page()->mainFrame()->toHtml())) {
        qCDebug(lcApp) << "Lumora::writeHelpPage: cannot write" << Paths::helpPageFile();
        return;
    }
    view->loadUrl(HelpPage::fileUrl());
}

// Made with the first download: a start without one pays nothing for it.
void Lumora::download(QNetworkReply* reply)
{
    if (!downloads_)
        downloads_ = new DownloadManager(networkAccessManager(), graphicsScene_, this);
    downloads_->download(reply);
}

void Lumora::download(const QNetworkRequest& request)
{
    if (!downloads_)
        downloads_ = new DownloadManager(networkAccessManager(), graphicsScene_, this);
    downloads_->download(request);
}

void Lumora::privateBrowsing(bool state)
{
    QWebSettings::globalSettings()->setAttribute(QWebSettings::PrivateBrowsingEnabled, state);
    if (CookieJar* jar = cookieJar())
        jar->setPrivateBrowsing(state);
    TrustedHostsManager::privateBrowsing(state);
    // Every tab's menu entry shows the one browser-wide state.
    for (WebView* view : webMain_->subWindowList())
        view->showPrivateBrowsing(state);
    emit privateBrowsingMode(state);
}

void Lumora::reloadCertificates()
{
    certificateStore_->load(Paths::certificatesDirectory(), false);
}

void Lumora::openSettings()
{
    settings_ = Settings::openLongLived(this);
    settings_->setObjectName(QStringLiteral("settings_"));
    Settings settings(settings_);
    settings.writeMissingStartKeys();
    QWebSettings* web = QWebSettings::globalSettings();
    web->setAttribute(QWebSettings::JavascriptEnabled, settings.javaScript());
    web->setAttribute(QWebSettings::PluginsEnabled, settings.webPlugin());
    web->setAttribute(QWebSettings::AutoLoadImages, settings.autoLoadImages());
    settings_->sync();
    // The browser runs on with its defaults; say why changed settings will not last.
    if (settings_->status() != QSettings::NoError)
        qCWarning(lcApp) << "Lumora::openSettings: cannot use" << settings_->fileName()
                         << (settings_->status() == QSettings::AccessError ? "(access error)"
                                                                           : "(format error)");
}

void Lumora::rotate(int orient)
{
    if (!Settings(settings_).automaticOrientation()) {
        qCDebug(lcApp) << "automaticOrientation disabled";
        return;
    }
    if (orient == 0) {
        if (!portrait_) {
            portrait_ = true;
            graphicsScene_->setSceneRect(QRectF(QPointF(0, 0), sceneSize()));
            graphicsView_->rotate(-90);
            webMain_->setLandscape(0);
        }
    } else if (portrait_) {
        portrait_ = false;
        graphicsScene_->setSceneRect(QRectF(QPointF(0, 0), sceneSize()));
        graphicsView_->rotate(90);
        webMain_->setLandscape(1);
    }
    relayout();
    emit orientationChanged(orient);
}

void Lumora::relayout()
{
    const QRectF rect = graphicsScene_->sceneRect();
    webMain_->setGeometry(rect);
    placeZoomSlider();
    upperBar_->setGeometryToScene();
    mainButtons_->setGeometryToScene(graphicsScene_);
    mainButtons_->updateLayout(nullptr);
    placeShowButtons();
}

// The screen is 800 x 480; windowed, the platform's status bar takes 56 pixels of its height.
// In portrait the scene is the view turned, so the short side comes first.
QSizeF Lumora::sceneSize() const
{
    const qreal shortSide = fullScreen_ ? 480 : 424;
    return portrait_ ? QSizeF(shortSide, 800) : QSizeF(800, shortSide);
}

void Lumora::setFullScreen(bool fullScreen)
{
    fullScreen_ = fullScreen;
    if (fullScreen) {
        graphicsView_->showFullScreen();
        graphicsView_->setGeometry(0, 0, 800, 480);
    } else {
        graphicsView_->showNormal();
        graphicsView_->setGeometry(0, 0, 800, 424);
    }
    graphicsScene_->setSceneRect(QRectF(QPointF(0, 0), sceneSize()));
    relayout();
}

bool Lumora::isAddressBarShown() const
{
    return upperBar_ && !upperBar_->addressBarHidden();
}

int Lumora::runDialog(QDialog* dialog, const std::function<int()>& exec)
{
    hideZoom();
    hideAddressBar();
    mainButtons_->animatedHide();
    QPointer<WebView> view = activeView();
    if (view)
        view->setActive(true);
    upperBar_->hideAddressBar();

    // Controls off: nothing may bring the chrome back over the dialog.
    disconnect(mainButtons_, &ButtonBar::hideDone, showButton_, &UIButton::visibilityOn);
    disconnect(webMain_, &WebMain::mouseDown, this, &Lumora::hideAllControls);
    const QList<UIButton*> showButtons = { showButton_, verticalShowButton_ };
    for (UIButton* button : showButtons) {
        if (button) {
            button->hide();
            button->setEnabled(false);
        }
    }

    const int result = SceneDialog::exec(graphicsScene_, dialog, exec);

    connect(mainButtons_, &ButtonBar::hideDone, showButton_, &UIButton::visibilityOn,
            Qt::UniqueConnection);
    connect(webMain_, &WebMain::mouseDown, this, &Lumora::hideAllControls, Qt::UniqueConnection);
    for (UIButton* button : showButtons) {
        if (button) {
            button->setVisible(true);
            button->setEnabled(true);
        }
    }
    return result;
}

QSharedPointer<BookmarkStore> Lumora::bookmarkStore()
{
    if (!bookmarkStore_)
        bookmarkStore_ = QSharedPointer<BookmarkStore>::create();
    return bookmarkStore_;
}

BookmarksDialog* Lumora::bookmarksDialog()
{
    if (bookmarksDialogProxy_)
        return static_cast<BookmarksDialog*>(bookmarksDialogProxy_->widget());
    auto* dialog = new BookmarksDialog(bookmarkStore());
    bookmarksDialogProxy_ = SceneDialog::embed(graphicsScene_, dialog, SceneDialog::FillScene, 20);
    bookmarksDialogProxy_->setObjectName(QStringLiteral("bookmarksDialogProxy"));
    connect(this, &Lumora::orientationChanged, dialog, &BookmarksDialog::rotate);
    // Always into the tab that is active when the bookmark is opened.
    connect(dialog, &BookmarksDialog::bookmarkUrl, this, [this](const QUrl& url) {
        if (WebView* view = activeView())
            view->loadUrl(url);
    });
    return dialog;
}

AddBookmarkDialog* Lumora::addBookmarkDialog()
{
    if (addBookmarkDialogProxy_)
        return static_cast<AddBookmarkDialog*>(addBookmarkDialogProxy_->widget());
    BookmarksDialog* bookmarks = bookmarksDialog();
    auto* dialog = new AddBookmarkDialog(bookmarks->treeModel());
    // Above the bookmarks dialog, which opens it to edit a bookmark.
    addBookmarkDialogProxy_
        = SceneDialog::embed(graphicsScene_, dialog, SceneDialog::FillScene, 21);
    addBookmarkDialogProxy_->setObjectName(QStringLiteral("addBookmarkDialogProxy"));
    bookmarks->setEditor(dialog);
    return dialog;
}

void Lumora::bookmarksButtonPushed()
{
    BookmarksDialog* dialog = bookmarksDialog();
    // Created here so that editing a bookmark finds it.
    addBookmarkDialog();
    runDialog(dialog, [this, dialog] { return dialog->exec(portrait_); });
}

void Lumora::addBookmarkAction()
{
    WebView* view = activeView();
    if (!view)
        return;
    QString title = view->title();
    QString address = view->url().toString();
    // The help page is shown from its file here; it is bookmarked under its own address.
    if (address == QLatin1String("about:blank")
        || view->url() == QUrl::fromLocalFile(Paths::helpPageFile())) {
        title = QStringLiteral("Help page");
        address = QStringLiteral("about:blank");
    }
    const QPixmap icon
        = QWebSettings::iconForUrl(WebView::guessUrlFromString(address)).pixmap(16, 16);
    AddBookmarkDialog* dialog = addBookmarkDialog();
    runDialog(dialog, [&] {
        return dialog->exec(title, icon, address, portrait_, false, QStringLiteral("root"));
    });
}

void Lumora::settingsButtonPushed()
{
    if (!settingsDialog_) {
        settingsDialog_ = new SettingsDialog(history_, webMain_, settings_, portrait_);
        settingsDialog_->setObjectName(QStringLiteral("settingsDialog"));
        QGraphicsProxyWidget* proxy
            = SceneDialog::embed(graphicsScene_, settingsDialog_, SceneDialog::FillScene, 20);
        proxy->setObjectName(QStringLiteral("settingsDialogProxy"));
        connect(this, &Lumora::orientationChanged, settingsDialog_, &SettingsDialog::rotate);
        connect(settingsDialog_, &SettingsDialog::clearHistory, this, &Lumora::clearHistory);
        connect(settingsDialog_, &SettingsDialog::clearBookmarks, this, &Lumora::clearBookmarks);
        connect(settingsDialog_, &SettingsDialog::clearCookies, this, &Lumora::clearCookies);
        // Its Security tab and download folder button open dialogs of their own, above it.
        settingsDialog_->setDoor(SettingsDialog::TrustedHostsDoor, [this] {
            TrustedHostsDialog* hosts = trustedHostsDialog();
            return SceneDialog::exec(graphicsScene_, hosts,
                                     [this, hosts] { return hosts->exec(portrait_); })
                == QDialog::Accepted;
        });
        settingsDialog_->setDoor(SettingsDialog::CertificatesDoor, [this] {
            CertificatesDialog* certificates = certificatesDialog();
            return SceneDialog::exec(graphicsScene_, certificates,
                                     [this, certificates] { return certificates->exec(portrait_); })
                == QDialog::Accepted;
        });
        settingsDialog_->setDirectoryDoor([this](const QString& start) {
            SelectDirDialog chooser(start);
            chooser.resize(graphicsScene_->sceneRect().size().toSize());
            if (SceneDialog::exec(graphicsScene_, &chooser) != QDialog::Accepted)
                return QString();
            return chooser.directory().absolutePath();
        });
        // A visit chosen in the history leaves the dialog for the page.
        connect(settingsDialog_, qOverload<QUrl>(&SettingsDialog::historyUrlDoubleClicked), this,
                [this](const QUrl& url) {
                    static_cast<QDialog*>(settingsDialog_)->reject();
                    goToUrl(url);
                });
    }
    SettingsDialog* dialog = settingsDialog_;
    if (runDialog(dialog, [dialog] { return dialog->exec(); }) == QDialog::Accepted) {
        if (CookieJar* jar = cookieJar())
            jar->setCookiesEnabled(dialog->cookiesEnabled());
        orientation_->setSensitivity(dialog->rotationSensitivity());
    }
    // Certificates imported or deleted in its Security tab reach new connections.
    reloadCertificates();
}

TrustedHostsDialog* Lumora::trustedHostsDialog()
{
    if (!trustedHostsDialog_) {
        trustedHostsDialog_ = new TrustedHostsDialog(nullptr, Qt::WindowTitleHint);
        SceneDialog::embed(graphicsScene_, trustedHostsDialog_, SceneDialog::FillScene, 21)
            ->setObjectName(QStringLiteral("trustedHostsDialogProxy"));
        connect(this, &Lumora::orientationChanged, trustedHostsDialog_,
                &TrustedHostsDialog::rotate);
    }
    return trustedHostsDialog_;
}

CertificatesDialog* Lumora::certificatesDialog()
{
    if (!certificatesDialog_) {
        certificatesDialog_ = new CertificatesDialog(Paths::certificatesDirectory());
        SceneDialog::embed(graphicsScene_, certificatesDialog_, SceneDialog::FillScene, 21)
            ->setObjectName(QStringLiteral("certificatesDialogProxy"));
        connect(this, &Lumora::orientationChanged, certificatesDialog_,
                &CertificatesDialog::rotate);
    }
    return certificatesDialog_;
}

void Lumora::clearHistory()
{
    history_->clear();
    upperBar_->clearCompleter();
    for (WebView* view : webMain_->subWindowList())
        view->page()->history()->clear();
    // The back and forward buttons follow the shown tab's now empty list.
    if (WebView* view = activeView())
        setActiveTab(view);
}

void Lumora::clearCookies()
{
    if (CookieJar* jar = cookieJar())
        jar->clear();
}

void Lumora::clearBookmarks()
{
    bookmarksDialog()->clearBookmarks();
}

// Tabs and navigation.

QString Lumora::startPage()
{
    // From the file: a new tab needs no bookmarks dialog.
    return bookmarkStore()->homePage();
}

WebView* Lumora::newPageView()
{
    auto* view = new WebView(graphicsScene_, webMain_, this);
    // Every new tab starts at the default text size of the settings.
    view->setZoomFactor(Settings(settings_).defaultZoomingLevel());
    webMain_->addSubWindow(view);
    // Every tab, shown or not.
    connect(view, &QGraphicsWebView::loadFinished, this,
            [this, view] { offerLoadedAddress(view); });
    const QString start = startPage();
    if (!start.isEmpty() && start != QLatin1String("help"))
        view->loadUrl(WebView::guessUrlFromString(start));
    else
        writeHelpPage(view);
    return view;
}

// The chrome follows whichever tab is shown: the workspace relays that tab's signals and takes
// the navigation requests for it.
void Lumora::wireWorkspace()
{
    connect(forwardButton_, &UIButton::clicked, webMain_, &WebMain::forward);
    connect(backButton_, &UIButton::clicked, webMain_, &WebMain::back);
    connect(webMain_, &WebMain::urlChanged, upperBar_, &UpperBar::ChangesInURL);
    connect(webMain_, &WebMain::mouseDown, this, &Lumora::hideAllControls, Qt::UniqueConnection);
    // Queued: the tap on the tile that asks for the close is still being handled by the tile,
    // which goes with the view.
    connect(webMain_, &WebMain::closeTabSelected, this, &Lumora::closeTabPushed,
            Qt::QueuedConnection);
    connect(upperBar_, &UpperBar::reloadSelected, webMain_, &WebMain::reload);
    connect(upperBar_, &UpperBar::stopSelected, webMain_, &WebMain::stop);
    connect(upperBar_, &UpperBar::textChanged, this, &Lumora::textEdited);
    connect(webMain_, &WebMain::loadFinished, this, &Lumora::activeLoadFinished);
    connect(webMain_, &WebMain::loadStarted, this, &Lumora::loadStarted);
    connect(webMain_, &WebMain::loadStarted, this, &Lumora::showAddressBar);
    connect(webMain_, &WebMain::loadProgress, upperBar_, &UpperBar::loadProgress);
    connect(webMain_, &WebMain::historyCanGoForward, forwardButton_, &UIButton::setEnabled);
    connect(webMain_, &WebMain::historyCanGoBack, backButton_, &UIButton::setEnabled);
    connect(webMain_, &WebMain::pageChanged, this, &Lumora::pageChanged);
}

void Lumora::activeLoadFinished()
{
    if (upperBar_->isEditing()) {
        // The user's typing stopped this load: the chrome and the keyboard stay with the line.
        loadFinished();
        firstLoadSinceShown_ = false;
        return;
    }
    loadFinished();
    hideAllControls();
    upperBar_->showThumbNailPanel();
    checkIfXmlRss();
    if (firstLoadSinceShown_)
        firstLoadSinceShown_ = false;
    else
        hideAddressBar();
}

void Lumora::offerLoadedAddress(WebView* view)
{
    // In the engine's spelling, as the history has it. Nothing is recorded while browsing
    // privately, and nothing is offered then.
    const QString address = view->url().toString(QUrl::FullyEncoded);
    if (!history_->historyContains(address))
        return;
    if (view->loadFailed()) {
        history_->markFailed(address);
        return;
    }
    history_->markLoaded(address);
    for (const QString& word : History::completionWords(address))
        upperBar_->addWordToCompleter(word);
}

void Lumora::textEdited()
{
    // A running load keeps its stop button.
    if (activeView_ && activeView_->buttonState() != WebView::StopState)
        enableGoButton();
}

void Lumora::setActiveTab(WebView* view)
{
    if (!view)
        return;
    WebView* old = activeView_;
    if (old && old != view) {
        old->hide();
        old->setActive(false);
        old->setEnabled(false);
    }
    activeView_ = view;
    view->setEnabled(true);
    view->setFullScreen(graphicsView_ && graphicsView_->isFullScreen());
    view->show();
    webMain_->setActiveSubWindow(view);
    upperBar_->endEditing();
    upperBar_->ChangesInURL(view->url());
    upperBar_->setButtonState(view->buttonState());
    // The load state is the shown tab's: a closed or hidden tab's load must not leave the stop
    // button up over an idle page.
    loading_ = view->isLoadStarted();
    firstLoadSinceShown_ = true;
    if (zoomSlider_)
        zoomSlider_->setZoomValue(qRound(view->zoomFactor() * 100));
}

void Lumora::newTabPushed()
{
    if (webMain_->subWindowList().size() >= 4)
        return;
    WebView* view = newPageView();
    upperBar_->addTab(view);
    setActiveTab(view);
}

void Lumora::closeTabPushed()
{
    if (webMain_->subWindowList().size() <= 1 || !activeView_)
        return;
    WebView* closing = activeView_;
    activeView_ = nullptr;
    upperBar_->removeTab(closing);
    setActiveTab(webMain_->removeSubWindow(closing));
    relayout();
    upperBar_->update();
}

void Lumora::goButtonPushed()
{
    if (!activeView_)
        return;
    const QString typed = upperBar_->text();
    const QString text = typed.trimmed();
    if (text == QLatin1String("help") || text.isEmpty())
        activeView_->loadHelp();
    else
        activeView_->loadUrl(WebView::guessUrlFromString(typed));
}

void Lumora::goToHomePage()
{
    if (!activeView_)
        return;
    const QString start = startPage();
    if (start.isEmpty()) {
        QFile blank(QStringLiteral(":/data/htmls/empty.html"));
        if (blank.open(QIODevice::ReadOnly))
            activeView_->setHtml(QString::fromUtf8(blank.readAll()));
        else
            qCDebug(lcApp) << "Lumora::goToHomePage: cannot open the blank page";
    } else if (start == QLatin1String("help")) {
        activeView_->loadUrl(QUrl(QStringLiteral("help")));
    } else {
        activeView_->loadUrl(WebView::guessUrlFromString(start));
    }
}

void Lumora::goToUrl(const QUrl& url)
{
    if (activeView_)
        activeView_->loadUrl(url);
}

void Lumora::loadStarted()
{
    loading_ = true;
    upperBar_->showStopButton();
}

void Lumora::loadFinished()
{
    if (upperBar_->isEditing()) {
        enableGoButton();
    } else if (!upperBar_->addressBarHidden()) {
        upperBar_->showReloadButton();
        upperBar_->hideAddressBar();
    }
    upperBar_->loadProgress(-1);
    loading_ = false;
}

void Lumora::showStopOrReloadButton()
{
    if (loading_)
        upperBar_->showStopButton();
    else if (activeView_ && upperBar_->text() == activeView_->url().toString())
        upperBar_->showReloadButton();
    else
        upperBar_->showGoButton();
    upperBar_->setFocus();
}

void Lumora::enableGoButton()
{
    if (!activeView_)
        return;
    if (activeView_->url().toString() == upperBar_->text()) {
        upperBar_->showReloadButton();
        activeView_->setButtonState(WebView::ReloadState);
    } else {
        upperBar_->showGoButton();
        activeView_->setButtonState(WebView::GoState);
    }
}

void Lumora::showAddressBar()
{
    if (!activeView_)
        return;
    activeView_->hideContextMenu();
    if (isShowButtonShown() && activeView_->isLoadStarted())
        upperBar_->hideThumbnailPanel();
    if (upperBar_->addressBarHidden()) {
        upperBar_->showAddressBar();
        showStopOrReloadButton();
    }
}

void Lumora::hideAddressBar()
{
    if (!activeView_)
        return;
    if (!activeView_->isLoadStarted()) {
        if (!upperBar_->addressBarHidden())
            upperBar_->hideAddressBar();
    } else {
        upperBar_->hideThumbnailPanel();
    }
}

void Lumora::hideAllControls()
{
    hideZoom();
    hideAddressBar();
    mainButtons_->animatedHide();
    if (activeView_) {
        activeView_->setActive(true);
        activeView_->setFocus(Qt::OtherFocusReason);
    }
}

void Lumora::hideZoom()
{
    if (zoomSlider_)
        zoomSlider_->animationHide();
    if (verticalShowButton_)
        verticalShowButton_->visibilityOn();
}

void Lumora::zoomToggle()
{
    if (!zoomSlider_)
        return;
    if (zoomSlider_->isVisible()) {
        hideZoom();
    } else {
        zoomSlider_->setSliderVisible(true);
        if (verticalShowButton_)
            verticalShowButton_->visibilityOff();
    }
}

void Lumora::checkIfXmlRss()
{
    if (!activeView_)
        return;
    if (FeedParser::isFeed(activeView_->page()->mainFrame()->toHtml()))
        feedDetected(activeView_, activeView_->url());
}

void Lumora::feedDetected(WebView* view, const QUrl& address)
{
    qCDebug(lcApp).noquote() << "Lumora::checkIfXmlRss: RSS document at" << address.toString();
    // After the load has been handled: the dialog runs a loop of its own, and the tab steps back.
    QPointer<WebView> found = view;
    QMetaObject::invokeMethod(
        this,
        [this, found, address] {
            if (found && found == activeView_ && found->url() == address)
                rssButtonPushed(false);
        },
        Qt::QueuedConnection);
}

RssNewDialog* Lumora::rssDialog() const
{
    return rssDialogProxy_ ? static_cast<RssNewDialog*>(rssDialogProxy_->widget()) : nullptr;
}

RssNewDialog* Lumora::createRssDialog(const QUrl& address, bool articles)
{
    auto* dialog = new RssNewDialog(address, rssReader_, articles);
    rssDialogProxy_ = SceneDialog::embed(graphicsScene_, dialog, SceneDialog::FillScene, 20);
    rssDialogProxy_->setObjectName(QStringLiteral("rssDialogProxy"));
    connect(this, &Lumora::orientationChanged, dialog, &RssNewDialog::rotate);
    // One connection, into the tab that is active while the dialog runs.
    connect(dialog, &RssNewDialog::rssUrl, this, [this](const QUrl& url) {
        if (WebView* view = activeView())
            view->loadUrl(url);
    });
    return dialog;
}

void Lumora::rssButtonPushed(bool articles)
{
    QPointer<WebView> view = activeView();
    const QUrl address = view ? view->url() : QUrl();
    RssNewDialog* dialog = rssDialog();
    if (!dialog)
        dialog = createRssDialog(address, articles);
    else if (!articles)
        dialog->subscribe(address);
    rssReader_->fetch();
    // Away from the raw document, to the page that led to it.
    if (!articles && view)
        view->back();
    // Already up (a feed found while it runs): it shows the new feed as it is.
    if (rssDialogRunning_)
        return;
    rssDialogRunning_ = true;
    runDialog(dialog, [this, dialog] { return dialog->exec(portrait_); });
    rssDialogRunning_ = false;
}

// Zoom, in percent of the page's natural size.

void Lumora::createZoomSlider()
{
    zoomSlider_ = new ZoomSlider();
    zoomSlider_->setObjectName(QStringLiteral("verticalZoomSlider_"));
    connect(zoomSlider_, &ZoomSlider::zoomValueChanged, this, &Lumora::setZoomLevel);
    connect(zoomSlider_, &ZoomSlider::sliderMovingValue, this, &Lumora::zoomingTo);
    QGraphicsProxyWidget* proxy = graphicsScene_->addWidget(zoomSlider_);
    proxy->setZValue(10);
    placeZoomSlider();
    zoomSlider_->setZoomValue(100);
    zoomSlider_->hide();
}

// At the right edge, vertically centred, two thirds of the scene high. Placed by the scene, not
// by the screen, so a larger desktop does not push it out of sight.
void Lumora::placeZoomSlider()
{
    if (!zoomSlider_)
        return;
    const QRectF rect = graphicsScene_->sceneRect();
    const int height = int(rect.height() / 1.5);
    zoomSlider_->setMinimumHeight(height);
    zoomSlider_->setMaximumHeight(height);
    zoomSlider_->setGeometry(int(rect.width()) - 60 - 10, int(rect.height() / 2 - height / 2), 60,
                             height);
}

void Lumora::createVerticalShowButton()
{
    verticalShowButton_ = new UIButton(QStringLiteral(":/buttons/data/png/showvbutton.png"),
                                       QString(), QString(), this);
    verticalShowButton_->setObjectName(QStringLiteral("verticalShowButton_"));
    verticalShowButton_->setZValue(10);
    placeShowButtons();
    graphicsScene_->addItem(verticalShowButton_);
    connect(verticalShowButton_, &UIButton::clicked, zoomSlider_, &ZoomSlider::animationShow);
    connect(verticalShowButton_, &UIButton::clicked, this, [this] {
        if (activeView_)
            activeView_->hideContextMenu();
    });
    connect(verticalShowButton_, &UIButton::clicked, verticalShowButton_, &UIButton::visibilityOff);
}

void Lumora::setZoomLevel(int value)
{
    if (!activeView_)
        return;
    activeView_->setZoomFactor(value / 100.0);
    activeView_->setScale(1.0);
}

void Lumora::zoomingTo(int value)
{
    if (!activeView_ || activeView_->zoomFactor() <= 0)
        return;
    activeView_->setScale((value / 100.0) / activeView_->zoomFactor());
}

void Lumora::pageChanged()
{
    if (activeView_ && zoomSlider_)
        zoomSlider_->setZoomValue(qRound(activeView_->zoomFactor() * 100));
}

bool Lumora::event(QEvent* event)
{
    if (event->type() == ZoomLevelChangedEvent::EventType)
        setZoomLevel(static_cast<ZoomLevelChangedEvent*>(event)->value());
    else if (event->type() == MovingZoomSliderEvent::EventType)
        zoomingTo(static_cast<MovingZoomSliderEvent*>(event)->value());
    return QGraphicsWidget::event(event);
}
