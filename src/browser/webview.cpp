/*
 * Shows one tab's page as a graphics item. It loads the addresses the user types and hands
 * downloads, settings, help and tab switching to its ViewHost. It asks its workspace, through
 * ChangeScrollPosition, to pan it for anchors and keys. A finger press is copied and held until
 * the event loop turns once, so that a pan can claim it before WebKit sees it; each later move,
 * release or double click delivers it first. A double click swaps the tab's own WebPage, kept in
 * savedPage_, for blockPage_, which shows one block enlarged; restoreOwnPage swaps back before any
 * new load and on destruction.
 */
#include "browser/webview.h"

#include "addressbar/typedtext.h"
#include "app/helppage.h"
#include "browser/browserlog.h"
#include "browser/thumbnail.h"
#include "browser/webpage.h"
#include "security/trustedhostsmanager.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebHitTestResult>

// Defined here; webpage.cpp logs through the same category.
Q_LOGGING_CATEGORY(lcBrowser, "lumora.browser")

// A press this soon after a release is taken for a bounce of the finger, not a new tap.
static const int minimumReleaseToPressMs = 250;
// Each block zoom multiplies the tab page's zoom by this step, but never above blockZoomMaximum.
static const qreal blockZoomStep = 1.5;
static const qreal blockZoomMaximum = 2.0;
// What stays on screen from the previous one when the keys scroll by a screen.
static const int keyScrollLine = 40;

// The format is named, so resource files load as PNG whatever their suffix.
static QIcon pngIcon(const char* path)
{
    return QIcon(QPixmap(QString::fromLatin1(path), "PNG"));
}

// The frame shows no scroll bars. arrowMove and pageMove ask the workspace to pan the view
// instead.
static void turnOffScrollBars(QWebPage* page)
{
    page->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    page->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
}

WebView::WebView(QGraphicsScene* scene, QGraphicsItem* parent, ViewHost* host)
    : QGraphicsWebView(parent), scene_(scene), host_(host)
{
    // Without a host the page gets no manager, and WebPage then keeps the engine's own. The page
    // is the view's child, which lets WebPage::dialogScene find this view's scene.
    setPage(new WebPage(this, host ? host->accessManager() : nullptr));

    connect(this, &QGraphicsWebView::urlChanged, this, &WebView::emitHistoryStatus);
    connect(this, &QGraphicsWebView::loadFinished, this, &WebView::pageLoadFinished);
    connect(this, &QGraphicsWebView::loadStarted, this, &WebView::pageLoadStarted);
    connect(this, &QGraphicsWebView::loadStarted, this, &WebView::setStopButton);
    connect(this, &QGraphicsObject::visibleChanged, this, &WebView::onVisibleChanged);

    createActions();

    setFlag(QGraphicsItem::ItemAcceptsInputMethod, false);
    turnOffScrollBars(page());
    // With DelegateAllLinks every clicked link comes here instead of being followed by the engine.
    // checkLinkClicked can then leave block zoom first and scroll to the link's anchor.
    connect(this, &QGraphicsWebView::linkClicked, this, &WebView::checkLinkClicked);
    page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // What the engine cannot show (and attachments) is saved, never dropped.
    page()->setForwardUnsupportedContent(true);
    connect(page(), &QWebPage::unsupportedContent, this, [this](QNetworkReply* reply) {
        // Without a host nobody can save the reply, so it is aborted and freed later rather than
        // left open.
        if (host_) {
            host_->download(reply);
        } else {
            reply->abort();
            reply->deleteLater();
        }
    });
    connect(page(), &QWebPage::downloadRequested, this, [this](const QNetworkRequest& request) {
        if (host_)
            host_->download(request);
    });

    // The tile joins the scene in the thumbnail panel; the view deletes it.
    thumbnail_ = new ThumbNail(nullptr);
    thumbnail_->setActive(true);
    connect(thumbnail_, &UIButton::clicked, this, &WebView::thumbNailClicked);

    setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhPreferLowercase | Qt::ImhNoPredictiveText);

    // A zero interval still waits for the event loop. A move, release or pressTurnedIntoPan that
    // arrives in the same batch is handled before the timer fires.
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(0);
    connect(&pressTimer_, &QTimer::timeout, this, &WebView::deliverPendingPress);
}

