/*
 * Runs RssReader with its own QNetworkAccessManager against three local endpoints: a plain HTTP
 * server, a TLS server and a TCP server that accepts connections but never replies. Tests add
 * feeds, or call fetch(), and then wait on a QSignalSpy of requestsDone until allAnswered confirms
 * that no feed still has a request open. Results are read back through folderModel() and
 * feedList(), and storedRows counts rows in ".feeddb" directly. initTestCase registers every route
 * once. init resets the environment and the request logs, and cleanup drops the sockets the silent
 * server collected.
 */
#include "localhttpserver.h"
#include "lumoratest.h"
#include "rss/feedstore.h"
#include "rss/rssfeedlistmodel.h"
#include "rss/rssfolderlistmodel.h"
#include "rss/rssreader.h"

#include <QNetworkAccessManager>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>

// The feed reader against local servers: where it fetches from, how every fetch ends, what it
// files, and what it keeps between runs.
class TestRssReader : public QObject {
    Q_OBJECT

    LocalHttpServer server_;
    LocalHttpServer tls_;
    // Takes connections and never answers.
    QTcpServer silent_;
    // Sockets accepted by silent_ are kept here so their connections stay open unanswered; cleanup
    // deletes them after each test.
    QList<QTcpSocket*> held_;

    static QByteArray rss(const QByteArray& title, int items, const QByteArray& prefix = "story")
    {
        QByteArray document = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title
            + "</title><link>http://news.test/</link>";
        for (int n = 1; n <= items; ++n)
            document += "<item><title>" + title + ' ' + QByteArray::number(n)
                + "</title><link>http://news.test/" + prefix + QByteArray::number(n)
                + "</link></item>";
        return document + "</channel></rss>";
    }

    struct Folder {
        QString name;
        QStringList articles;
    };

    // The folder of feed: its name and its articles' titles.
    static Folder folder(RssReader& reader, const QUrl& feed)
    {
        RssFolderListModel* model = reader.folderModel();
        const int row = model->folderOf(feed);
        if (row < 0)
            return { QStringLiteral("<none>"), {} };
        Folder result;
        const QModelIndex at = model->index(row, 0);
        const QString shown = at.data().toString();
        // Shown names end in " (count)", so "Café (1)" becomes "Café"; without " (" lastIndexOf
        // returns -1, and left(-1) keeps the whole text.
        result.name = shown.left(shown.lastIndexOf(QLatin1String(" (")));
        // A folder's child rows are its articles, read in model order.
        for (int i = 0; i < model->rowCount(at); ++i)
            result.articles << model->index(i, 0, at).data().toString();
        return result;
    }

    static QString failed() { return QStringLiteral("Fetching of feeds failed!"); }

    // Returns -1 when the database cannot be opened or queried, so that case differs from a true
    // count of 0.
    static int storedRows(const QString& location)
    {
        int rows = -1;
        {
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
            db.setDatabaseName(QStringLiteral(".feeddb"));
            QSqlQuery q(db);
            // Counts rows whose location text equals the given string exactly.
            if (db.open()
                && q.exec(QStringLiteral("SELECT count(*) FROM feeds WHERE location = '") + location
                          + QLatin1Char('\''))
                && q.next())
                rows = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
        return rows;
    }

    // A feed with requestId -1 has no request open; both this and isFetching() must agree before a
    // fetch counts as over.
    static bool allAnswered(RssReader& reader)
    {
        for (int row = 0; row < reader.feedList()->count(); ++row) {
            if (reader.feedList()->feed(row).requestId != -1)
                return false;
        }
        return !reader.isFetching();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server_.start());
        // The TLS server's certificate is trusted so the reader's handshake with it succeeds.
        QVERIFY(tls_.startTls());
        LocalHttpServer::trustTestCertificate();
        // Port 0 lets the system choose a free port; tests read it back through serverPort().
        QVERIFY(silent_.listen(QHostAddress::LocalHost, 0));
        connect(&silent_, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection in the loop, since several can queue up before this
            // slot runs.
            while (QTcpSocket* socket = silent_.nextPendingConnection())
                held_ << socket;
        });

