#ifndef TREEMODEL_H
#define TREEMODEL_H

#include <QAbstractItemModel>
#include <QPixmap>
#include <QSharedPointer>

class BookmarkItem;
class BookmarkStore;

// The user's bookmarks: a home page in row 0, top-level bookmarks, then folders of bookmarks.
// Shown by the bookmarks dialog; every change is written at once through its BookmarkStore.
class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles { FolderRole = Qt::UserRole, LocationRole, PriorityRole };

    // Over ".bookmarkdb" in the working directory.
    explicit TreeModel(QObject* parent = nullptr);
    // Over a store that others share (the main window asks it for the home page).
    explicit TreeModel(QSharedPointer<BookmarkStore> store, QObject* parent = nullptr);
    ~TreeModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Role 34: the home page position; role 32: top-level rows by folder flag; otherwise rows
    // and their children by name ("*" for all). start, hits and flags are not used.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags
                          = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    BookmarkItem* homePage() const { return homePage_; }
    BookmarkItem* itemFromIndex(const QModelIndex& index) const;
    // data: parentLevel, name, location, priority, isFolder. Returns the new row, or an invalid
    // index when nothing was added: an empty name, a bookmark without address, a second home
    // page, a parent that is not a top-level folder, or a folder or home page inside a folder.
    QModelIndex addItem(const QList<QVariant>& data, const QPixmap& pixmap,
                        const QModelIndex& parent = QModelIndex());
    // values: name, location. saveTo is "root" or the name of a top-level folder. An empty name,
    // or a bookmark without address, is refused.
    void updateItem(const QModelIndex& index, const QList<QVariant>& values, const QString& saveTo);
    QModelIndex removeItem(const QModelIndex& index);
    // Refused for an empty name or address.
    void setHomePage(const QString& name, const QString& location);
    void clearAll();
    void increasePriority(const QModelIndex& index);
    QString parentName(const QModelIndex& index) const;
    QModelIndexList indexesForNames(const QStringList& names) const;
    QStringList namesForIndexes(const QModelIndexList& indexes) const;
    QList<BookmarkItem*> itemsForIndexes(const QModelIndexList& indexes) const;
    // The row's icon, decoded from the stored image on first use.
    static QPixmap icon(BookmarkItem* item);
    // Changes the icon shown for a row (an opened or closed folder); not stored.
    void setIcon(const QModelIndex& index, const QPixmap& pixmap);

    // False when the file could not be opened or is not a bookmark database we may write to;
    // then the tree stays empty and every change is refused.
    bool isWritable() const;
    BookmarkStore* store() const { return store_.data(); }

private:
    void load();
    void addHelpPageAsHomePage();
    void resetRoot();
    bool canWrite() const;
    // False (and logged) for a row the loader would skip: no name, or a bookmark without address.
    static bool isStorable(const QString& name, const QString& location, bool isFolder);

    QModelIndex indexOf(BookmarkItem* item) const;
    // Moves item among its siblings towards row 0 while it outranks the row above.
    void bubbleUp(BookmarkItem* item, bool foldersOnly);

    QSharedPointer<BookmarkStore> store_;
    BookmarkItem* rootItem_ = nullptr;
    QList<QVariant> pendingData_;
    QPixmap pendingPixmap_;
    BookmarkItem* homePage_ = nullptr;
};

#endif