WebView::~WebView()
{
    // The view emits nothing while it is being torn down.
    blockSignals(true);
    if (thumbnail_) {
        // The tile was made without a parent, so the view deletes it itself. It is disconnected
        // first so nothing it sends reaches this half-destroyed view.
        thumbnail_->disconnect(this);
        thumbnail_->setParentItem(nullptr);
        delete thumbnail_.data();
    }
    hideContextMenu();
    delete contextMenuProxy_.data();
    // The base class must end with a page that is still alive: give it back its own page.
    restoreOwnPage();
    // blockPage_ has no parent, so putting the own page back leaves it alive, and it is deleted
    // here.
    delete blockPage_;
}

void WebView::createActions()
{
    settingsAction_ = new QAction(pngIcon(":/buttons/data/png/icon_settings_settings.png"),
                                  tr("Settings"), this);
    connect(settingsAction_, &QAction::triggered, this, [this] {
        if (host_)
            host_->showSettings();
    });

    textModeAction_ = new QAction(pngIcon(":/buttons/data/png/icon_settings_textmode.png"),
                                  tr("Text selection mode"), this);
    connect(textModeAction_, &QAction::triggered, this, &WebView::selectModeToggle);

    exitAction_ = new QAction(pngIcon(":/buttons/data/png/icon_settings_exit.png"),
                              tr("Exit application"), this);
    connect(exitAction_, &QAction::triggered, this, &WebView::closeApplication);

    helpAction_
        = new QAction(pngIcon(":/buttons/data/png/icon_settings_help.png"), tr("Help"), this);
    connect(helpAction_, &QAction::triggered, this, &WebView::loadHelp);

    fullScreenAction_ = new QAction(tr("Full screen"), this);
    fullScreenAction_->setCheckable(true);
    // Starts checked: the view assumes full screen until setFullScreen or toggleFullScreen says
    // otherwise.
    fullScreenAction_->setChecked(true);
    connect(fullScreenAction_, &QAction::triggered, this, &WebView::toggleFullScreen);

    privateBrowsingAction_ = new QAction(tr("Private browsing"), this);
    privateBrowsingAction_->setCheckable(true);
    privateBrowsingAction_->setChecked(
        QWebSettings::globalSettings()->testAttribute(QWebSettings::PrivateBrowsingEnabled));
    // A user toggle goes out as privateBrowsingState, and the lambda below forwards the same
    // signal to the host.
    connect(privateBrowsingAction_, &QAction::toggled, this, &WebView::privateBrowsingState);
    connect(this, &WebView::privateBrowsingState, this, [this](bool state) {
        if (host_)
            host_->setPrivateBrowsing(state);
    });
}

void WebView::showPrivateBrowsing(bool state)
{
    // Setting the check from outside must not emit toggled, or the host would be told its own
    // state back.
    const QSignalBlocker blocker(privateBrowsingAction_);
    privateBrowsingAction_->setChecked(state);
}

QWebPage* WebView::ownPage() const
{
    // While a block is shown, page() is blockPage_ and savedPage_ holds the tab's page.
    return savedPage_ ? savedPage_ : page();
}

bool WebView::loadFailed() const
{
    // Asks the tab's own page, so a shown block does not hide a failed load. A page that is not a
    // WebPage counts as not failed.
    auto* own = qobject_cast<WebPage*>(ownPage());
    return own && own->loadFailed();
}

