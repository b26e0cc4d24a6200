#ifndef TRUSTEDHOSTSMANAGER_H
#define TRUSTEDHOSTSMANAGER_H

#include "security/trustedhost.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QSslError>
#include <QString>
#include <QVector>

#include <memory>

class DelayedSaver;
class QGraphicsScene;
class QNetworkReply;
class QUrl;

// The hosts whose certificate errors the user chose to ignore, kept in ".trusted.dga" (a Qt 4
// stream of host strings, sorted, nothing else), and the decision on every certificate error:
// ignore it for a trusted host, else ask once per host in the scene. One per process, created
// on first use; the main window shuts it down.
class TrustedHostsManager : public QObject {
    Q_OBJECT
public:
    // The manager, created and loaded from ".trusted.dga" on the first call (left empty while
    // browsing privately).
    static TrustedHostsManager* instance();
    static bool exists();
    // Hosts trusted while browsing privately are never written and are forgotten on leaving;
    // entering writes the list and empties it.
    static void privateBrowsing(bool on);
    static bool isPrivateBrowsing();
    // Saves (when asked to and not browsing privately) and destroys the manager.
    static void shutdown(bool save);
    // The user asked for url himself (typed it, tapped a link, reloaded): a refusal of its host's
    // certificate earlier in this run no longer keeps the question away.
    static void userOpened(const QUrl& url);
    static QString defaultFileName();

    // Replaces the list from fileName, which later saves write. Unreadable bytes are kept aside
    // before the next save; a file that cannot be read at all is never replaced.
    void load(const QString& fileName);
    // Writes the list now, atomically; never while browsing privately. False when not written.
    bool save();
    QString fileName() const { return fileName_; }

    bool isTrusted(const TrustedHost& host) const;
    // The hosts in ascending order.
    int count() const { return hosts_.size(); }
    TrustedHost at(int index) const { return hosts_.value(index); }
    QList<TrustedHost> hosts() const { return hosts_.toList(); }
    // Puts host in its place unless present; announced, not saved.
    void add(const TrustedHost& host);
    // Removes the host at index; not announced (the model that calls it does), not saved.
    void removeAt(int index);
    // Whether the user refused host's certificate in this run and has not asked for it since.
    bool isRefused(const QString& host) const { return refused_.contains(host); }

    // The decision on one reply's certificate errors, before its handshake goes on: ignored for
    // a trusted host; a refused host fails quietly; otherwise the user is asked in scene, and
    // errors of a host already asked about wait for that answer. Safe to call more than once for
    // one reply's errors (only the first call decides).
    void sslErrors(QNetworkReply* reply, const QList<QSslError>& errors, QGraphicsScene* scene);

signals:
    // The list changes other than through removeAt.
    void hostsAboutToBeReset();
    void hostsReset();
    // The question about host was answered.
    void answered(const QString& host, bool trusted);
    // A question about host is on screen.
    void asking(const QString& host);
    // Errors of host wait for the answer to the question on screen.
    void waiting(const QString& host);

private:
    struct Question {
        bool answered = false;
        bool trusted = false;
    };

    TrustedHostsManager();
    ~TrustedHostsManager() override;

    // Asks about host in scene and returns whether the user trusts it.
    bool ask(const QString& host, const QList<QSslError>& errors, QGraphicsScene* scene);
    // Waits for the open question about host and returns its answer.
    bool awaitAnswer(const QString& host, const QSharedPointer<Question>& question);
    void settle(const QString& host, Question& question, bool trusted, bool refuse);
    void clearHosts();
    QByteArray serialized() const;

    QString fileName_;
    QVector<TrustedHost> hosts_;
    std::unique_ptr<DelayedSaver> saver_;
    // The bytes the file holds as far as we know, so an unchanged list is not written again.
    QByteArray fileBytes_;
    QByteArray pending_;
    QSet<QString> refused_;
    QHash<QString, QSharedPointer<Question>> questions_;
};

#endif
