#ifndef CERTIFICATIONMODEL_H
#define CERTIFICATIONMODEL_H

#include <QAbstractTableModel>
#include <QSslCertificate>
#include <QStringList>
#include <QVector>

// The files of the certificate directory as a table of organisation and common name, one row
// per file. A file that holds no readable certificate is a row too, marked unreadable.
class CertificationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CertificationModel(const QString& directory, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Rows come from the directory alone: these only announce.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    QString directory() const { return directory_; }
    // Lists the directory again.
    void reload();
    // Deletes the file of index's row and drops the row. False, with why, when the file stays.
    bool removeCertificate(const QModelIndex& index, QString* why);
    // Copies a certificate file into the directory under its own name. False, with why, when
    // it is not there afterwards.
    bool importFile(const QString& path, QString* why);
    void clear();

    QString fileName(int row) const;
    QSslCertificate certificate(int row) const;
    bool isReadable(int row) const;

private:
    struct Row {
        QString fileName;
        QSslCertificate certificate;
        QString organisation;
        QString commonName;
    };

    QString directory_;
    QVector<Row> rows_;
};

#endif