QUrl WebView::guessUrlFromString(const QString& text)
{
    const QString trimmed = TypedText::withoutLoneSurrogates(text).trimmed();
    if (HelpPage::isHelpAddress(trimmed))
        return HelpPage::address();

    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z]+\\:.*$"));
    if (scheme.match(trimmed).hasMatch()) {
        const QUrl url(trimmed, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }

    if (!trimmed.isEmpty()) {
        // The file URL uses the absolute path, so a relative path still names the same file later.
        const QFileInfo file(trimmed);
        if (file.exists())
            return QUrl::fromLocalFile(file.absoluteFilePath());
    }

    if (trimmed.contains(QLatin1Char('.'))) {
        // Only the first label chooses the scheme. "ftp.host.net" goes to ftp, and anything else
        // goes to http.
        const QString first = trimmed.section(QLatin1Char('.'), 0, 0).toLower();
        const QString prefix
            = first == QLatin1String("ftp") ? QStringLiteral("ftp") : QStringLiteral("http");
        const QUrl url(prefix + QLatin1String("://") + trimmed, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }
    return QUrl();
}

void WebView::restoreOwnPage()
{
    // The tab page goes back into the view and becomes its child again, so the view owns it once
    // more.
    if (savedPage_) {
        QWebPage* own = savedPage_;
        savedPage_ = nullptr;
        setPage(own);
        own->setParent(this);
    }
    // The flags are cleared even when no block was shown, so a later double click starts from the
    // plain page.
    blockZoomShown_ = false;
    outlineOn_ = false;
}

void WebView::setHtml(const QString& html)
{
    // Without this the HTML would replace the block page's content instead of the tab's.
    restoreOwnPage();
    QGraphicsWebView::setHtml(html, QUrl());
}

void WebView::setFullScreen(bool fullScreen)
{
    fullScreen_ = fullScreen;
    fullScreenAction_->setChecked(fullScreen);
}

void WebView::loadUrl(QUrl url)
{
    restoreOwnPage();
    const QString text = url.toString().trimmed();
    if (!text.isEmpty() && !HelpPage::isHelpAddress(text)) {
        const QUrl address = guessUrlFromString(text);
        // The user asks for it: a certificate he refused earlier is asked about again.
        TrustedHostsManager::userOpened(address);
        load(address);
    } else if (host_) {
        // Writing the help file each time keeps it present even if the data directory was cleared.
        host_->showHelp(this);
    } else {
        load(HelpPage::fileUrl());
    }
    // Focus goes to the view so the keys below reach it after a load.
    setFocus();
}

void WebView::loadHelp()
{
    loadUrl(HelpPage::address());
}

void WebView::reload()
{
    // Recorded as the user's own request, so a certificate he refused earlier is asked about
    // again.
    TrustedHostsManager::userOpened(url());
    QGraphicsWebView::reload();
}

void WebView::clearHistory()
{
    // The tab page's history is cleared even while a block page is installed.
    ownPage()->history()->clear();
    emitHistoryStatus();
}

void WebView::emitHistoryStatus()
{
    emit historyCanGoForward(history()->canGoForward());
    emit historyCanGoBack(history()->canGoBack());
}

void WebView::pageLoadStarted()
{
    loadStarted_ = true;
}

void WebView::setStopButton()
{
    // A new load clears the block-zoom flag and turns the button into Stop. pageLoadFinished turns
    // it back to Reload.
    blockZoomShown_ = false;
    buttonState_ = StopState;
}

void WebView::pageLoadFinished()
{
    loadStarted_ = false;
    // The title is cut to 50 characters.
    setWindowTitle(page()->currentFrame()->title().left(50));
    refreshThumbnail();
    buttonState_ = ReloadState;
    const QUrl current = url();
    // After a load the anchor's element exists in the new document, so the fragment is scrolled to
    // here.
    if (current.toString().contains(QLatin1Char('#')))
        scrollToAnchor(current.fragment(QUrl::FullyDecoded));
}

void WebView::checkLinkClicked(QUrl url)
{
    restoreOwnPage();
    QGraphicsWebView::load(url);
    // This scroll runs before the new load finishes, on the document now shown, so it serves links
    // within the same page. pageLoadFinished repeats it after the load.
    if (url.toString().contains(QLatin1Char('#')))
        scrollToAnchor(url.fragment(QUrl::FullyDecoded));
}

void WebView::scrollToAnchor(const QString& name)
{
    QString quoted = name;
    // Backslashes are escaped before quotes; the other order would double the backslash added for
    // each quote. For example, a"b becomes a\"b inside the selector string.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    QWebFrame* frame = page()->mainFrame();
    QWebElement anchor
        = frame->findFirstElement(QLatin1String("a[name=\"") + quoted + QLatin1String("\"]"));
    if (anchor.isNull())
        anchor = frame->findFirstElement(QLatin1String("[id=\"") + quoted + QLatin1String("\"]"));
    // Only the vertical position is used, and x is 0. If neither selector matches, the null
    // element's geometry gives top 0, so the document's top is asked for.
    emit ChangeScrollPosition(QPoint(0, anchor.geometry().top()));
}

void WebView::thumbNailClicked()
{
    if (!host_ || !host_->activeView()) {
        qCDebug(lcBrowser) << "WebView::thumbNailClicked: no active view";
        return;
    }
    // A tap on the shown tab's own tile asks to close it. A tap on any other tile switches to that
    // tab.
    if (host_->activeView() == this) {
        emit closeTabSelected();
        return;
    }
    host_->activateTab(this);
}

void WebView::toggleFullScreen()
{
    // This view flips its own flag and tells the host. setFullScreen only records a state the host
    // already set.
    fullScreen_ = !fullScreen_;
    if (fullScreen_)
        qCDebug(lcBrowser) << "Changing to full screen";
    else
        qCDebug(lcBrowser) << "Leaving full screen";
    if (host_)
        host_->setFullScreen(fullScreen_);
    fullScreenAction_->setChecked(fullScreen_);
}

void WebView::onVisibleChanged()
{
    // The picture is redrawn on every change of visibility. The tile is active only while this tab
    // is shown.
    refreshThumbnail();
    if (thumbnail_)
        thumbnail_->setActive(isVisible());
}

void WebView::refreshThumbnail()
{
    if (thumbnail_)
        thumbnail_->setPixmap(ThumbNail::pagePicture(page()->mainFrame(), int(size().width())));
}

void WebView::closeApplication()
{
    qCDebug(lcBrowser) << "close application";
    QApplication::closeAllWindows();
}

void WebView::selectModeToggle()
{
    selectMode_ = !selectMode_;
    // The action's text and icon name the mode that the next toggle switches to.
    if (selectMode_) {
        textModeAction_->setText(tr("Panning mode"));
        textModeAction_->setIcon(pngIcon(":/buttons/data/png/icon_settings_hand.png"));
    } else {
        textModeAction_->setText(tr("Text selection mode"));
        textModeAction_->setIcon(pngIcon(":/buttons/data/png/icon_settings_textmode.png"));
    }
    setFocus();
}

QWebElement WebView::blockAt(const QPointF& pos) const
{
    // The hit is tested in frame coordinates. If the hit has no tag, the enclosing block element
    // is used.
    const QWebHitTestResult hit = page()->mainFrame()->hitTestContent(pos.toPoint());
    QWebElement element = hit.element();
    if (element.tagName().isEmpty())
        element = hit.enclosingBlockElement();
    static const QStringList blocks
        = { QStringLiteral("TABLE"), QStringLiteral("DIV"), QStringLiteral("FRAME"),
            QStringLiteral("BODY"), QStringLiteral("HTML") };
    // Walks up to the nearest TABLE, DIV, FRAME, BODY or HTML. BODY and HTML mean there is no
    // block, and running off the top gives a null element. For example, a link in a DIV gives the
    // DIV, and text placed directly in BODY gives nothing.
    while (!element.isNull() && !blocks.contains(element.tagName().toUpper()))
        element = element.parent();
    const QString tag = element.tagName().toUpper();
    if (tag == QLatin1String("BODY") || tag == QLatin1String("HTML"))
        return QWebElement();
    return element;
}

void WebView::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // This is rejected before anything else, so a bounce neither hides the menu nor reaches the
    // handle or the page.
    if (lastRelease_.isValid() && lastRelease_.elapsed() < minimumReleaseToPressMs) {
        qCDebug(lcBrowser) << "click rejected by webview as being too fast after release";
        return;
    }
    hideContextMenu();

    if (host_ && host_->isInShowButtonZone(event->scenePos())) {
        // The press meant the handle: it shows the controls, and must not go on to the page as a
        // press that hides them again.
        host_->clickShowButton();
        event->accept();
        return;
    }

    // The handler's event is not kept after it returns, so a full copy is made for
    // deliverPendingPress. Only the left, right and middle buttons' down positions are copied.
    pendingPress_ = std::make_unique<QGraphicsSceneMouseEvent>(QEvent::GraphicsSceneMousePress);
    QGraphicsSceneMouseEvent* press = pendingPress_.get();
    press->setWidget(event->widget());
    press->setPos(event->pos());
    press->setScenePos(event->scenePos());
    press->setScreenPos(event->screenPos());
    press->setLastPos(event->lastPos());
    press->setLastScenePos(event->lastScenePos());
    press->setLastScreenPos(event->lastScreenPos());
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
        press->setButtonDownPos(button, event->buttonDownPos(button));
        press->setButtonDownScenePos(button, event->buttonDownScenePos(button));
        press->setButtonDownScreenPos(button, event->buttonDownScreenPos(button));
    }
    press->setButtons(event->buttons());
    press->setButton(event->button());
    press->setModifiers(event->modifiers());
    press->setSource(event->source());
    press->setFlags(event->flags());
    // Each new press starts unpanned. Only pressTurnedIntoPan sets the flag before delivery.
    pendingPressPanned_ = false;
    // The view holds the finger from now on, whatever the page says later.
    event->accept();
    if (selectMode_)
        deliverPendingPress(); // a selection starts at the press, before the moves
    else
        pressTimer_.start();
}