        // The tests expect addresses such as /feed?id=1&lang=en to be answered with this
        // document's title.
        server_.setRoute("/feed", rss("Port and query", 2), "text/xml");
        LocalHttpServer::Response moved;
        moved.status = 302;
        // A relative redirect, which the reader must resolve against the moved address and then
        // follow.
        moved.headers << qMakePair(QByteArray("Location"), QByteArray("/feed?id=moved"));
        server_.setRoute("/moved", moved);
        // The body is in ISO-8859-1, as its declaration says; the test expects it decoded to
        // "Café" and "Été".
        server_.setRoute("/latin1.xml",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><title>"
                         "Caf\xe9</title><item><title>\xc9t\xe9</title><link>http://news.test/e"
                         "</link></item></channel></rss>",
                         "text/xml");
        server_.setRoute(
            "/atom.xml",
            "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Atom</title><entry>"
            "<title>Entry</title><link href=\"http://news.test/entry\"/></entry></feed>",
            "application/atom+xml");
        // Replacing the closing channel tag leaves two whole items followed by an unfinished one
        // and no end of document.
        server_.setRoute("/broken.xml", rss("Broken", 2).replace("</channel>", "<item><title>"),
                         "text/xml");
        tls_.setRoute("/secure.xml", rss("Secure", 1), "application/rss+xml");
    }

    void init()
    {
        TestEnvironment::current()->reset();
        server_.clearRequests();
        tls_.clearRequests();
    }

    void cleanup()
    {
        // Emptying held_ here is what lets aSilentServerStopsNoOther expect exactly three
        // connections of its own.
        qDeleteAll(held_);
        held_.clear();
    }

    // Each feed is asked at its own scheme, host, port, path and query; a redirect is followed.
    void fetchesEveryFeedFromItsOwnAddress()
    {
        QNetworkAccessManager manager;
        RssReader reader(&manager);
        const QUrl query = server_.url(QStringLiteral("/feed?id=1&lang=en"));
        const QUrl moved = server_.url(QStringLiteral("/moved"));
        const QUrl latin1 = server_.url(QStringLiteral("/latin1.xml"));
        const QUrl atom = server_.url(QStringLiteral("/atom.xml"));
        const QUrl secure = tls_.url(QStringLiteral("/secure.xml"));
        QSignalSpy done(&reader, &RssReader::requestsDone);
        // requestsDone fires once for each added feed, so five additions are awaited as five
        // signals.
        for (const QUrl& url : { query, moved, latin1, atom, secure })
            reader.addFeed(url);
        QTRY_VERIFY_WITH_TIMEOUT(done.count() == 5 && allAnswered(reader), 20000);

        QCOMPARE(server_.requestsFor("/feed?id=1&lang=en").size(), 1);
        QCOMPARE(server_.requestsFor("/moved").size(), 1);
        QCOMPARE(server_.requestsFor("/feed?id=moved").size(), 1);
        QCOMPARE(tls_.requestsFor("/secure.xml").size(), 1);

        const struct {
            QUrl feed;
            QString name;
            QStringList articles;
        } expected[] = {
            { query, "Port and query", { "Port and query 1", "Port and query 2" } },
            { moved, "Port and query", { "Port and query 1", "Port and query 2" } },
            { latin1, QString::fromUtf8("Café"), { QString::fromUtf8("Été") } },
            { atom, "Atom", { "Entry" } },
            { secure, "Secure", { "Secure 1" } },
        };
        for (const auto& feed : expected) {
            const Folder shown = folder(reader, feed.feed);
            QCOMPARE(shown.name, feed.name);
            QCOMPARE(shown.articles, feed.articles);
            const RssFeedListModel::Feed& listed
                = reader.feedList()->feed(reader.feedList()->indexOf(feed.feed));
            QCOMPARE(listed.title, feed.name);
            QCOMPARE(listed.articleCount, feed.articles.size());
        }
        // The feed list keeps the order feeds were added: row 2 is the third, latin1, shown with
        // its article count.
        QCOMPARE(reader.feedList()->index(2, 0).data().toString(), QString::fromUtf8("Café (1)"));
        // The folder for what has no feed is still the first.
        QCOMPARE(reader.folderModel()->index(0, 0).data().toString(),
                 QStringLiteral("New feeds folder (0)"));
    }

    // A failing feed is asked three times in all, then says so; its old articles stay.
    void failuresAreRetriedTwice()
    {
        // Listening and then closing again yields a local port that nothing listens on, so
        // requests to it are refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QUrl refused(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(closed.serverPort()));
        closed.close();
        bool answer = true;
        // The flag is read on every request, so the same address can succeed first and fail later.
        server_.setHandler("/flaky.xml", [&answer](const LocalHttpServer::Request&) {
            LocalHttpServer::Response response;
            response.status = answer ? 200 : 404;
            response.body = answer ? rss("Flaky", 3) : QByteArray();
            return response;
        });
        const QUrl missing = server_.url(QStringLiteral("/missing.xml"));
        const QUrl flaky = server_.url(QStringLiteral("/flaky.xml"));

        QNetworkAccessManager manager;
        RssReader reader(&manager);
        QSignalSpy done(&reader, &RssReader::requestsDone);
        reader.addFeed(flaky);
        QVERIFY(done.wait(10000));
        QCOMPARE(folder(reader, flaky).articles.size(), 3);

        answer = false;
        reader.addFeed(missing);
        reader.addFeed(refused);
        // One earlier signal plus one for each of the two new feeds makes three.
        QTRY_VERIFY_WITH_TIMEOUT(done.count() == 3 && allAnswered(reader), 20000);
        QCOMPARE(server_.requestsFor("/missing.xml").size(), 3);
        // Flaky is asked 1 + 3 times: its first successful answer, then three failing tries.
        QCOMPARE(server_.requestsFor("/flaky.xml").size(), 1 + 3);
        for (const QUrl& url : { missing, refused, flaky }) {
            QCOMPARE(folder(reader, url).name, failed());
            QCOMPARE(reader.feedList()->feed(reader.feedList()->indexOf(url)).title, failed());
        }
        // A failure renames the folder but keeps the three articles from the earlier success.
        QCOMPARE(folder(reader, flaky).articles.size(), 3);

        // The next fetch starts afresh and succeeds.
        answer = true;
        reader.fetch();
        QTRY_VERIFY_WITH_TIMEOUT(done.count() == 4 && allAnswered(reader), 20000);
        QCOMPARE(folder(reader, flaky).name, QStringLiteral("Flaky"));
        QCOMPARE(done.count(), 4);
    }

    // Feeds are fetched side by side: one server that never answers holds up nothing, and ends
    // after its time-out.
    void aSilentServerStopsNoOther()
    {
        QNetworkAccessManager manager;
        RssReader reader(&manager);
        // 300 ms keeps the silent server's tries short enough for the timeouts below.
        reader.setTimeout(300);
        const QUrl silent(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(silent_.serverPort()));
        const QUrl good = server_.url(QStringLiteral("/feed?id=good"));
        QSignalSpy done(&reader, &RssReader::requestsDone);
        reader.addFeed(silent);
        reader.addFeed(good);
        // The good feed is filed while the silent one is still waiting, so fetches run side by
        // side.
        QTRY_COMPARE_WITH_TIMEOUT(folder(reader, good).articles.size(), 2, 10000);
        QVERIFY(reader.isFetching());
        QCOMPARE(done.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(done.count() == 2 && allAnswered(reader), 20000);
        QCOMPARE(folder(reader, silent).name, failed());
        // Three connections reached the silent server, one per try of that feed.
        QCOMPARE(held_.size(), 3);
    }

    void requestsDoneOncePerFetch()
    {
        QNetworkAccessManager manager;
        RssReader reader(&manager);
        QSignalSpy done(&reader, &RssReader::requestsDone);
        // Nothing to fetch still ends.
        reader.fetch();
        // With no feeds the fetch still ends with exactly one requestsDone.
        QVERIFY(done.wait(5000));
        QCOMPARE(done.count(), 1);

        reader.addFeed(server_.url(QStringLiteral("/feed?id=twice")));
        reader.fetch();
        // One signal from the empty fetch, then one each from addFeed and fetch, makes three.
        QTRY_VERIFY_WITH_TIMEOUT(done.count() == 3 && allAnswered(reader), 10000);
        // The second fetch found the feed under way and did not ask again.
        QCOMPARE(server_.requestsFor("/feed?id=twice").size(), 1);

        // Refresh: asked again, articles replaced rather than added.
        reader.fetch();
        QVERIFY(done.wait(10000));
        QCOMPARE(server_.requestsFor("/feed?id=twice").size(), 2);
        // Two articles, not four: a refresh replaces the folder's articles rather than appending.
        QCOMPARE(folder(reader, server_.url(QStringLiteral("/feed?id=twice"))).articles.size(), 2);
        QCOMPARE(done.count(), 4);
    }

    // What a feed sends is read up to 10 MB; the rest is not fetched.
    void aHugeFeedIsCut()
    {
        QByteArray huge = "<?xml version=\"1.0\"?><rss><channel><title>Huge</title>";
        const QByteArray padding(4000, 'p');
        int items = 0;
        // Items of about 4 KB each fill the document past 20 MiB, roughly 5,100 items in all.
        while (huge.size() < 20 * 1024 * 1024) {
            const QByteArray n = QByteArray::number(++items);
            huge += "<item><title>Item " + n + "</title><link>http://h.test/" + n
                + "</link><description>" + padding + "</description></item>";
        }
        huge += "</channel></rss>";
        server_.setRoute("/huge.xml", huge, "text/xml");
        const QUrl url = server_.url(QStringLiteral("/huge.xml"));

        QNetworkAccessManager manager;
        RssReader reader(&manager);
        QSignalSpy done(&reader, &RssReader::requestsDone);
        reader.addFeed(url);
        QVERIFY(done.wait(30000));
        const Folder shown = folder(reader, url);
        QCOMPARE(shown.name, QStringLiteral("Huge"));
        const int read = shown.articles.size();
        // About 10 MB of about 20 MB is read, so roughly half the items, near 2,560, are expected,
        // within ten either way.
        QVERIFY2(read > items / 2 - 10 && read < items / 2 + 10, qPrintable(QString::number(read)));
        QCOMPARE(server_.requestsFor("/huge.xml").size(), 1);
    }

    void aBrokenFeedKeepsWhatWasRead()
    {
        QNetworkAccessManager manager;
        RssReader reader(&manager);
        QSignalSpy done(&reader, &RssReader::requestsDone);
        const QUrl url = server_.url(QStringLiteral("/broken.xml"));
        reader.addFeed(url);
        QVERIFY(done.wait(10000));
        const Folder shown = folder(reader, url);
        // Parsing stops at the unfinished item, so the folder says it failed but keeps the two
        // complete articles.
        QCOMPARE(shown.name, failed());
        QCOMPARE(shown.articles, (QStringList { "Broken 1", "Broken 2" }));
        QCOMPARE(server_.requestsFor("/broken.xml").size(), 1);
    }

    // Subscriptions are stored once, read back at the next start and fetched then.
    void subscriptionsOutliveTheRun()
    {
        const QUrl url = server_.url(QStringLiteral("/feed?id=kept"));
        const QUrl gone = server_.url(QStringLiteral("/atom.xml"));
        QNetworkAccessManager manager;
        {
            RssReader reader(&manager);
            QSignalSpy done(&reader, &RssReader::requestsDone);
            reader.addFeed(url);
            // Adding the same address twice still leaves a single stored row, as the check below
            // shows.
            reader.addFeed(url);
            reader.addFeed(gone);
            QTRY_VERIFY_WITH_TIMEOUT(done.count() == 3 && allAnswered(reader), 10000);
            reader.removeFeed(reader.folderModel()->index(reader.folderModel()->folderOf(gone), 0));
            QCOMPARE(reader.folderModel()->folderOf(gone), -1);
            QCOMPARE(reader.feedList()->indexOf(gone), -1);
            // Waits for one more requestsDone after the removal before the reader goes out of
            // scope.
            QVERIFY(done.wait(10000));
        }
        QCOMPARE(storedRows(url.toString()), 1);
        QCOMPARE(storedRows(gone.toString()), 0);
        // The request log is cleared so the check below sees only what the new reader asks for.
        server_.clearRequests();

        RssReader reader(&manager);
        // Read at start, shown by its address, not fetched yet.
        QCOMPARE(reader.feedList()->count(), 1);
        // Before any fetch the folder has no title from the feed, so its shown name is the address
        // itself.
        QCOMPARE(folder(reader, url).name, url.toString());
        QVERIFY(server_.requests().isEmpty());
        QSignalSpy done(&reader, &RssReader::requestsDone);
        reader.fetch();
        QVERIFY(done.wait(10000));
        QCOMPARE(folder(reader, url).name, QStringLiteral("Port and query"));
        QCOMPARE(server_.requestsFor("/feed?id=kept").size(), 1);
    }
};

LUMORA_TEST_MAIN(TestRssReader)
#include "tst_rssreader.moc"
