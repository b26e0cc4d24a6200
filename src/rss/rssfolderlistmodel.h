#ifndef RSSFOLDERLISTMODEL_H
#define RSSFOLDERLISTMODEL_H

#include "rss/feedparser.h"

#include <QAbstractItemModel>
#include <QUrl>
#include <QVector>

#include <memory>
#include <vector>

// The articles the RSS dialog shows, as a tree: folders at the top, one per subscribed feed and
// named by its channel title, each holding that feed's articles (title and link).
class RssFolderListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles {
        // An article's address (a QUrl); nothing for a folder.
        LinkRole = Qt::UserRole + 1,
        // The address of the feed a folder shows; nothing for an article or a folder of no feed.
        FeedRole,
    };

    explicit RssFolderListModel(QObject* parent = nullptr);
    ~RssFolderListModel() override;

    // Adds a folder at the end; feed empty for a folder of no feed.
    void addFolder(const QString& name, const QUrl& feed = QUrl());
    // The row of the folder of that feed, or -1.
    int folderOf(const QUrl& feed) const;
    void setFolderName(int row, const QString& name);
    // The folder's articles become these.
    void setArticles(int row, const QVector<FeedParser::Article>& articles);
    void removeFolder(int row);
    int folderCount() const { return int(folders_.size()); }
    int articleCount(int row) const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    struct Folder {
        QString name;
        QUrl feed;
        QVector<FeedParser::Article> articles;
    };
    // The folder an index lies in (its own for a folder), or null.
    Folder* folderAt(const QModelIndex& index) const;
    int rowOf(const Folder* folder) const;

    // Held by pointer: an article's index points at its folder, which stays put as others come
    // and go.
    std::vector<std::unique_ptr<Folder>> folders_;
};

#endif