// Once this is set, the held press never reaches the page and no block is outlined.
void WebView::pressTurnedIntoPan()
{
    pendingPressPanned_ = true;
}

void WebView::deliverPendingPress()
{
    // Called from the timer and ahead of every move, release and double click. Moving the copy out
    // means the page gets each press at most once.
    pressTimer_.stop();
    if (!pendingPress_)
        return;
    const std::unique_ptr<QGraphicsSceneMouseEvent> press = std::move(pendingPress_);
    // Outlines are drawn only on the tab's own page, never on a shown block.
    if (!savedPage_) {
        outlinedElement_ = pendingPressPanned_ ? QWebElement() : blockAt(press->pos());
        outlineOn_ = !outlinedElement_.isNull();
    }
    // Receivers of mouseDown may delete the view. The press is then dropped instead of being
    // delivered to freed memory.
    const QPointer<WebView> self(this);
    emit mouseDown();
    if (self && !pendingPressPanned_)
        QGraphicsWebView::mousePressEvent(press.get());
}

void WebView::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // A quick tap's press is delivered before its release, so the page sees them in order.
    deliverPendingPress();
    update();
    // Starts the bounce window that mousePressEvent checks.
    lastRelease_.start();
    if (selectMode_)
        qCDebug(lcBrowser) << "SELECT MODE ON";
    emit mouseReleased();
    QGraphicsWebView::mouseReleaseEvent(event);
}

