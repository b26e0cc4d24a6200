#include "passwords/passwordmanager.h"

#include "passwords/authenticationdialog.h"
#include "passwords/passwordslog.h"
#include "passwords/savepassworddialog.h"
#include "passwords/sitekey.h"
#include "settings/settings.h"
#include "widgets/scenedialog.h"

#include <QAuthenticator>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>

namespace {

// A field name as a CSS string: quotes and backslashes escaped, control characters as hex
// escapes, so a name cannot end the string and widen the selector.
QString cssString(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
            quoted += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            quoted += QLatin1Char('\\') + QString::number(c.unicode(), 16) + QLatin1Char(' ');
        } else {
            quoted += c;
        }
    }
    return quoted + QLatin1Char('"');
}

// The first input of frame named field. Names are filed in lower case: a page that writes them
// otherwise is matched without regard to case.
QWebElement inputNamed(QWebFrame* frame, const QString& field)
{
    QWebElement input = frame->findFirstElement(QLatin1String("input[name=") + cssString(field)
                                                + QLatin1Char(']'));
    if (!input.isNull())
        return input;
    const QWebElementCollection inputs = frame->findAllElements(QStringLiteral("input"));
    for (const QWebElement& candidate : inputs) {
        if (candidate.attribute(QStringLiteral("name")).toLower() == field)
            return candidate;
    }
    return QWebElement();
}

} // namespace

PasswordManager::PasswordManager(QGraphicsWidget* ownerWindow, QObject* parent)
    : QNetworkAccessManager(parent), ownerWindow_(ownerWindow)
{
    qCDebug(lcPasswords) << "PasswordManager::PasswordManager()";
    connect(this, &QNetworkAccessManager::authenticationRequired, this,
            &PasswordManager::authenticationRequired);
    connect(this, &QNetworkAccessManager::finished, this, &PasswordManager::replyFinished);
    // Saved logins of older formats become current tokens bound to this device.
    LoginStore::CheckCryptoVersionOfCurrentPasswords();
    // Certificate errors keep Qt's own handling until the trusted hosts manager exists.
}

PasswordManager::~PasswordManager() = default;

void PasswordManager::setHtmlForm(const QUrl& url, const QString& html)
{
    const QString key = SiteKey::of(url);
    bool cut = false;
    QVector<LoginForm::Form> forms = LoginForm::scanPage(html, &cut);
    qCDebug(lcPasswords) << "PasswordManager::setHtmlForm" << url.toString(QUrl::RemoveUserInfo)
                         << html.size() << "characters," << forms.size() << "forms";
    if (cut)
        qCDebug(lcPasswords) << "PasswordManager::setHtmlForm: more than"
                             << LoginForm::maximumInputs << "inputs, the rest are not looked at";
    htmlForms_.insert(key, std::move(forms));
    lastFormUrl_ = url;
    ++formCount_;
}

void PasswordManager::setDataForm(const QUrl& url, const QByteArray& data, bool cut)
{
    qCDebug(lcPasswords) << "PasswordManager::setDataForm" << url.toString(QUrl::RemoveUserInfo)
                         << data.size() << "bytes" << (cut ? "(cut)" : "");
    dataForms_.insert(SiteKey::of(url), { data, cut });
}

QVector<LoginForm::Form> PasswordManager::formsOf(const QUrl& url) const
{
    return htmlForms_.value(SiteKey::of(url));
}

QNetworkReply* PasswordManager::createRequest(Operation op, const QNetworkRequest& request,
                                              QIODevice* outgoingData)
{
    if (op == PostOperation && outgoingData) {
        // Peeked, not read: the body still goes out whole.
        const QByteArray body = outgoingData->peek(maximumBodyBytes);
        const bool cut = body.size() >= maximumBodyBytes;
        QUrl url = request.url();
        QByteArray referer = request.rawHeader("Referer");
        const int nul = referer.indexOf('\0');
        if (nul >= 0)
            referer.truncate(nul);
        if (!referer.isEmpty())
            url = QUrl(QString::fromLatin1(referer));
        setDataForm(url, body, cut);
        if (parseAndSaveLoginData(url))
            qCDebug(lcPasswords) << "parsing succeed";
        else
            qCDebug(lcPasswords) << "Reading login data failed";
    }
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    connect(reply, &QNetworkReply::finished, this, &PasswordManager::slotFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &PasswordManager::slotError);
    return reply;
}

