#include "browser/webpage.h"

#include "app/lumora.h"
#include "app/paths.h"
#include "passwords/passwordmanager.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebFrame>

Q_LOGGING_CATEGORY(lcPage, "lumora.browser")

WebPage::WebPage(QObject* parent) : QWebPage(parent)
{
    networkAccessManager_ = Lumora::networkAccessManager();
    setNetworkAccessManager(networkAccessManager_);
}

QString WebPage::userAgentForUrl(const QUrl& url) const
{
    return QWebPage::userAgentForUrl(url) + QLatin1String(" Lumora/")
        + QLatin1String(Paths::versionWord);
}

bool WebPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                      NavigationType type)
{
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

QString WebPage::errorPageHtml(const QUrl& url, const QString& heading)
{
    QString html;
    QFile page(QStringLiteral(":/data/htmls/notfound.html"));
    if (page.open(QIODevice::ReadOnly))
        html = QString::fromUtf8(page.readAll());
    else
        html = QStringLiteral("<html><head><title>%1</title></head><body><h1>%2</h1><p>%3</p>"
                              "</body></html>");
    // Address and error text come from outside: escape them so they cannot inject markup.
    return html.arg(tr("Problem loading page"), heading.toHtmlEscaped(),
                    url.toDisplayString().toHtmlEscaped());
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

    const QString heading = failureHeading(error);
    qCDebug(lcPage) << "WebPage::extension: load failed" << error->url.toDisplayString() << heading;
    auto* page = static_cast<ErrorPageExtensionReturn*>(output);
    page->baseUrl = error->url;
    page->contentType = QStringLiteral("text/html");
    page->encoding = QStringLiteral("UTF-8");
    page->content = errorPageHtml(error->url, heading).toUtf8();
    return true;
}