void WebView::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    deliverPendingPress();
    // While panning, WebKit must not start a selection or a drag of its own.
    if ((event->buttons() & Qt::LeftButton) && !selectMode_) {
        update();
        return;
    }
    QGraphicsWebView::mouseMoveEvent(event);
}

void WebView::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    deliverPendingPress();
    // A double click while a block is shown returns to the tab page instead of zooming further.
    if (blockZoomShown_) {
        restoreOwnPage();
        emit pageChanged();
        return;
    }

    const QWebElement block = blockAt(event->pos());
    if (block.isNull())
        return;

    // This is the tab page's zoom times 1.5, capped. 1.0 gives 1.5; 1.5 gives 2.0, since 2.25 is
    // capped. The tab page's own zoom is left unchanged.
    const qreal zoom = qMin(zoomFactor() * blockZoomStep, blockZoomMaximum);
    const QString html = blockDocument(block);
    if (!blockPage_) {
        // Shows one block enlarged; made on the first zoom only. Its links are followed on the
        // tab's own page, so the tab keeps its history, user agent and password manager.
        auto* blockPage = new WebPage(nullptr, page()->networkAccessManager());
        // The block page has no view as parent, so WebPage::dialogScene falls back to this scene
        // for its script dialogs.
        blockPage->setDialogScene(scene_);
        blockPage_ = blockPage;
        turnOffScrollBars(blockPage_);
        blockPage_->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    }
    blockPage_->mainFrame()->setZoomFactor(zoom);
    // If savedPage_ already holds the tab page, it is kept, so the tab's page is never replaced by
    // the block page here.
    if (!savedPage_) {
        // Detached first: the view deletes a page it owns when another one is installed.
        savedPage_ = page();
        savedPage_->setParent(nullptr);
    }
    // The page's own address as base, so relative links and images of the block still work.
    blockPage_->mainFrame()->setHtml(html, savedPage_->mainFrame()->baseUrl());
    // The HTML was set on the block page before it was installed.
    setPage(blockPage_);
    blockZoomShown_ = true;
    outlineOn_ = false;
    emit pageChanged();
}

