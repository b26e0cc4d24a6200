/*
 * Fetches subscribed feeds and feeds their results into two models: the feed list, backed by a
 * store, and the folder tree. fetch() gives each idle feed a new request id and sends a GET
 * through request(). readFrom() gathers the body up to a size cap. requestFinished() either
 * retries under the same id, fails the feed, or parses the body into both models. A feed's
 * requestId in the list ties a reply back to its current row even after rows move. When no reply
 * is left, handleRequestsDone() emits requestsDone() once for each fetch() still owed.
 */
#include "rss/rssreader.h"

#include "rss/feedparser.h"
#include "rss/feedstore.h"
#include "rss/rssfeedlistmodel.h"
#include "rss/rssfolderlistmodel.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcRss)

RssReader::RssReader(QNetworkAccessManager* manager, QObject* parent,
                     QSharedPointer<FeedStore> store)
    : QObject(parent), manager_(manager), feeds_(new RssFeedListModel(std::move(store), this)),
      folders_(new RssFolderListModel(this))
{
    // The feedless folder comes first; folderOf() never matches it, so feed updates never rename
    // it.
    folders_->addFolder(tr("New feeds folder"));
    for (int row = 0; row < feeds_->count(); ++row) {
        const RssFeedListModel::Feed& feed = feeds_->feed(row);
        folders_->addFolder(feed.title, feed.location);
    }
}

RssReader::~RssReader()
{
    // The manager may go first, and its replies with it.
    if (!manager_)
        return;
    // The keys are copied and the hash cleared before aborting, so nothing walks replies_ while
    // replies are torn down.
    const QList<QNetworkReply*> replies = replies_.keys();
    replies_.clear();
    for (QNetworkReply* reply : replies) {
        // Disconnecting before abort() keeps the finished signal from reaching a reader that is
        // being destroyed.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

bool RssReader::isSubscribed(const QUrl& feedUrl) const
{
    return feeds_->indexOf(feedUrl) >= 0;
}

void RssReader::fetch()
{
    qCDebug(lcRss) << "RssReader::fetch()";
    qCDebug(lcRss) << "FEEDS SIZE:" << feeds_->count();
    // Each call is owed one requestsDone(), even when it sends nothing new.
    ++fetchesOwed_;
    for (int row = 0; row < feeds_->count(); ++row) {
        // A feed under way is not asked twice; its answer serves this fetch too.
        if (feeds_->feed(row).requestId != -1)
            continue;
        // Ids only grow, so a late reply can never match a feed that was given a newer id.
        const int id = nextId_++;
        attempts_.insert(id, 0);
        feeds_->setRequestId(row, id);
        request(row, id);
    }
    // With nothing in flight, for example no feeds or every one failing at once, the signal is
    // queued so it arrives after fetch() returns, as it would after real replies.
    if (replies_.isEmpty())
        QMetaObject::invokeMethod(this, &RssReader::handleRequestsDone, Qt::QueuedConnection);
}

void RssReader::request(int row, int id)
{
    const QUrl url = feeds_->feed(row).location;
    const QString scheme = url.scheme().toLower();
    ++attempts_[id];
    if (!manager_ || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCDebug(lcRss).noquote() << "RssReader: not fetched:" << url.toString();
        // Attempts are set to the maximum so this feed is not retried.
        attempts_[id] = maxAttempts;
        failed(row);
        return;
    }
    QNetworkRequest request(url);
    // Redirects from https to http are refused, and at most maxRedirects are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(timeout_);
    request.setRawHeader("Accept",
                         "application/rss+xml, application/atom+xml, application/xml;q=0.9, "
                         "text/xml;q=0.9, */*;q=0.8");
    QNetworkReply* reply = manager_->get(request);
    // The reply maps to its feed's id, an empty body and no cut.
    replies_.insert(reply, { id, QByteArray(), false });
    connect(reply, &QNetworkReply::readyRead, this, &RssReader::readData);
    connect(reply, &QNetworkReply::finished, this, &RssReader::requestFinished);
}

void RssReader::readData()
{
    readFrom(qobject_cast<QNetworkReply*>(sender()));
}

void RssReader::readFrom(QNetworkReply* reply)
{
    auto pending = replies_.find(reply);
    if (pending == replies_.end() || pending->cut)
        return;
    // At most one byte past the limit is read. For example, with 10 bytes to go it asks for 11; if
    // all 11 arrive, the body is over the limit and gets cut.
    pending->body += reply->read(maxDocumentSize + 1 - pending->body.size());
    if (pending->body.size() <= maxDocumentSize)
        return;
    qCDebug(lcRss).noquote() << "RssReader: the feed at" << reply->url().toString()
                             << "is larger than" << maxDocumentSize << "bytes; it is cut there";
    pending->body.truncate(maxDocumentSize);
    pending->cut = true;
    reply->abort();
}

void RssReader::requestFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || !replies_.contains(reply))
        return;
    // The rest of the body is read only for a complete, error-free reply.
    if (!replies_.value(reply).cut && reply->error() == QNetworkReply::NoError)
        readFrom(reply);
    // The entry is taken out before a retry, since request() may insert a new reply under the same
    // id.
    const Request done = replies_.take(reply);
    reply->deleteLater();
    const bool error = !done.cut && reply->error() != QNetworkReply::NoError;

    // A feed removed meanwhile has no row any more.
    const int row = feeds_->rowOfRequest(done.id);
    if (row >= 0) {
        if (error) {
            qCDebug(lcRss) << "RssReader::requestFinished(): Error in request! connId ==" << done.id
                           << reply->errorString();
            // The id is kept across retries, so its attempts add up to maxAttempts in total, 3 by
            // default.
            if (attempts_.value(done.id) < maxAttempts)
                request(row, done.id);
            else
                failed(row);
        } else {
            // Clearing the id lets the next fetch() ask this feed again.
            feeds_->setRequestId(row, -1);
            attempts_.remove(done.id);
            parseRss(row, done.body, !done.cut);
        }
    }
    // A retry sent above keeps replies_ non-empty, so the fetch is not reported as done yet.
    if (replies_.isEmpty())
        handleRequestsDone();
}

