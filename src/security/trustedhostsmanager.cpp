/*
 * Keeps the process-wide list of trusted hosts and decides each reply's certificate errors.
 * instance() builds the single manager and loads the sorted host list, while save() writes it
 * through a DelayedSaver only when the serialized bytes differ from fileBytes_, and never while
 * privateFlag is set. sslErrors() marks the reply so that repeated forwards of the same errors are
 * ignored. It then lets a trusted host through and drops a refused one; any other host is asked
 * about through ask(), or through awaitAnswer() when a question about that host is already open in
 * questions_. settle() is where every answer lands: it adds and saves a trusted host or remembers
 * a refusal, then emits answered(), which wakes any waiters.
 */
#include "security/trustedhostsmanager.h"

#include "app/paths.h"
#include "security/certificateproblem.h"
#include "security/securitylog.h"
#include "security/sslerrordialog.h"
#include "storage/delayedsaver.h"
#include "widgets/scenedialog.h"

#include <QDataStream>
#include <QEventLoop>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSecurity, "lumora.security")

namespace {

// The single manager. It is null before the first instance() call and after shutdown(), and the
// static helpers test it rather than creating one.
TrustedHostsManager* theInstance = nullptr;
// Kept outside the instance so that privateBrowsing() can be set before the manager exists;
// instance() then starts with an empty, unread list.
bool privateFlag = false;

// Set on a reply once its errors are decided: the same errors reach us again when more than one
// slot forwards them.
const char* const decidedProperty = "lumoraCertificateDecision";

// Puts the subject, issuer and validity dates on one line for the debug log in sslErrors().
// Multi-valued fields are joined with commas.
QString certificateFields(const QSslCertificate& certificate)
{
    return QStringLiteral("subject: %1 / %2, issuer: %3 / %4, valid %5 to %6")
        .arg(certificate.subjectInfo(QSslCertificate::Organization).join(QLatin1Char(',')),
             certificate.subjectInfo(QSslCertificate::CommonName).join(QLatin1Char(',')),
             certificate.issuerInfo(QSslCertificate::Organization).join(QLatin1Char(',')),
             certificate.issuerInfo(QSslCertificate::CommonName).join(QLatin1Char(',')),
             certificate.effectiveDate().toString(Qt::ISODate),
             certificate.expiryDate().toString(Qt::ISODate));
}

} // namespace

TrustedHostsManager::TrustedHostsManager() : fileName_(defaultFileName()) { }

TrustedHostsManager::~TrustedHostsManager() = default;

TrustedHostsManager* TrustedHostsManager::instance()
{
    if (!theInstance) {
        auto* manager = new TrustedHostsManager;
        theInstance = manager;
        if (privateFlag) {
            // Not read: the saver leaves an existing file alone until it is.
            manager->saver_ = std::make_unique<DelayedSaver>(manager->fileName_, [manager] {
                return DelayedSaver::bytesWriter(manager->pending_);
            });
        } else {
            // load() also replaces saver_ with one bound to the file it reads.
            manager->load(defaultFileName());
        }
    }
    return theInstance;
}

bool TrustedHostsManager::exists()
{
    return theInstance;
}

QString TrustedHostsManager::defaultFileName()
{
    return QString::fromLatin1(Paths::trustedHostsFileName);
}

bool TrustedHostsManager::isPrivateBrowsing()
{
    return privateFlag;
}

void TrustedHostsManager::privateBrowsing(bool on)
{
    // Without a manager only the flag changes, and instance() reads it when it builds one.
    if (!theInstance) {
        privateFlag = on;
        qCDebug(lcSecurity) << "TrustedHostsManager instace doesn't exist privateBrowsing:" << on;
        return;
    }
    if (on == privateFlag)
        return;
    if (on) {
        qCDebug(lcSecurity) << "TrustedHostsManager instace exists. Enter private browsing";
        // This must run before the flag is set, because save() writes nothing once privateFlag is
        // true. Clearing afterwards leaves the saved list on disk.
        theInstance->save();
        privateFlag = true;
        theInstance->clearHosts();
    } else {
        qCDebug(lcSecurity) << "TrustedHostsManager instace exists. Leave private browsing";
        // The flag is cleared before the reload, so hosts trusted while browsing privately are
        // dropped and the file's list is what later saves write.
        privateFlag = false;
        theInstance->load(theInstance->fileName_);
    }
}

void TrustedHostsManager::shutdown(bool save)
{
    qCDebug(lcSecurity) << "TrustedHostsManager::shutdown" << save;
    if (!theInstance)
        return;
    if (save && !privateFlag)
        theInstance->save();
    TrustedHostsManager* manager = theInstance;
    // Cleared before the delete, so exists() and instance() no longer hand out the manager being
    // destroyed.
    theInstance = nullptr;
    delete manager;
}