// An attribute as it goes into a start tag, or nothing when the element has none.
static QString attributeText(const QWebElement& element, const char* name)
{
    // The value is escaped. For example, an id of a&b gives ` id="a&amp;b"`.
    const QString attribute = QString::fromLatin1(name);
    if (!element.hasAttribute(attribute))
        return QString();
    return QLatin1Char(' ') + attribute + QLatin1String("=\"")
        + element.attribute(attribute).toHtmlEscaped() + QLatin1Char('"');
}

QString WebView::blockDocument(const QWebElement& block)
{
    // The page's own style sheets, linked and inline, so the block keeps its look.
    QString head;
    // Styles are kept from style elements and from links whose rel mentions stylesheet, including
    // "alternate stylesheet".
    const QWebElementCollection sheets = block.document().findAll(QStringLiteral("link, style"));
    for (const QWebElement& sheet : sheets) {
        if (sheet.tagName().compare(QLatin1String("style"), Qt::CaseInsensitive) == 0
            || sheet.attribute(QStringLiteral("rel"))
                   .toLower()
                   .contains(QLatin1String("stylesheet")))
            head += sheet.toOuterXml();
    }
    // Laid out at the screen's width, whatever widths the page gave its columns.
    head += QLatin1String("<style>html, body { width: auto !important; min-width: 0 !important; "
                          "max-width: none !important; margin: 0 !important; } "
                          "body > * { max-width: 100% !important; box-sizing: border-box; } "
                          "img { max-width: 100%; height: auto; }</style>");

    // The block inside bare copies of its ancestors (name, id and class only), so rules that
    // select it through them still apply.
    QString open;
    QString close;
    QString htmlAttributes;
    QString bodyAttributes;
    // Each ancestor is prepended to open and appended to close, so nesting is kept. For a block
    // inside <section class="s"><article>, open becomes <section class="s"><article> and close
    // becomes </article></section>. The attributes of html and body go onto the generated tags
    // instead.
    for (QWebElement up = block.parent(); !up.isNull(); up = up.parent()) {
        const QString tag = up.tagName().toLower();
        const QString attributes = attributeText(up, "id") + attributeText(up, "class");
        if (tag == QLatin1String("html")) {
            htmlAttributes = attributes;
        } else if (tag == QLatin1String("body")) {
            bodyAttributes = attributes;
        } else if (!tag.isEmpty()) {
            open.prepend(QLatin1Char('<') + tag + attributes + QLatin1Char('>'));
            close += QLatin1String("</") + tag + QLatin1Char('>');
        }
    }
    return QLatin1String("<html") + htmlAttributes + QLatin1String("><head>") + head
        + QLatin1String("</head><body") + bodyAttributes + QLatin1Char('>') + open
        + block.toOuterXml() + close + QLatin1String("</body></html>");
}

