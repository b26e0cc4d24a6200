/*
 * Presents the certificate directory as a two-column table, organisation and common name, with one
 * row per regular file in name order. reload rebuilds all rows from disk through
 * CaCertificateStore's helpers. Unreadable files stay in the table, greyed out, so they can still
 * be found and deleted. removeCertificate and importFile change the directory itself. Removal
 * drops the row in place, while imports need a reload to appear.
 */
#include "security/certificationmodel.h"

#include "security/cacertificatestore.h"
#include "security/securitylog.h"

#include <QBrush>
#include <QDir>
#include <QFile>
#include <QFileInfo>

CertificationModel::CertificationModel(const QString& directory, QObject* parent)
    : QAbstractTableModel(parent), directory_(directory)
{
    reload();
}

void CertificationModel::reload()
{
    beginResetModel();
    rows_.clear();
    for (const QString& name : CaCertificateStore::certificateFiles(directory_)) {
        Row row;
        row.fileName = name;
        row.certificate = CaCertificateStore::readCertificate(QDir(directory_).filePath(name));
        // An unreadable row keeps a null certificate; data and isReadable use that to grey it out
        // and report it.
        if (row.certificate.isNull()) {
            row.organisation = tr("Unreadable file");
            row.commonName = name;
        } else {
            row.organisation = row.certificate.subjectInfo(QSslCertificate::Organization)
                                   .join(QStringLiteral(", "));
            row.commonName = row.certificate.subjectInfo(QSslCertificate::CommonName)
                                 .join(QStringLiteral(", "));
        }
        rows_ << row;
    }
    endResetModel();
}

int CertificationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

int CertificationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CertificationModel::data(const QModelIndex& index, int role) const
{
    // Any index outside the rows or the two columns yields an empty value instead of reading past
    // rows_.
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size() || index.column() < 0
        || index.column() > 1)
        return QVariant();
    const Row& row = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? row.organisation : row.commonName;
    case Qt::ToolTipRole:
        return row.fileName;
    case Qt::ForegroundRole:
        if (row.certificate.isNull())
            return QBrush(Qt::gray);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant CertificationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Organisation");
    if (section == 1)
        return tr("Common name");
    return QVariant();
}

Qt::ItemFlags CertificationModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool CertificationModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0 || parent.isValid())
        return false;
    // The begin and end calls add nothing to rows_, so rowCount is unchanged afterwards.
    beginInsertRows(parent, row, row + count - 1);
    endInsertRows();
    return true;
}

bool CertificationModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Example: with 3 rows, row 2 and count 1 passes (2+1 = 3), while row 2 and count 2 is
    // refused.
    if (count < 1 || row < 0 || row + count > rows_.size() || parent.isValid())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    rows_.remove(row, count);
    endRemoveRows();
    return true;
}

QString CertificationModel::fileName(int row) const
{
    // value() returns an empty Row for an out-of-range index, so this gives an empty name and
    // certificate() a null certificate.
    return rows_.value(row).fileName;
}

QSslCertificate CertificationModel::certificate(int row) const
{
    return rows_.value(row).certificate;
}

bool CertificationModel::isReadable(int row) const
{
    return row >= 0 && row < rows_.size() && !rows_.at(row).certificate.isNull();
}

bool CertificationModel::removeCertificate(const QModelIndex& index, QString* why)
{
    if (!index.isValid() || index.row() >= rows_.size())
        return false;
    const QString name = rows_.at(index.row()).fileName;
    QFile file(QDir(directory_).filePath(name));
    // Already gone is as good as deleted.
    if (file.exists() && !file.remove()) {
        if (why) {
            const QFileInfo folder(directory_);
            *why = folder.isWritable()
                ? tr("%1 could not be deleted: %2").arg(name, file.errorString())
                : tr("%1 could not be deleted: the certificate directory %2 is not writable "
                     "for you.")
                      .arg(name, directory_);
        }
        qCDebug(lcSecurity) << "CertificationModel: cannot delete" << file.fileName()
                            << file.errorString();
        return false;
    }
    removeRows(index.row(), 1);
    return true;
}

bool CertificationModel::importFile(const QString& path, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString name = QFileInfo(path).fileName();
    QString problem;
    // The source must hold a readable certificate before anything is checked in the directory, so
    // a bad file is reported even when the name is free.
    if (CaCertificateStore::readCertificate(path, &problem).isNull())
        return fail(tr("%1 cannot be imported: %2.").arg(name, problem));
    const QFileInfo folder(directory_);
    if (!folder.isDir())
        return fail(tr("%1 cannot be imported: the certificate directory %2 does not exist.")
                        .arg(name, directory_));
    const QString destination = QDir(directory_).filePath(name);
    QFile source(path);
    if (QFileInfo::exists(destination)) {
        QFile existing(destination);
        // An existing file of the same name counts as success only when its first
        // maximumFileSize+1 bytes equal the source's, so importing the same file twice is
        // harmless. A file of that name with other contents is refused and never overwritten.
        if (existing.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly)
            && existing.read(CaCertificateStore::maximumFileSize + 1)
                == source.read(CaCertificateStore::maximumFileSize + 1))
            return true;
        return fail(tr("%1 cannot be imported: another certificate of that name is in %2.")
                        .arg(name, directory_));
    }
    // Writability is checked only here, after the duplicate test, so an identical file still
    // succeeds in a read-only directory.
    if (!folder.isWritable())
        return fail(tr("%1 cannot be imported: the certificate directory %2 is not writable for "
                       "you.")
                        .arg(name, directory_));
    if (!source.copy(destination))
        return fail(
            tr("%1 cannot be imported into %2: %3").arg(name, directory_, source.errorString()));
    return true;
}

void CertificationModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}
