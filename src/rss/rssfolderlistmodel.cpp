/*
 * Holds the RSS dialog's tree in two levels: folders at the top and their articles under them, one
 * column wide. A folder's index carries a null internal pointer, and an article's index carries
 * its Folder. Because of that, parent() and data() can tell the two apart, and folderAt() can
 * reach the folder without a row lookup. Folders live behind unique_ptr, so those pointers stay
 * valid while other folders are inserted or erased. parent() recovers a folder's row by scanning
 * for its address. Dragging packs display texts under the one list type; drops are accepted but
 * change nothing.
 */
#include "rss/rssfolderlistmodel.h"

#include <QDataStream>
#include <QIODevice>
#include <QIcon>
#include <QMimeData>

namespace {
// The only type mimeTypes() offers and mimeData() writes, so a view accepts a drag from this
// model.
const char* const listMimeType = "application/vnd.text.list";
} // namespace

RssFolderListModel::RssFolderListModel(QObject* parent) : QAbstractItemModel(parent) { }

RssFolderListModel::~RssFolderListModel() = default;

void RssFolderListModel::addFolder(const QString& name, const QUrl& feed)
{
    // The new folder goes after the last one. beginInsertRows must come before push_back so
    // attached views see the count change around the insert.
    const int row = int(folders_.size());
    beginInsertRows(QModelIndex(), row, row);
    auto folder = std::make_unique<Folder>();
    folder->name = name;
    folder->feed = feed;
    folders_.push_back(std::move(folder));
    endInsertRows();
}

int RssFolderListModel::folderOf(const QUrl& feed) const
{
    // An empty feed never matches, so the feedless folder cannot be found by an empty address.
    if (feed.isEmpty())
        return -1;
    for (size_t row = 0; row < folders_.size(); ++row) {
        if (folders_[row]->feed == feed)
            return int(row);
    }
    return -1;
}

void RssFolderListModel::setFolderName(int row, const QString& name)
{
    // Out-of-range rows are ignored, including the -1 that folderOf() returns for an unknown feed.
    if (row < 0 || row >= folderCount())
        return;
    folders_[row]->name = name;
    const QModelIndex at = index(row, 0);
    // Only the folder row changes, and its text includes the article count.
    emit dataChanged(at, at);
}

void RssFolderListModel::setArticles(int row, const QVector<FeedParser::Article>& articles)
{
    if (row < 0 || row >= folderCount())
        return;
    Folder* folder = folders_[row].get();
    const QModelIndex at = index(row, 0);
    // The old articles are removed before the new ones are inserted. Views drop every old article
    // index before new ones exist. For example, 3 articles replaced by 5 gives remove 0..2, insert
    // 0..4, and the folder then shows "Name (5)".
    if (!folder->articles.isEmpty()) {
        beginRemoveRows(at, 0, folder->articles.size() - 1);
        folder->articles.clear();
        endRemoveRows();
    }
    if (!articles.isEmpty()) {
        beginInsertRows(at, 0, articles.size() - 1);
        folder->articles = articles;
        endInsertRows();
    }
    // The folder's display text carries the article count, so the folder row is announced as
    // changed too.
    emit dataChanged(at, at);
}

void RssFolderListModel::removeFolder(int row)
{
    // removeRows() rejects a negative or too-large row, so folderOf()'s -1 removes nothing.
    removeRows(row, 1);
}

int RssFolderListModel::articleCount(int row) const
{
    return row >= 0 && row < folderCount() ? folders_[row]->articles.size() : 0;
}

RssFolderListModel::Folder* RssFolderListModel::folderAt(const QModelIndex& index) const
{
    // An index from another model is refused before its internal pointer is cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // An article index points straight at its folder.
    if (auto* folder = static_cast<Folder*>(index.internalPointer()))
        return folder;
    // A folder index has no pointer and is looked up by its row.
    return index.row() < folderCount() ? folders_[index.row()].get() : nullptr;
}

int RssFolderListModel::rowOf(const Folder* folder) const
{
    // This is a linear scan by identity. It gives -1 once the folder has been erased.
    for (size_t row = 0; row < folders_.size(); ++row) {
        if (folders_[row].get() == folder)
            return int(row);
    }
    return -1;
}

QModelIndex RssFolderListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row < folderCount() ? createIndex(row, 0, nullptr) : QModelIndex();
    // Articles hold no children.
    if (parent.internalPointer() || parent.model() != this)
        return QModelIndex();
    Folder* folder = folderAt(parent);
    if (!folder || row >= folder->articles.size())
        return QModelIndex();
    // The article's index stores its folder, so parent() and data() can find it without knowing
    // the folder's row.
    return createIndex(row, 0, folder);
}