void WebView::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QGraphicsWebView::paint(painter, option, widget);
    if (!outlineOn_)
        return;
    // Element geometry is in document coordinates. The frame's scroll offset is subtracted to
    // place the box in view coordinates.
    const QRect box
        = outlinedElement_.geometry().translated(-page()->mainFrame()->scrollPosition());
    // The painter's state is saved and restored, so this pen and brush do not leak into later
    // painting.
    painter->save();
    painter->setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    painter->setPen(QPen(QColor(0, 0, 0, 255)));
    painter->drawRect(box);
    painter->restore();
}

void WebView::keyPressEvent(QKeyEvent* event)
{
    const bool addressBarShown = host_ && host_->isAddressBarShown();
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down
        || event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    // In a text field the arrows move the caret.
    if (arrow && hasEditableFocus()) {
        QGraphicsWebView::keyPressEvent(event);
        return;
    }
    // The keys handled here are accepted at the end and go no further. Any other key goes to
    // WebKit.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // While the address bar is up the arrows belong to its completion list.
        if (!addressBarShown)
            arrowMove(event->key() == Qt::Key_Up ? 1 : 2);
        break;
    case Qt::Key_Left:
        arrowMove(3);
        break;
    case Qt::Key_Right:
        arrowMove(4);
        break;
    case Qt::Key_Space:
        // In a text field a space is typed.
        if (hasEditableFocus()) {
            QGraphicsWebView::keyPressEvent(event);
            return;
        }
        // Space moves a page down, and Shift+Space moves a page up.
        pageMove(!(event->modifiers() & Qt::ShiftModifier));
        break;
    case Qt::Key_S:
        if (!(event->modifiers() & Qt::ControlModifier)) {
            QGraphicsWebView::keyPressEvent(event);
            return;
        }
        if (host_)
            host_->showSettings();
        break;
    default:
        QGraphicsWebView::keyPressEvent(event);
        return;
    }
    update();
    event->accept();
}

bool WebView::hasEditableFocus() const
{
    QWebFrame* frame = page()->currentFrame();
    if (!frame)
        return false;
    // Only the current frame's focus is checked, so a field inside another frame is not seen here.
    const QWebElement focused = frame->findFirstElement(QStringLiteral(":focus"));
    if (focused.isNull())
        return false;
    const QString tag = focused.tagName().toUpper();
    if (tag == QLatin1String("INPUT") || tag == QLatin1String("TEXTAREA")
        || tag == QLatin1String("SELECT"))
        return true;
    // A contenteditable attribute with any value other than "false", even an empty one, counts as
    // editable.
    return focused.hasAttribute(QStringLiteral("contenteditable"))
        && focused.attribute(QStringLiteral("contenteditable")).toLower() != QLatin1String("false");
}

// The part of the document on screen: the workspace the view is panned in.
QSize WebView::screenSize() const
{
    // The workspace size is used when there is one; otherwise the scene rect; otherwise 800 by
    // 480.
    if (const QGraphicsWidget* workspace = parentWidget())
        return workspace->size().toSize();
    return scene() ? scene()->sceneRect().size().toSize() : QSize(800, 480);
}

void WebView::arrowMove(int direction)
{
    // A tenth of the document, but never more than a screen less a line, so the reader keeps
    // the line they were on. The view is as large as its document and the workspace pans it, so
    // the scroll is asked of the workspace, from the document point now at its top-left corner.
    const QSize contents = page()->currentFrame()->contentsSize();
    const QSize screen = screenSize();
    // For example, with a 480-high screen: a 3000-high document moves 300 per press (a tenth),
    // while a 6000-high document moves 440 (the screen less 40). The step never goes below 0.
    const int down = qMax(0, qMin(contents.height() / 10, screen.height() - keyScrollLine));
    const int across = qMax(0, qMin(contents.width() / 10, screen.width() - keyScrollLine));
    QPoint step;
    switch (direction) {
    case 1:
        step = QPoint(0, -down);
        break;
    case 2:
        step = QPoint(0, down);
        break;
    case 3:
        step = QPoint(-across, 0);
        break;
    case 4:
        step = QPoint(across, 0);
        break;
    default:
        return;
    }
    // The workspace moves the view by the negative of the document offset, so -pos() is the
    // document point at its top-left corner. The step is added to that point.
    emit ChangeScrollPosition(-pos().toPoint() + step);
}

