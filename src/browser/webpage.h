#ifndef WEBPAGE_H
#define WEBPAGE_H

#include <QPointer>
#include <QWebPage>

class PasswordManager;

// The page behind every page view: all traffic goes through the one password manager, the
// browser names itself in the user agent, the manager sees the page behind each followed link or
// submitted form, and a failed load shows our error page instead of a blank one.
class WebPage : public QWebPage {
    Q_OBJECT
public:
    explicit WebPage(QObject* parent = nullptr);

    bool extension(Extension extension, const ExtensionOption* option = nullptr,
                   ExtensionReturn* output = nullptr) override;
    bool supportsExtension(Extension extension) const override;

    // The error page for a failed load of url, as shown in the frame.
    static QString errorPageHtml(const QUrl& url, const QString& heading);

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;
    QString userAgentForUrl(const QUrl& url) const override;

private:
    QPointer<PasswordManager> networkAccessManager_;
};

#endif
