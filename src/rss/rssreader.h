#ifndef RSSREADER_H
#define RSSREADER_H

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QUrl>

class FeedStore;
class QNetworkAccessManager;
class QNetworkReply;
class RssFeedListModel;
class RssFolderListModel;

// Fetches the subscribed feeds through the browser's network access manager (so cookies, proxies
// and the certificate decision apply) and files their articles into the folder model. All feeds
// are fetched at once, each from its own address; a fetch that fails is tried twice more, one
// that hangs ends after the time-out. Nothing touches the network until fetch() is called.
class RssReader : public QObject {
    Q_OBJECT
public:
    // Larger documents are cut here and read as far as they go.
    static constexpr qint64 maxDocumentSize = 10 * 1024 * 1024;
    static constexpr int maxAttempts = 3;
    static constexpr int maxRedirects = 5;
    static constexpr int defaultTimeout = 20000;

    // The store defaults to the feed database in the working directory.
    explicit RssReader(QNetworkAccessManager* manager, QObject* parent = nullptr,
                       QSharedPointer<FeedStore> store = QSharedPointer<FeedStore>());
    ~RssReader() override;

    RssFeedListModel* feedList() const { return feeds_; }
    RssFolderListModel* folderModel() const { return folders_; }
    bool isSubscribed(const QUrl& feedUrl) const;
    // Whether a fetch is under way.
    bool isFetching() const { return !replies_.isEmpty(); }

    // Milliseconds a fetch may go without receiving anything before it counts as failed.
    void setTimeout(int milliseconds) { timeout_ = milliseconds; }
    int timeout() const { return timeout_; }

signals:
    // Every feed is answered; once for every fetch() that ended.
    void requestsDone();

public slots:
    // Fetches every feed that is not being fetched already.
    void fetch();
    // Subscribes and fetches.
    void addFeed(const QUrl& feedUrl);
    // Unsubscribes the feed shown at index: a folder of the folder model or a row of the list.
    void removeFeed(const QModelIndex& index);

private slots:
    void readData();
    void requestFinished();

private:
    struct Request {
        int id = -1;
        QByteArray body;
        bool cut = false;
    };
    // Takes what arrived, up to the largest document read.
    void readFrom(QNetworkReply* reply);
    // Sends the request of the feed in row under id.
    void request(int row, int id);
    void parseRss(int row, const QByteArray& body, bool complete);
    void failed(int row);
    void handleRequestsDone();

    QPointer<QNetworkAccessManager> manager_;
    RssFeedListModel* feeds_;
    RssFolderListModel* folders_;
    QHash<QNetworkReply*, Request> replies_;
    // Attempts made so far, by request id.
    QHash<int, int> attempts_;
    int nextId_ = 1;
    // fetch() calls whose requestsDone() is still to come.
    int fetchesOwed_ = 0;
    int timeout_ = defaultTimeout;
};

#endif
