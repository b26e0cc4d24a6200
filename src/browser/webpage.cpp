#include "browser/webpage.h"

#include "app/paths.h"
#include "browser/browserlog.h"
#include "passwords/passwordmanager.h"
#include "security/certificateproblem.h"
#include "security/trustedhostsmanager.h"
#include "widgets/inputdialog.h"
#include "widgets/messagebox.h"
#include "widgets/messagedialog.h"
#include "widgets/scenedialog.h"

#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsWebView>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextDocument>
#include <QWebFrame>

// A dialog asked for this soon after the last one closed counts as a repeat; after this many
// repeats in a row the page gets no more dialogs until it loads again, so a script that asks in a
// loop cannot keep the user from the browser.
static const int quickRepeatMs = 1000;
static const int maximumQuickRepeats = 3;
// One script dialog at a time: a page in another tab must not stack its own over it.
static int openDialogs = 0;

// The page's text as the dialog's label shows it: never read as markup, and cut short so the
// dialog and its buttons stay on the screen.
static QString dialogText(const QString& message, int limit)
{
    QString text = message.left(limit);
    if (text.size() < message.size())
        text += QChar(0x2026);
    return Qt::convertFromPlainText(text);
}

WebPage::WebPage(QObject* parent, QNetworkAccessManager* manager) : QWebPage(parent)
{
    // Without a manager of the window's, the engine's own serves the page.
    if (manager)
        setNetworkAccessManager(manager);
    networkAccessManager_ = qobject_cast<PasswordManager*>(manager);
    connect(this, &QWebPage::loadStarted, this, [this] {
        dialogsBlocked_ = false;
        quickDialogs_ = 0;
        lastDialogClosed_.invalidate();
    });
    connect(this, &QWebPage::loadStarted, this, [this] {
        errorPageShown_ = false;
        refusedAddresses_.clear();
        certificateProblems_.clear();
    });
    // Kept to name the problem when the page is not loaded for it.
    connect(networkAccessManager(), &QNetworkAccessManager::sslErrors, this,
            [this](QNetworkReply* reply, const QList<QSslError>& errors) {
                if (reply->request().originatingObject() == mainFrame())
                    certificateProblems_.insert(reply->url(), CertificateProblem::describe(errors));
            });
    // The document's reply may end before its page takes its place in the frame, so the
    // addresses the server refused are kept until the load's end can be judged.
    connect(networkAccessManager(), &QNetworkAccessManager::finished, this,
            [this](QNetworkReply* reply) {
                if (reply->request().originatingObject() == mainFrame()
                    && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400)
                    refusedAddresses_.insert(reply->url());
            });
}

QGraphicsScene* WebPage::dialogScene() const
{
    if (auto* view = qobject_cast<QGraphicsWebView*>(parent()))
        return view->scene();
    return scene_;
}

bool WebPage::mayOpenDialog()
{
    if (openDialogs > 0 || !dialogScene()) {
        qCDebug(lcBrowser) << "WebPage: script dialog not shown, another one is open or no scene";
        return false;
    }
    if (dialogsBlocked_)
        return false;
    if (lastDialogClosed_.isValid() && lastDialogClosed_.elapsed() < quickRepeatMs)
        ++quickDialogs_;
    else
        quickDialogs_ = 0;
    if (quickDialogs_ > maximumQuickRepeats) {
        qCDebug(lcBrowser)
            << "WebPage: page keeps opening script dialogs, no more until it loads again";
        dialogsBlocked_ = true;
        return false;
    }
    ++openDialogs;
    return true;
}

void WebPage::dialogClosed()
{
    --openDialogs;
    lastDialogClosed_.start();
}

void WebPage::javaScriptAlert(QWebFrame*, const QString& message)
{
    if (!mayOpenDialog())
        return;
    MessageDialog dialog;
    dialog.setMinimumSize(0, 0);
    SceneDialog::exec(dialogScene(), &dialog,
                      [&] { return dialog.showText(dialogText(message, 300)); });
    dialogClosed();
}

bool WebPage::javaScriptConfirm(QWebFrame*, const QString& message)
{
    if (!mayOpenDialog())
        return false;
    const int answer = MessageBox::askInScene(dialogScene(), tr("Lumora"), dialogText(message, 300),
                                              QString(), MessageBox::Question);
    dialogClosed();
    return answer == QMessageBox::Yes;
}

bool WebPage::javaScriptPrompt(QWebFrame*, const QString& message, const QString& defaultValue,
                               QString* result)
{
    if (!mayOpenDialog())
        return false;
    bool ok = false;
    const QString text = InputDialog::getTextInScene(
        dialogScene(), &ok, tr("Lumora"), dialogText(message, 80), QLineEdit::Normal, defaultValue);
    dialogClosed();
    if (ok && result)
        *result = text;
    return ok;
}

QString WebPage::userAgentForUrl(const QUrl& url) const
{
    return QWebPage::userAgentForUrl(url) + QLatin1String(" Lumora/")
        + QLatin1String(Paths::versionWord);
}