void WebView::pageMove(bool down)
{
    // A 480-high screen gives 440 per press, so 40 pixels of the last screen stay in sight.
    const int step = qMax(0, screenSize().height() - keyScrollLine);
    emit ChangeScrollPosition(-pos().toPoint() + QPoint(0, down ? step : -step));
}

void WebView::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // The scene given at construction is preferred over the one the item is in.
    QGraphicsScene* scene = scene_ ? scene_ : this->scene();
    if (!scene)
        return;
    hideContextMenu();

    auto* menu = new QMenu();
    QFont font = menu->font();
    font.setPointSize(18);
    menu->setFont(font);
    // Only the edit actions that apply now are offered, taken from the page so they act on its
    // selection.
    for (QWebPage::WebAction action : { QWebPage::Cut, QWebPage::Copy, QWebPage::Paste }) {
        QAction* pageAction = page()->action(action);
        if (pageAction && pageAction->isEnabled())
            menu->addAction(pageAction);
    }
    // Held on a link: it can be saved instead of followed.
    if (event && host_) {
        const QUrl link = page()->mainFrame()->hitTestContent(event->pos().toPoint()).linkUrl();
        // javascript: links are not offered for saving. The request carries the page's address as
        // Referer.
        if (link.isValid() && !link.scheme().startsWith(QLatin1String("javascript"))) {
            connect(menu->addAction(tr("Save link")), &QAction::triggered, this, [this, link] {
                QNetworkRequest request(link);
                request.setRawHeader("Referer", url().toEncoded());
                host_->download(request);
            });
        }
    }
    menu->addSeparator();
    menu->addAction(fullScreenAction_);
    menu->addAction(settingsAction_);
    menu->addAction(textModeAction_);
    menu->addAction(privateBrowsingAction_);
    menu->addAction(helpAction_);
    menu->addAction(exitAction_);

    contextMenu_ = menu;
    // The menu lives in the scene through a proxy placed above the page.
    contextMenuProxy_ = scene->addWidget(menu);
    contextMenuProxy_->setZValue(100);

    const QSize size = menu->sizeHint();
    const QRectF sceneRect = scene->sceneRect();
    QPointF at = event ? event->scenePos() : mapToScene(boundingRect().center());
    // The menu is kept inside the scene. For example, in an 800-wide scene a 200-wide menu asked
    // for at x 700 has only 100 left, so it opens at x 600. Without an event it opens at the
    // view's centre.
    if (sceneRect.width() - at.x() < size.width())
        at.setX(sceneRect.width() - size.width());
    if (sceneRect.height() - at.y() < size.height())
        at.setY(sceneRect.height() - size.height());
    if (event)
        event->accept();

    QAction* copy = page()->action(QWebPage::Copy);
    const QPointer<WebView> self(this);
    // exec runs its own loop and returns only when the menu closes. The view may be gone by then,
    // which self checks.
    QAction* chosen = menu->exec(at.toPoint());
    if (!self)
        return;
    // Copying ends text selection.
    if (chosen && chosen == copy && selectMode_)
        selectModeToggle();
    // The menu is used once; leaving it in the scene would pile up one per menu opened.
    if (contextMenuProxy_) {
        contextMenuProxy_->deleteLater();
        contextMenuProxy_ = nullptr;
        contextMenu_ = nullptr;
    }
}

void WebView::hideContextMenu()
{
    // Closing ends the menu's own loop, which then removes it.
    if (contextMenuProxy_ && contextMenuProxy_->isVisible() && contextMenu_)
        contextMenu_->close();
}