void TrustedHostsManager::userOpened(const QUrl& url)
{
    // Taking the host out of refused_ lets its next certificate errors reach the user again.
    if (theInstance && theInstance->refused_.remove(url.host()))
        qCDebug(lcSecurity) << "Host" << url.host()
                            << "opened again - its certificate is asked about again";
}

void TrustedHostsManager::load(const QString& fileName)
{
    // The reset pair brackets the whole reload, including the early return, so an attached model
    // never sees hosts_ change outside it.
    emit hostsAboutToBeReset();
    fileName_ = fileName;
    hosts_.clear();
    fileBytes_.clear();
    saver_ = std::make_unique<DelayedSaver>(fileName,
                                            [this] { return DelayedSaver::bytesWriter(pending_); });

    QByteArray bytes;
    const bool found = QFileInfo::exists(fileName);
    // A missing or unreadable file leaves both the list and fileBytes_ empty. serialized() then
    // also gives empty bytes, so save() writes nothing until a host is added.
    if (!saver_->read(&bytes) || !found) {
        qCWarning(lcSecurity) << "WARN"
                              << "FAILED to load TRUSTED HOSTS"
                              << fileName
                + (found ? QStringLiteral(" cannot be read.")
                         : QStringLiteral(" cannot be found."));
        emit hostsReset();
        return;
    }
    fileBytes_ = bytes;

    // Each record takes at least its 4-byte length, so the loop ends within the file's size.
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_6);
    // Reserves one slot per 8 bytes, capped at a million. For example, a 4000-byte file reserves
    // 500 slots.
    hosts_.reserve(int(qMin<qint64>(bytes.size() / 8, 1000000)));
    while (!in.atEnd()) {
        QString host;
        in >> host;
        if (in.status() != QDataStream::Ok) {
            qCWarning(lcSecurity) << "WARN"
                                  << "TRUSTED HOSTS damaged after" << hosts_.size() << "hosts in"
                                  << fileName;
            // What could be read is kept; the bytes go aside before the next save.
            saver_->keepDamaged(bytes);
            break;
        }
        host = host.trimmed();
        if (!host.isEmpty())
            hosts_.append(TrustedHost(host));
    }
    // Sorting and removing duplicates keep the binary searches in isTrusted() and add() valid. A
    // host that appears twice in the file keeps one copy.
    std::sort(hosts_.begin(), hosts_.end());
    hosts_.erase(std::unique(hosts_.begin(), hosts_.end()), hosts_.end());
    qCDebug(lcSecurity) << "TrustedHostsManager::load" << hosts_.size() << "hosts from" << fileName;
    emit hostsReset();
}

QByteArray TrustedHostsManager::serialized() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Uses the same stream version that load() reads with; save() compares the result with
    // fileBytes_.
    out.setVersion(QDataStream::Qt_4_6);
    for (const TrustedHost& host : hosts_)
        out << host;
    return bytes;
}

bool TrustedHostsManager::save()
{
    if (privateFlag) {
        qCDebug(lcSecurity) << "TrustedHostsManager::save: private browsing, nothing written";
        return false;
    }
    const QByteArray bytes = serialized();
    // When the list is unchanged, nothing is written and the call reports success.
    if (bytes == fileBytes_)
        return true;
    // The saver's writer reads pending_, so pending_ must hold the new bytes before saveNow()
    // runs.
    pending_ = bytes;
    saver_->markChanged();
    if (!saver_->saveNow()) {
        qCWarning(lcSecurity) << "ERROR"
                              << "FAILED to save TRUSTED HOSTS"
                              << fileName_ + QStringLiteral(" cannot be opened.");
        return false;
    }
    // fileBytes_ moves on only after a successful write, so a failed save is tried again on the
    // next call.
    fileBytes_ = bytes;
    return true;
}

bool TrustedHostsManager::isTrusted(const TrustedHost& host) const
{
    // Correct only while hosts_ stays sorted, as load() and add() keep it.
    return std::binary_search(hosts_.cbegin(), hosts_.cend(), host);
}

void TrustedHostsManager::add(const TrustedHost& host)
{
    // lower_bound gives both the duplicate test and the sorted insertion point. For example, with
    // the hosts b and d, adding c gives index 1.
    const auto place = std::lower_bound(hosts_.begin(), hosts_.end(), host);
    if (place != hosts_.end() && *place == host)
        return;
    const int index = int(place - hosts_.begin());
    emit hostsAboutToBeReset();
    hosts_.insert(index, host);
    emit hostsReset();
}

void TrustedHostsManager::removeAt(int index)
{
    // Out-of-range indexes are ignored. No signal is emitted; TrustedHostsModel::removeRows
    // brackets the change itself.
    if (index >= 0 && index < hosts_.size())
        hosts_.remove(index);
}

void TrustedHostsManager::clearHosts()
{
    emit hostsAboutToBeReset();
    hosts_.clear();
    emit hostsReset();
}