bool WebPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                      NavigationType type)
{
    // A link tapped, a form sent, a reload: the user asks for this address, so a certificate he
    // refused earlier is asked about again. Loads a script starts are not his asking.
    if (frame == mainFrame() && type != NavigationTypeOther)
        TrustedHostsManager::userOpened(request.url());
    const bool capture = type == NavigationTypeLinkClicked
        || (frame
            && (type == NavigationTypeFormSubmitted || type == NavigationTypeFormResubmitted));
    if (capture && networkAccessManager_) {
        QByteArray referer = request.rawHeader("Referer");
        const int nul = referer.indexOf('\0');
        if (nul >= 0)
            referer.truncate(nul);
        if (referer.isEmpty()) {
            // A new-window link has no frame; there is no page to hand over then.
            if (frame)
                networkAccessManager_->setHtmlForm(request.url(), frame->toHtml());
        } else if (currentFrame()) {
            networkAccessManager_->setHtmlForm(QUrl(QString::fromLatin1(referer)),
                                               currentFrame()->toHtml());
        }
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

bool WebPage::supportsExtension(Extension extension) const
{
    return extension == ErrorPageExtension || QWebPage::supportsExtension(extension);
}

static QString failureHeading(const QWebPage::ErrorPageExtensionOption* error)
{
    if (error->domain == QWebPage::Http) {
        if (error->error == 404)
            return QObject::tr("Page not found (HTTP 404)");
        return QObject::tr("The server answered with error %1").arg(error->error);
    }
    if (error->domain == QWebPage::QtNetwork) {
        switch (error->error) {
        case QNetworkReply::ConnectionRefusedError:
            return QObject::tr("Connection refused");
        case QNetworkReply::HostNotFoundError:
            return QObject::tr("Server not found");
        case QNetworkReply::TimeoutError:
            return QObject::tr("The connection timed out");
        case QNetworkReply::ContentNotFoundError:
            return QObject::tr("Page not found");
        default:
            break;
        }
    }
    if (!error->errorString.isEmpty())
        return error->errorString;
    return QObject::tr("The page could not be loaded");
}

bool WebPage::loadFailed() const
{
    return errorPageShown_
        || refusedAddresses_.contains(mainFrame()->url().adjusted(QUrl::RemoveFragment));
}

QString WebPage::errorPageHtml(const QUrl& url, const QString& heading, const QStringList& problems)
{
    QString html;
    QFile page(QStringLiteral(":/data/htmls/notfound.html"));
    if (page.open(QIODevice::ReadOnly))
        html = QString::fromUtf8(page.readAll());
    else
        html = QStringLiteral("<html><head><title>%1</title></head><body><h1>%2</h1><p>%3</p>"
                              "%4</body></html>");
    // Address and error texts come from outside: escape them so they cannot inject markup.
    QString hint;
    if (problems.isEmpty()) {
        hint = QStringLiteral("<p class=\"hint\">%1</p>")
                   .arg(tr("Check the address and your network connection, then tap Reload to "
                           "try again."));
    } else {
        hint = QStringLiteral("<ul class=\"problems\">");
        for (const QString& problem : problems)
            hint += QStringLiteral("<li>") + problem.toHtmlEscaped() + QStringLiteral("</li>");
        hint += QStringLiteral("</ul><p class=\"hint\">%1</p>")
                    .arg(tr("You did not trust this certificate. Tap Reload to be asked again."));
    }
    return html.arg(tr("Problem loading page"), heading.toHtmlEscaped(),
                    url.toDisplayString().toHtmlEscaped(), hint);
}

bool WebPage::extension(Extension extension, const ExtensionOption* option, ExtensionReturn* output)
{
    if (extension != ErrorPageExtension || !option || !output)
        return QWebPage::extension(extension, option, output);

    auto* error = static_cast<const ErrorPageExtensionOption*>(option);
    // A load stopped by the user or replaced by another one is no failure to report.
    if (error->domain == QtNetwork && error->error == QNetworkReply::OperationCanceledError)
        return false;
    if (error->domain == WebKit)
        return false;

    QString heading = failureHeading(error);
    QStringList problems;
    if (error->domain == QtNetwork && error->error == QNetworkReply::SslHandshakeFailedError) {
        problems = certificateProblems_.value(error->url);
        if (!problems.isEmpty())
            heading = tr("The certificate of %1 is not trusted").arg(error->url.host());
    }
    qCDebug(lcBrowser) << "WebPage::extension: load failed" << error->url.toDisplayString()
                       << heading;
    if (error->frame == mainFrame())
        errorPageShown_ = true;
    auto* page = static_cast<ErrorPageExtensionReturn*>(output);
    page->baseUrl = error->url;
    page->contentType = QStringLiteral("text/html");
    page->encoding = QStringLiteral("UTF-8");
    page->content = errorPageHtml(error->url, heading, problems).toUtf8();
    return true;
}