bool PasswordManager::parseAndSaveLoginData(const QUrl& url)
{
    qCDebug(lcPasswords) << "PasswordManager::parseAndSaveLoginData";
    const QString key = SiteKey::of(url);
    if (!htmlForms_.contains(key) || !dataForms_.contains(key)) {
        qCDebug(lcPasswords) << "Page not found from passwordmanager's list";
        return false;
    }
    // The body may hold a password: it is not kept past this look.
    const QPair<QByteArray, bool> data = dataForms_.take(key);
    const QVector<LoginForm::Form>& forms = htmlForms_[key];
    if (forms.isEmpty() || data.first.isEmpty()) {
        qCDebug(lcPasswords) << "Passwordmanager's login data is empty";
        return false;
    }
    const QVector<FormBody::Field> body = FormBody::parse(data.first, data.second);
    if (body.isEmpty()) {
        qCDebug(lcPasswords) << "PasswordManager didn't find login data";
        return false;
    }
    const LoginForm::Login login = LoginForm::recognise(forms, body);
    if (!login.isValid())
        return false;

    // Asked once the request is on its way: the prompt never holds the login back.
    const Offer offer { key.toLower(), login };
    for (int i = 0; i < pendingOffers_.size(); ++i) {
        if (pendingOffers_.at(i).siteKey == offer.siteKey)
            pendingOffers_.removeAt(i--);
    }
    pendingOffers_.append(offer);
    QTimer::singleShot(0, this, &PasswordManager::offerPendingLogins);
    return true;
}

void PasswordManager::offerPendingLogins()
{
    if (promptOpen_ || pendingOffers_.isEmpty())
        return;
    const Offer offer = pendingOffers_.takeFirst();
    if (!pendingOffers_.isEmpty())
        QTimer::singleShot(0, this, &PasswordManager::offerPendingLogins);
    if (!mayOffer(offer)) {
        emit loginOfferSettled(offer.siteKey, -1);
        return;
    }

    promptOpen_ = true;
    QPointer<PasswordManager> self(this);
    SavePasswordDialog dialog;
    emit savePromptShown(offer.siteKey);
    SceneDialog::exec(scene_, &dialog);
    if (!self)
        return;
    promptOpen_ = false;
    const LoginForm::Login& login = offer.login;
    const int answer = dialog.answer();
    switch (answer) {
    case Save:
        qCDebug(lcPasswords) << "Save new username and password to pwd manager";
        savePassword(offer.siteKey, login.userField, login.user, login.passwordField,
                     login.password);
        break;
    case SaveToExceptions:
        qCDebug(lcPasswords) << "Save new username and password to exceptions";
        savePasswordToExceptions(offer.siteKey, login.userField, login.user);
        break;
    default:
        qCDebug(lcPasswords) << "Don't save anything";
        break;
    }
    emit loginOfferSettled(offer.siteKey, answer);
    if (!pendingOffers_.isEmpty())
        QTimer::singleShot(0, this, &PasswordManager::offerPendingLogins);
}

bool PasswordManager::mayOffer(const Offer& offer) const
{
    const LoginForm::Login& login = offer.login;
    qCDebug(lcPasswords) << "PasswordManager::setPasswordValues()";
    // Asking is pointless when the answer could not be kept.
    if (!Settings().saveNewPasswords()) {
        qCDebug(lcPasswords) << "PasswordManager: saving new passwords is off, nothing offered";
        return false;
    }
    if (foundException(offer.siteKey))
        return false;
    LoginStore::Record saved;
    if (foundAuthentication(offer.siteKey, &saved)
        && !isPasswordChanged(offer.siteKey, login.userField, login.user, login.passwordField,
                              login.password))
        return false;
    if (privateBrowsing_) {
        qCDebug(lcPasswords) << "PasswordManager::setPasswordValues private browsing";
        return false;
    }
    return true;
}

bool PasswordManager::foundException(const QString& siteKey) const
{
    qCDebug(lcPasswords) << "PasswordManager::foundException";
    const bool found = LoginStore::hasSite(LoginStore::exceptionsFile(), siteKey);
    qCDebug(lcPasswords) << (found ? "PasswordManager::foundException returns true"
                                   : "PasswordManager::foundException returns false");
    return found;
}

bool PasswordManager::foundAuthentication(const QString& siteKey, LoginStore::Record* record) const
{
    qCDebug(lcPasswords) << "PasswordManager::foundAuthentication";
    LoginStore::Record found;
    const bool readable
        = LoginStore::findRecord(LoginStore::savedLoginsFile(), siteKey, false, &found)
        && found.isValid();
    qCDebug(lcPasswords) << (readable ? "PasswordManager::foundAuthentication returns true"
                                      : "PasswordManager::foundAuthentication returns false");
    if (readable && record)
        *record = found;
    return readable;
}