void TrustedHostsManager::sslErrors(QNetworkReply* reply, const QList<QSslError>& errors,
                                    QGraphicsScene* scene)
{
    if (!reply)
        return;
    const QString address = reply->url().toString();
    // A reply already decided for this URL returns at once, so the same errors forwarded twice can
    // never open a second question.
    if (reply->property(decidedProperty).toString() == address)
        return;
    reply->setProperty(decidedProperty, address);

    // The CA and error details are gathered only when debug output for this category is on.
    if (lcSecurity().isDebugEnabled()) {
        const QList<QSslCertificate> authorities = reply->sslConfiguration().caCertificates();
        for (int i = 0; i < authorities.size(); ++i)
            qCDebug(lcSecurity) << "CA" << i
                                << authorities.at(i).issuerInfo(QSslCertificate::CommonName);
        for (const QSslError& error : errors)
            qCDebug(lcSecurity) << "SSL error" << error.errorString()
                                << certificateFields(error.certificate());
    }

    const QString host = reply->url().host();
    if (isTrusted(TrustedHost(host))) {
        qCDebug(lcSecurity).noquote()
            << QStringLiteral("Host %1 is trusted - Ignoring SSL certificate errors.").arg(host);
        reply->ignoreSslErrors();
        return;
    }
    if (refused_.contains(host)) {
        qCDebug(lcSecurity).noquote()
            << QStringLiteral("Host %1 was refused - not asking again.").arg(host);
        return;
    }

    // ask() and awaitAnswer() spin nested event loops, during which the reply or the manager may
    // be deleted. These guards show whether either one survived.
    QPointer<QNetworkReply> guard(reply);
    QPointer<TrustedHostsManager> self(this);
    bool trusted;
    // A second reply for a host whose question is already on screen waits for that answer instead
    // of opening another dialog.
    if (const QSharedPointer<Question> open = questions_.value(host)) {
        trusted = awaitAnswer(host, open);
    } else {
        qCDebug(lcSecurity) << "Site is not trusted...";
        qCDebug(lcSecurity) << "Show dialog for certificate append";
        trusted = ask(host, errors, scene);
    }
    if (!self || !guard)
        return;
    // The reply's own SSL configuration cannot be changed once it runs: trusting is ignoring
    // exactly the errors the user was shown.
    if (trusted)
        guard->ignoreSslErrors(errors);
}

bool TrustedHostsManager::ask(const QString& host, const QList<QSslError>& errors,
                              QGraphicsScene* scene)
{
    auto question = QSharedPointer<Question>::create();
    // Registered before the dialog opens, so that errors from other replies for the host find the
    // question and wait on it.
    questions_.insert(host, question);

    SSLErrorDialog dialog;
    dialog.setProblem(host, CertificateProblem::describe(errors));
    if (scene)
        dialog.resize(dialog.sizeHint().expandedTo(scene->sceneRect().size().toSize() / 2));
    // Settled as the dialog closes, before anything that waits on it goes on.
    connect(&dialog, &QDialog::finished, this, [this, host, question](int result) {
        settle(host, *question, result == QDialog::Accepted, true);
    });
    emit asking(host);
    QPointer<TrustedHostsManager> self(this);
    // Runs modally. The manager may be destroyed meanwhile, so self is checked before any member
    // is touched.
    SceneDialog::exec(scene, &dialog);
    if (!self)
        return false;
    // Closed without an answer (the browser is quitting): nothing is decided for later.
    if (!question->answered)
        settle(host, *question, false, false);
    return question->trusted;
}

bool TrustedHostsManager::awaitAnswer(const QString& host, const QSharedPointer<Question>& question)
{
    qCDebug(lcSecurity).noquote()
        << QStringLiteral("A question about %1 is open - waiting for its answer.").arg(host);
    // An answer that has already arrived is returned without entering the loop.
    if (!question->answered) {
        QEventLoop loop;
        // The loop quits only on the answer for this host; answers about other hosts keep it
        // waiting.
        connect(this, &TrustedHostsManager::answered, &loop, [&loop, host](const QString& which) {
            if (which == host)
                loop.quit();
        });
        // Destroying the manager also ends the wait. The shared pointer keeps question alive, and
        // it then reports false unless it was answered.
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        emit waiting(host);
        loop.exec();
    }
    return question->trusted;
}

void TrustedHostsManager::settle(const QString& host, Question& question, bool trusted, bool refuse)
{
    // Both the finished slot and the fallback in ask() can reach this point; only the first call
    // counts.
    if (question.answered)
        return;
    question.answered = true;
    question.trusted = trusted;
    // Removed here so that later errors for the host start a new question instead of waiting on a
    // settled one.
    questions_.remove(host);
    if (trusted) {
        qCDebug(lcSecurity) << "Host" << host << "added to the trusted hosts";
        add(TrustedHost(host));
        if (!privateFlag)
            save();
    } else if (refuse) {
        qCDebug(lcSecurity) << "Host" << host << "refused - its certificate errors stand";
        refused_.insert(host);
    }
    // Wakes every awaitAnswer() loop that waits on this host.
    emit answered(host, trusted);
}