QModelIndex RssFolderListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !child.internalPointer())
        return QModelIndex();
    // The folder's current row is found by scanning, because other folders may have moved it since
    // the index was made.
    const int row = rowOf(static_cast<const Folder*>(child.internalPointer()));
    return row < 0 ? QModelIndex() : createIndex(row, 0, nullptr);
}

int RssFolderListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return folderCount();
    // Only folders, whose pointer is null, have children.
    if (parent.internalPointer())
        return 0;
    const Folder* folder = folderAt(parent);
    return folder ? folder->articles.size() : 0;
}

int RssFolderListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant RssFolderListModel::data(const QModelIndex& index, int role) const
{
    const Folder* folder = folderAt(index);
    if (!folder)
        return QVariant();
    const bool isArticle = index.internalPointer() != nullptr;
    // An article index may outlive a shorter article list set by setArticles(), so its row is
    // checked again.
    if (isArticle && index.row() >= folder->articles.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (isArticle)
            return folder->articles.at(index.row()).title;
        // For example, a folder named "Tech" with 12 articles shows "Tech (12)".
        return QString(folder->name + QStringLiteral(" (")
                       + QString::number(folder->articles.size()) + QLatin1Char(')'));
    case Qt::DecorationRole: {
        if (isArticle)
            return QVariant();
        // The icon is built once, on the first folder drawn.
        static const QIcon folderIcon(QStringLiteral(":/buttons/data/png/folder_close.png"));
        return folderIcon;
    }
    case Qt::ToolTipRole:
        if (isArticle)
            return folder->articles.at(index.row()).link.toString();
        return folder->feed.toString();
    case LinkRole:
        return isArticle ? QVariant(folder->articles.at(index.row()).link) : QVariant();
    case FeedRole:
        // The folder with no feed yields nothing here, so the dialog can use validity to mean "a
        // deletable feed".
        return isArticle || folder->feed.isEmpty() ? QVariant() : QVariant(folder->feed);
    default:
        return QVariant();
    }
}

bool RssFolderListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Folder* folder = folderAt(index);
    // Only edits are taken. An article's edit changes its title; a folder's edit changes its name,
    // while the count suffix is still computed in data().
    if (!folder || role != Qt::EditRole)
        return false;
    if (index.internalPointer()) {
        if (index.row() >= folder->articles.size())
            return false;
        folder->articles[index.row()].title = value.toString();
    } else {
        folder->name = value.toString();
    }
    emit dataChanged(index, index);
    return true;
}

QVariant RssFolderListModel::headerData(int, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole)
        return tr("News");
    return QVariant();
}

Qt::ItemFlags RssFolderListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (!index.internalPointer())
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QStringList RssFolderListModel::mimeTypes() const
{
    return { QLatin1String(listMimeType) };
}

QMimeData* RssFolderListModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    // Each valid index writes one QString in the order given; a folder writes its text with the
    // count suffix.
    for (const QModelIndex& index : indexes) {
        if (index.isValid())
            stream << data(index, Qt::DisplayRole).toString();
    }
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(listMimeType), encoded);
    return mime;
}

// Folders and articles come from the feeds alone: a drop is taken and changes nothing.
bool RssFolderListModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int,
                                      const QModelIndex&)
{
    return true;
}

Qt::DropActions RssFolderListModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool RssFolderListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0)
        return false;
    if (!parent.isValid()) {
        // A row equal to the folder count appends.
        if (row > folderCount())
            return false;
        beginInsertRows(QModelIndex(), row, row + count - 1);
        // Each insert goes at the same position, so the count new, feedless folders end up at
        // row..row+count-1.
        for (int i = 0; i < count; ++i)
            folders_.insert(folders_.begin() + row, std::make_unique<Folder>());
        endInsertRows();
        return true;
    }
    Folder* folder = parent.internalPointer() ? nullptr : folderAt(parent);
    // Articles can only be inserted under a folder of this model, never under an article.
    if (!folder || row > folder->articles.size())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    folder->articles.insert(row, count, FeedParser::Article());
    endInsertRows();
    return true;
}

bool RssFolderListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0)
        return false;
    if (!parent.isValid()) {
        // The whole range must exist, or nothing is removed.
        if (row + count > folderCount())
            return false;
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        // Erasing frees the Folder objects, so the removal notice must go out first to drop
        // article indexes that point at them.
        folders_.erase(folders_.begin() + row, folders_.begin() + row + count);
        endRemoveRows();
        return true;
    }
    Folder* folder = parent.internalPointer() ? nullptr : folderAt(parent);
    // As with folders, an article range that runs past the end removes nothing.
    if (!folder || row + count > folder->articles.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    folder->articles.remove(row, count);
    endRemoveRows();
    return true;
}
