#ifndef RSSFEEDLISTMODEL_H
#define RSSFEEDLISTMODEL_H

#include <QAbstractItemModel>
#include <QSharedPointer>
#include <QUrl>
#include <QVector>

class FeedStore;

// The subscribed feeds, in the order they were subscribed: address, channel title, number of
// articles and the id of the fetch under way. The subscriptions are kept by a FeedStore, whose
// stored rows the list starts with.
class RssFeedListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Feed {
        QUrl location;
        QString title;
        int articleCount = 0;
        int requestId = -1;
    };

    // Opens the store when none is given (the default feed database).
    explicit RssFeedListModel(QSharedPointer<FeedStore> store = QSharedPointer<FeedStore>(),
                              QObject* parent = nullptr);
    ~RssFeedListModel() override;

    FeedStore* store() const { return store_.data(); }

    // The subscription rows of the database.
    bool insertIntoDatabase(const QUrl& location);
    bool deleteFromDatabase(const QUrl& location);

    int count() const { return feeds_.size(); }
    const Feed& feed(int row) const { return feeds_.at(row); }
    // The row of the feed with that address (as stored) or that request, or -1.
    int indexOf(const QUrl& location) const;
    int rowOfRequest(int requestId) const;
    void setTitle(int row, const QString& title);
    void setArticleCount(int row, int count);
    void setRequestId(int row, int requestId);
    void appendFeed(const QUrl& location);
    void removeFeed(int row);
    // Lets views redraw every row.
    void refresh();

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;

private:
    void changed(int row);

    QSharedPointer<FeedStore> store_;
    QVector<Feed> feeds_;
};

#endif
