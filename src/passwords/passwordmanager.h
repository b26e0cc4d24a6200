#ifndef PASSWORDMANAGER_H
#define PASSWORDMANAGER_H

#include "passwords/loginform.h"
#include "passwords/loginstore.h"

#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QGraphicsScene;
class QGraphicsWidget;
class QWebFrame;

// The one network access manager of every page. Beside ordinary networking it notices submitted
// login forms and offers to save them, fills saved logins into pages as they finish loading, and
// answers HTTP authentication from saved credentials or by asking the user.
class PasswordManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    // The prompt's answers (SavePasswordDialog::answer).
    enum Answer { SaveToExceptions = 0, DontSave = 1, Save = 2 };

    // Where a POST body is read for a login: enough for long hidden fields (tokens, view state)
    // before the password, never a whole upload.
    static constexpr int maximumBodyBytes = 64 * 1024;

    explicit PasswordManager(QGraphicsWidget* ownerWindow = nullptr, QObject* parent = nullptr);
    ~PasswordManager() override;

    // The page behind a followed link or a submitted form (url: the page's address, or the
    // Referer): its forms are kept under its site key until a POST for that site arrives.
    void setHtmlForm(const QUrl& url, const QString& html);
    // The body of a POST for url's site; cut: it was read only in part.
    void setDataForm(const QUrl& url, const QByteArray& data, bool cut = false);
    // Looks for a login in the last body sent for url's site and the forms of its page. A login
    // found is offered right after, once the request is on its way; true when one was found.
    bool parseAndSaveLoginData(const QUrl& url);

    // Fills the saved login of frame's site, if any, into the frame's fields. Always true.
    bool completeLogin(QWebFrame* frame);

    // Whether the user chose never to save logins for the site (a lower-cased site key).
    bool foundException(const QString& siteKey) const;
    // The readable form login saved for the site (a lower-cased site key), if any.
    bool foundAuthentication(const QString& siteKey, LoginStore::Record* record) const;
    // Whether the login differs from the one saved for the site; true when none is saved.
    bool isPasswordChanged(const QString& siteKey, const QString& userField, const QString& user,
                           const QString& passwordField, const QString& password) const;
    // Saves the login for the site (a site key, lowered here) when "saveNewPasswords" is on; it
    // replaces what the site had. False when nothing was written.
    bool savePassword(const QString& siteKey, const QString& userField, const QString& user,
                      const QString& passwordField, const QString& password);
    // Adds the site to the never-save exceptions when "saveNewPasswords" is on.
    bool savePasswordToExceptions(const QString& siteKey, const QString& userField,
                                  const QString& user);

    // The last page handed over, and how many were: what the page views gave.
    QUrl lastFormUrl() const { return lastFormUrl_; }
    int formCount() const { return formCount_; }
    // The forms kept for url's site.
    QVector<LoginForm::Form> formsOf(const QUrl& url) const;

    // Scene in which the password dialogs are shown; without one they are windows of their own.
    void setScene(QGraphicsScene* scene);
    QGraphicsScene* scene() const;
    QGraphicsWidget* ownerWindow() const;
    bool isPrivateBrowsing() const { return privateBrowsing_; }

signals:
    // The save prompt for a site (a lower-cased site key) is shown now.
    void savePromptShown(const QString& siteKey);
    // A login found for a site was dealt with: the prompt's answer (Answer), or -1 when it was
    // not offered (saving off, an exception, saved already, private browsing).
    void loginOfferSettled(const QString& siteKey, int answer);
    // The user is asked for the credentials a server wants (site key as computed).
    void credentialsRequested(const QString& siteKey);

public slots:
    void privateBrowsing(bool state);
    void rotateDialogs(int orientation);
    void authenticationRequired(QNetworkReply* reply, QAuthenticator* auth);
    void replyFinished(QNetworkReply* reply);
    void slotError(QNetworkReply::NetworkError code);
    void slotFinished();

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    struct Offer {
        QString siteKey; // lower case
        LoginForm::Login login;
    };

    // Shows the save prompt for the next login waiting, one at a time.
    void offerPendingLogins();
    // Whether a login may be offered: saving is on, the site is no exception, the login is not
    // saved already and private browsing is off.
    bool mayOffer(const Offer& offer) const;
    // Asks for HTTP credentials; user is filled in when a name is known.
    bool askCredentials(QNetworkReply* reply, const QString& siteKey, const QString& user,
                        QString* typedUser, QString* typedPassword);

    QPointer<QGraphicsWidget> ownerWindow_;
    QPointer<QGraphicsScene> scene_;
    bool privateBrowsing_ = false;
    // The forms of the last page handed over per site key, and the last body sent (dropped once
    // read: it may hold a password).
    QHash<QString, QVector<LoginForm::Form>> htmlForms_;
    QHash<QString, QPair<QByteArray, bool>> dataForms_;
    QList<Offer> pendingOffers_;
    bool promptOpen_ = false;
    // Replies that were given the stored credentials: asked again, they were refused.
    QList<QPointer<QNetworkReply>> offeredStoredCredentials_;
    QUrl lastFormUrl_;
    int formCount_ = 0;
};

#endif