bool PasswordManager::isPasswordChanged(const QString& siteKey, const QString& userField,
                                        const QString& user, const QString& passwordField,
                                        const QString& password) const
{
    qCDebug(lcPasswords) << "PasswordManager::isPasswordChanged";
    LoginStore::Record saved;
    if (LoginStore::findRecord(LoginStore::savedLoginsFile(), siteKey.toLower(), false, &saved)) {
        if (!saved.isValid())
            return false;
        if (saved.userField == userField && saved.user == user
            && saved.passwordField == passwordField && saved.password == password) {
            qCDebug(lcPasswords) << "PasswordManager::isPasswordChanged returns false";
            return false;
        }
    }
    qCDebug(lcPasswords) << "PasswordManager::isPasswordChanged returns true";
    return true;
}

bool PasswordManager::savePassword(const QString& siteKey, const QString& userField,
                                   const QString& user, const QString& passwordField,
                                   const QString& password)
{
    if (!Settings().saveNewPasswords())
        return false;
    qCDebug(lcPasswords) << "Save password to pwd manager";
    return LoginStore::saveFormLogin(siteKey.toLower(), userField, user, passwordField, password);
}

bool PasswordManager::savePasswordToExceptions(const QString& siteKey, const QString& userField,
                                               const QString& user)
{
    if (!Settings().saveNewPasswords())
        return false;
    qCDebug(lcPasswords) << "Save url to exceptions";
    return LoginStore::saveException(siteKey.toLower(), userField, user);
}

bool PasswordManager::completeLogin(QWebFrame* frame)
{
    qCDebug(lcPasswords) << "PasswordManager::completeLogin";
    if (!frame)
        return true;
    LoginStore::Record record;
    if (!foundAuthentication(SiteKey::lowered(frame->url()), &record))
        return true;
    QWebElement user = inputNamed(frame, record.userField);
    if (!user.isNull())
        user.setAttribute(QStringLiteral("value"), record.user);
    QWebElement password = inputNamed(frame, record.passwordField);
    if (!password.isNull())
        password.setAttribute(QStringLiteral("value"), record.password);
    return true;
}

void PasswordManager::authenticationRequired(QNetworkReply* reply, QAuthenticator* auth)
{
    const bool saving = Settings().saveNewPasswords();
    const QString key = SiteKey::of(reply->url());
    QString knownUser;
    if (saving) {
        LoginStore::Record stored;
        if (LoginStore::findRecord(LoginStore::savedLoginsFile(), key, true, &stored)) {
            qCDebug(lcPasswords) << "foundAuthentication";
            if (!stored.isValid()) {
                qCDebug(lcPasswords) << "Failed decrypt username: " << stored.userFailed
                                     << " password: " << stored.passwordFailed;
            } else if (!offeredStoredCredentials_.contains(reply)) {
                offeredStoredCredentials_.removeAll(nullptr);
                offeredStoredCredentials_.append(reply);
                auth->setUser(stored.user);
                auth->setPassword(stored.password);
                return;
            } else {
                // Offered once and refused: offering them again would only be refused again.
                qCDebug(lcPasswords) << "PasswordManager: stored credentials refused, asking";
                knownUser = stored.user;
            }
        }
    }

    QString user;
    QString password;
    if (!askCredentials(reply, key, knownUser, &user, &password))
        return;
    auth->setUser(user);
    auth->setPassword(password);
    if (saving && !LoginStore::saveHttpAuthentication(key, user, password))
        qCDebug(lcPasswords) << "PasswordManager: credentials not saved";
}

bool PasswordManager::askCredentials(QNetworkReply* reply, const QString& siteKey,
                                     const QString& user, QString* typedUser,
                                     QString* typedPassword)
{
    QPointer<QNetworkReply> guard(reply);
    AuthenticationDialog dialog;
    dialog.setUserName(user);
    emit credentialsRequested(siteKey);
    const int result = SceneDialog::exec(scene_, &dialog);
    if (result != QDialog::Accepted || !guard)
        return false;
    *typedUser = dialog.userName();
    *typedPassword = dialog.password();
    return true;
}

void PasswordManager::replyFinished(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        qCDebug(lcPasswords) << "reply->errorString(): " << reply->errorString();
}

void PasswordManager::slotError(QNetworkReply::NetworkError code)
{
    qCDebug(lcPasswords) << "PasswordManager::slotError";
    qCDebug(lcPasswords) << "QNetworkReply::NetworkError code: " << code;
}

void PasswordManager::slotFinished() { }

void PasswordManager::setScene(QGraphicsScene* scene)
{
    scene_ = scene;
}

QGraphicsScene* PasswordManager::scene() const
{
    return scene_;
}

QGraphicsWidget* PasswordManager::ownerWindow() const
{
    return ownerWindow_;
}

void PasswordManager::privateBrowsing(bool state)
{
    privateBrowsing_ = state;
}

void PasswordManager::rotateDialogs(int orientation)
{
    // The dialogs turn with the scene they are shown in.
    Q_UNUSED(orientation)
}
