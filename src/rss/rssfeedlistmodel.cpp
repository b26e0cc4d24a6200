/*
 * Shows the subscriptions as a flat, one-column Qt item model over a vector of Feed records,
 * seeded once from the store's stored addresses. After that the rows and the store change
 * separately: appendFeed and removeFeed touch only the rows, insertIntoDatabase and
 * deleteFromDatabase only the store. Rows are found again by address or by the id of their running
 * fetch. Drag and drop carries display texts in a private MIME type, and a drop inserts new rows
 * titled with them.
 */
#include "rss/rssfeedlistmodel.h"

#include "rss/feedstore.h"

#include <QBrush>
#include <QDataStream>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMimeData>

Q_LOGGING_CATEGORY(lcRss, "lumora.rss")

namespace {
const char* const listMimeType = "application/vnd.text.list";
} // namespace

RssFeedListModel::RssFeedListModel(QSharedPointer<FeedStore> store, QObject* parent)
    : QAbstractItemModel(parent),
      store_(store ? std::move(store) : QSharedPointer<FeedStore>::create())
{
    const QList<QUrl> stored = store_->locations();
    feeds_.reserve(stored.size());
    // Until the first fetch tells the channel's title, a feed is shown by its address.
    for (const QUrl& location : stored)
        feeds_.append({ location, location.toString(), 0, -1 });
}

RssFeedListModel::~RssFeedListModel() = default;

bool RssFeedListModel::insertIntoDatabase(const QUrl& location)
{
    return store_->insert(location);
}

bool RssFeedListModel::deleteFromDatabase(const QUrl& location)
{
    return store_->remove(location);
}

int RssFeedListModel::indexOf(const QUrl& location) const
{
    for (int row = 0; row < feeds_.size(); ++row) {
        if (feeds_.at(row).location == location)
            return row;
    }
    return -1;
}

int RssFeedListModel::rowOfRequest(int requestId) const
{
    // Negative ids never match, so asking for -1 does not find an idle row.
    if (requestId < 0)
        return -1;
    for (int row = 0; row < feeds_.size(); ++row) {
        if (feeds_.at(row).requestId == requestId)
            return row;
    }
    return -1;
}

void RssFeedListModel::changed(int row)
{
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at);
}

void RssFeedListModel::setTitle(int row, const QString& title)
{
    feeds_[row].title = title;
    changed(row);
}

void RssFeedListModel::setArticleCount(int row, int count)
{
    feeds_[row].articleCount = count;
    changed(row);
}

void RssFeedListModel::setRequestId(int row, int requestId)
{
    // No dataChanged: nothing that data() returns depends on the request id.
    feeds_[row].requestId = requestId;
}

void RssFeedListModel::appendFeed(const QUrl& location)
{
    beginInsertRows(QModelIndex(), feeds_.size(), feeds_.size());
    feeds_.append({ location, location.toString(), 0, -1 });
    endInsertRows();
}

void RssFeedListModel::removeFeed(int row)
{
    // Through removeRows, so an out-of-range row is ignored.
    removeRows(row, 1);
}

void RssFeedListModel::refresh()
{
    // An empty reset makes views query every row again without changing the data.
    beginResetModel();
    endResetModel();
}

QModelIndex RssFeedListModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only top-level cells in column 0 exist; any other position gets an invalid index.
    if (parent.isValid() || column != 0 || row < 0 || row >= feeds_.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex RssFeedListModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int RssFeedListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : feeds_.size();
}

int RssFeedListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant RssFeedListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= feeds_.size()) {
        qCDebug(lcRss) << "RssFeedListModel::data(): index was not valid!";
        return QVariant();
    }
    const Feed& feed = feeds_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A title "News" with 12 articles shows as "News (12)".
        return QString(feed.title + QStringLiteral(" (") + QString::number(feed.articleCount)
                       + QLatin1Char(')'));
    case Qt::BackgroundRole:
        return QBrush(index.row() % 2 ? QColor(0xf0, 0xf0, 0xf0) : QColor(Qt::white));
    case Qt::ToolTipRole:
        return feed.location.toString();
    // Every other role, edit role included, gives the address.
    default:
        return feed.location.toString();
    }
}

QVariant RssFeedListModel::headerData(int, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole)
        return tr("Feeds");
    return QVariant();
}

Qt::ItemFlags RssFeedListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Every row can be edited, and an edit changes only its title (see setData).
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEditable;
}

bool RssFeedListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this || role != Qt::EditRole)
        return false;
    // Only the title changes; the address, and so the store, are left as they are.
    setTitle(index.row(), value.toString());
    return true;
}

bool RssFeedListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row > feeds_.size() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    // New rows are default Feeds: no address, empty title, no articles, no request.
    feeds_.insert(row, count, Feed());
    endInsertRows();
    return true;
}

bool RssFeedListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > feeds_.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    feeds_.remove(row, count);
    endRemoveRows();
    return true;
}

QStringList RssFeedListModel::mimeTypes() const
{
    return { QLatin1String(listMimeType) };
}

QMimeData* RssFeedListModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    // The display texts (title and count) are written, not the addresses, so dropped rows carry no
    // location.
    for (const QModelIndex& index : indexes) {
        if (index.isValid())
            stream << data(index, Qt::DisplayRole).toString();
    }
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(listMimeType), encoded);
    return mime;
}

bool RssFeedListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                    int column, const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !data->hasFormat(QLatin1String(listMimeType)) || column > 0)
        return false;
    int at = row;
    // An out-of-range row means a drop onto an item or onto empty space: the texts go before that
    // item, or at the end; with 4 rows, row -1 and no parent gives 4.
    if (at < 0 || at > feeds_.size())
        at = parent.isValid() ? parent.row() : feeds_.size();
    QByteArray encoded = data->data(QLatin1String(listMimeType));
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    QStringList texts;
    // The stream says how long each text is; a short stream ends the reading.
    while (!stream.atEnd()) {
        QString text;
        stream >> text;
        if (stream.status() != QDataStream::Ok)
            break;
        texts << text;
    }
    if (texts.isEmpty())
        return false;
    // All rows are inserted first, then titled in turn from at onwards.
    insertRows(at, texts.size());
    for (const QString& text : qAsConst(texts))
        setData(index(at++, 0), text, Qt::EditRole);
    return true;
}

Qt::DropActions RssFeedListModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}
