#ifndef WEBPAGE_H
#define WEBPAGE_H

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QWebPage>

class PasswordManager;
class QNetworkAccessManager;
class QGraphicsScene;

// The page behind every page view: all traffic goes through the one password manager, the
// browser names itself in the user agent, the manager sees the page behind each followed link or
// submitted form, and a failed load shows our error page instead of a blank one.
class WebPage : public QWebPage {
    Q_OBJECT
public:
    // manager: the window's network access manager; with a password manager, submitted forms
    // are handed to it.
    explicit WebPage(QObject* parent = nullptr, QNetworkAccessManager* manager = nullptr);

    bool extension(Extension extension, const ExtensionOption* option = nullptr,
                   ExtensionReturn* output = nullptr) override;
    bool supportsExtension(Extension extension) const override;

    // Where script dialogs open while the page has no view as parent (a view's block page).
    void setDialogScene(QGraphicsScene* scene) { scene_ = scene; }

    // The error page for a failed load of url, as shown in the frame. problems, when given, are
    // listed under the address in place of the usual hint.
    static QString errorPageHtml(const QUrl& url, const QString& heading,
                                 const QStringList& problems = QStringList());
    // Whether the main frame's last load failed: it shows our error page or the server answered
    // its address with an error status.
    bool loadFailed() const;

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;
    QString userAgentForUrl(const QUrl& url) const override;
    // Script dialogs open inside the scene, never as windows of their own.
    void javaScriptAlert(QWebFrame* frame, const QString& message) override;
    bool javaScriptConfirm(QWebFrame* frame, const QString& message) override;
    bool javaScriptPrompt(QWebFrame* frame, const QString& message, const QString& defaultValue,
                          QString* result) override;

private:
    // Whether the page may open another script dialog now; counts the ones that follow each
    // other quickly.
    bool mayOpenDialog();
    void dialogClosed();
    QGraphicsScene* dialogScene() const;

    QElapsedTimer lastDialogClosed_;
    int quickDialogs_ = 0;
    bool dialogsBlocked_ = false;
    QPointer<PasswordManager> networkAccessManager_;
    QPointer<QGraphicsScene> scene_;
    bool errorPageShown_ = false;
    // Addresses the main frame asked for in this load that the server answered with an error.
    QSet<QUrl> refusedAddresses_;
    // What was wrong with the certificates of the main frame's addresses in this load.
    QHash<QUrl, QStringList> certificateProblems_;
};

#endif
