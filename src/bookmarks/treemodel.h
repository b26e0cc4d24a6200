#ifndef TREEMODEL_H
#define TREEMODEL_H

#include <QAbstractItemModel>
#include <QPixmap>
#include <QSqlDatabase>

class BookmarkItem;
class QSqlQuery;

// The user's bookmarks: a home page in row 0, top-level bookmarks, then folders of bookmarks.
// Shown by the bookmarks dialog and the only code that reads or writes ".bookmarkdb"; every change
// is written at once.
class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles { FolderRole = Qt::UserRole, LocationRole, PriorityRole };

    explicit TreeModel(QObject* parent = nullptr);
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
    // index when nothing was added.
    QModelIndex addItem(const QList<QVariant>& data, const QPixmap& pixmap,
                        const QModelIndex& parent = QModelIndex());
    // values: name, location. saveTo is "root" or the name of a top-level folder.
    void updateItem(const QModelIndex& index, const QList<QVariant>& values, const QString& saveTo);
    QModelIndex removeItem(const QModelIndex& index);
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
    bool isWritable() const { return db_.isOpen(); }

private:
    void openDatabase();
    // Checks that the file is an SQLite database holding our tables (or none yet).
    bool checkDatabase();
    void refuseDatabase(const QString& reason);
    void load();
    bool loadItems(const QString& sql, BookmarkItem* parent);
    bool readItem(const QSqlQuery& query, BookmarkItem* item);
    void addHelpPageAsHomePage();
    void resetRoot();
    bool canWrite() const;

    QModelIndex indexOf(BookmarkItem* item) const;
    void setItemKey(BookmarkItem* item);
    bool insertToDB(BookmarkItem* item);
    bool updateInDB(BookmarkItem* item);
    bool updateHomepageInDB();
    bool deleteFromDB(BookmarkItem* item);
    bool prepareInsert(BookmarkItem* item, QSqlQuery& query);
    void prepareUpdate(BookmarkItem* item, QSqlQuery& query);
    void prepareUpdateHomepage(QSqlQuery& query);
    void prepareDelete(BookmarkItem* item, QSqlQuery& query);
    void prepareDeleteFolder(BookmarkItem* item, QSqlQuery& query);
    bool execute(QSqlQuery& query);
    // Moves item among its siblings towards row 0 while it outranks the row above.
    void bubbleUp(BookmarkItem* item, bool foldersOnly);

    BookmarkItem* rootItem_ = nullptr;
    QSqlDatabase db_;
    QString connectionName_;
    QList<QVariant> pendingData_;
    QPixmap pendingPixmap_;
    BookmarkItem* pendingItem_ = nullptr;
    BookmarkItem* homePage_ = nullptr;
    int loadRow_ = 0;
};

#endif