void RssReader::failed(int row)
{
    const int id = feeds_->feed(row).requestId;
    attempts_.remove(id);
    feeds_->setRequestId(row, -1);
    const QString text = tr("Fetching of feeds failed!");
    feeds_->setTitle(row, text);
    // folderOf() may give -1, which setFolderName() ignores.
    folders_->setFolderName(folders_->folderOf(feeds_->feed(row).location), text);
}

void RssReader::parseRss(int row, const QByteArray& body, bool complete)
{
    const RssFeedListModel::Feed& feed = feeds_->feed(row);
    const FeedParser::Result result = FeedParser::parse(body, feed.location, complete);
    // The address is copied here, before the model updates below.
    const QUrl location = feed.location;
    // A feed whose document has no title shows its address.
    QString title = result.title.isEmpty() ? location.toString() : result.title;
    if (result.error) {
        qCDebug(lcRss) << "RssReader::requestFinished(): ERROR IN RETRIEVED XML !!!";
        title = tr("Fetching of feeds failed!");
    }
    feeds_->setTitle(row, title);
    feeds_->setArticleCount(row, result.articles.size());
    const int folder = folders_->folderOf(location);
    folders_->setFolderName(folder, title);
    // The parsed articles replace the folder's old ones even when the parse reported an error.
    folders_->setArticles(folder, result.articles);
}

void RssReader::handleRequestsDone()
{
    // A queued call may come after real replies have already paid the fetches owed, and then it
    // does nothing.
    if (!replies_.isEmpty() || fetchesOwed_ == 0)
        return;
    qCDebug(lcRss) << "RssReader::handleRequestsDone(): Requests done!";
    feeds_->refresh();
    // The count first: a slot may fetch again.
    for (int owed = std::exchange(fetchesOwed_, 0); owed > 0; --owed)
        emit requestsDone();
}

void RssReader::addFeed(const QUrl& feedUrl)
{
    qCDebug(lcRss).noquote() << "RssReader: addFeed(" << feedUrl.toString() << ")";
    if (feedUrl.isEmpty() || !feedUrl.isValid())
        return;
    // An already subscribed feed is not added again, but a fetch still follows.
    if (!isSubscribed(feedUrl)) {
        feeds_->appendFeed(feedUrl);
        feeds_->insertIntoDatabase(feedUrl);
        folders_->addFolder(feedUrl.toString(), feedUrl);
    }
    fetch();
}

void RssReader::removeFeed(const QModelIndex& index)
{
    QUrl location;
    // A folder's FeedRole is empty for articles and the feedless folder, so those return below.
    if (index.model() == folders_)
        location = index.data(RssFolderListModel::FeedRole).toUrl();
    else if (index.model() == feeds_ && index.isValid())
        location = feeds_->feed(index.row()).location;
    const int row = feeds_->indexOf(location);
    if (location.isEmpty() || row < 0)
        return;
    feeds_->deleteFromDatabase(location);
    const int id = feeds_->feed(row).requestId;
    // A feed has at most one reply in flight under its id. An idle feed has id -1, which matches
    // none.
    for (auto it = replies_.begin(); it != replies_.end(); ++it) {
        if (it->id == id) {
            QNetworkReply* reply = it.key();
            replies_.erase(it);
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
            reply->deleteLater();
            break;
        }
    }
    attempts_.remove(id);
    feeds_->removeFeed(row);
    folders_->removeFolder(folders_->folderOf(location));
    // The fetch that follows pays its own requestsDone(), queued if nothing else is in flight.
    fetch();
}
