#ifndef EXCEPTIONSAUTHENTICATIONMODEL_H
#define EXCEPTIONSAUTHENTICATIONMODEL_H

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// The exceptions table: the sites for which the user chose never to save a login. It reports
// three columns like the saved-logins table; only the first has a title and values.
class ExceptionsAuthenticationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ExceptionsAuthenticationModel(QObject* parent = nullptr);

    void load();
    void clear();
    // Removes the row's site from the exceptions file, then the row.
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
        QString site;
        QString group; // the site key the record is filed under
    };

    QVector<Row> rows_;
    Row pending_;
};

#endif
