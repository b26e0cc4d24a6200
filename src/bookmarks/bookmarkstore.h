#ifndef BOOKMARKSTORE_H
#define BOOKMARKSTORE_H

#include <QSet>
#include <QSqlDatabase>
#include <QString>

class BookmarkItem;
class QPixmap;
class QSqlQuery;

// The bookmark database ".bookmarkdb": checks that the file is ours and whole before using it,
// creates it on first start, reads its rows into a tree and writes single rows. The tree model
// shows what it reads; new tabs ask it for the home page without building the model. It needs no
// window: open any file, load it, and drive a TreeModel over it.
//
// A file that is not ours, cannot be read or turns out damaged is logged and left as it is: the
// store then reads nothing and refuses every write.
class BookmarkStore {
public:
    // fileName is resolved against the working directory.
    explicit BookmarkStore(const QString& fileName = defaultFileName());
    ~BookmarkStore();

    BookmarkStore(const BookmarkStore&) = delete;
    BookmarkStore& operator=(const BookmarkStore&) = delete;

    static QString defaultFileName();
    QString fileName() const { return fileName_; }

    // False when the file is not usable (see above); every write is then refused.
    bool isWritable() const { return db_.isOpen(); }

    // The home page's address ("help" for the help page), or empty when there is none.
    QString homePage();

    // Reads every row under root (which must have no children yet): the home page, the top-level
    // bookmarks, the folders, each folder's bookmarks. Rows that cannot be read are skipped, and
    // so is a row met a second time. A file found damaged while reading is refused and root is
    // left empty; returns false then.
    bool load(BookmarkItem* root);

    // Each write returns false (and logs why) when it was refused or failed.
    // Stores a new row for item, giving it the next free key when it has none; its parent key
    // is taken from its parent node.
    bool insert(BookmarkItem* item);
    // Writes name, location, level, parent key and priority of the row with item's key; false
    // too when no row has that key.
    bool update(const BookmarkItem* item);
    // The row of the home page (priority -1) takes the priority and icon of formerHome.
    bool demoteHomePage(const BookmarkItem* formerHome);
    // A bookmark: every row with its name and address. A folder: its own row and its bookmarks'
    // rows, by key, all or none.
    bool remove(const BookmarkItem* item);
    // Every bookmark; the tables stay.
    bool clear();

private:
    void open();
    // Checks that the file is a whole SQLite database holding our tables (or none yet).
    bool check();
    // Creates the tables and the help page as home page in an empty file.
    void create();
    void refuse(const QString& reason);
    bool canWrite() const;
    bool execute(QSqlQuery& query);
    // Rows in the table, or -1 when they cannot be counted.
    int rowCount();
    // Runs query and appends the rows it reads to parent (up to wanted of them, or all), each
    // key once; folders are skipped when childrenOnly. False when the query failed or gave more
    // than bound rows: the file is damaged.
    bool readRows(QSqlQuery& query, BookmarkItem* parent, bool childrenOnly, int bound,
                  QSet<int>& keys, int wanted = -1);
    static bool readItem(const QSqlQuery& query, BookmarkItem* item);
    int nextKey(bool* ok);
    static void prepareDelete(const BookmarkItem* item, QSqlQuery& query);

    QString fileName_;
    QString connectionName_;
    QSqlDatabase db_;
};

#endif
