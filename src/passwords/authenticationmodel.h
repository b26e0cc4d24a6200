#ifndef AUTHENTICATIONMODEL_H
#define AUTHENTICATIONMODEL_H

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// The saved-logins table of the passwords dialog: site, user name and password (masked by
// default), one row per readable record of the saved-logins file.
class AuthenticationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AuthenticationModel(QObject* parent = nullptr);

    void load();
    void clear();
    // Flips the mask and shows the table again with it.
    void toggleMask();
    bool isMasked() const { return masked_; }
    // Removes the row's site from the saved-logins file, then the row.
    void removeEntry(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        QStringList values; // site, user name, password or its mask
        QString group; // the site key the record is filed under
    };

    QStringList titles_;
    QVector<Row> rows_;
    Row pending_;
    bool masked_ = true;
};

#endif
