#ifndef FEEDSTORE_H
#define FEEDSTORE_H

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QUrl>

// The feed database ".feeddb": the addresses of the subscribed feeds, one row each. Creates the
// file on first start and reads the rows back at the next. It works on the one connection "feed",
// so one store is open at a time.
//
// A file that is not SQLite, is damaged or holds tables of another program is logged and left as
// it is: the store then reads nothing and refuses every write.
class FeedStore {
public:
    // fileName is resolved against the working directory.
    explicit FeedStore(const QString& fileName = defaultFileName());
    ~FeedStore();

    FeedStore(const FeedStore&) = delete;
    FeedStore& operator=(const FeedStore&) = delete;

    static QString defaultFileName();
    QString fileName() const { return fileName_; }
    bool isWritable() const { return db_.isOpen(); }

    // The addresses read when the file was opened, in the order they were subscribed, each once.
    QList<QUrl> locations() const { return locations_; }

    // Each write returns false (and logs why) when it was refused or failed.
    bool insert(const QUrl& location);
    // Every row of that address.
    bool remove(const QUrl& location);

private:
    void open();
    void refuse(const QString& reason);
    void readRows();
    // The next free key, or 0 when it cannot be told.
    int nextKey();

    QString fileName_;
    QSqlDatabase db_;
    QList<QUrl> locations_;
};

#endif
