#ifndef CACERTIFICATESTORE_H
#define CACERTIFICATESTORE_H

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

// The certificate authorities every secure connection trusts: the PEM files of one directory
// become the CA list of Qt's default SSL configuration. A directory that yields no usable
// certificate never leaves the browser without authorities: the system's are kept then.
class CaCertificateStore {
public:
    // Installs the directory's certificates; when it has none, the system's are used and the
    // certificates compiled into the build (builtinDirectory) are copied into it for the next
    // start.
    explicit CaCertificateStore(const QString& directory,
                                const QString& builtinDirectory = defaultBuiltinDirectory());

    // Installs the directory's certificates, or the system's when it yields none. With
    // allowSystemFallback (at start) an empty directory is also filled from the built-in ones.
    void load(const QString& directory, bool allowSystemFallback);

    // The authorities installed last, or none while the system's are in use.
    QList<QSslCertificate> certificates() const { return certificates_; }
    bool usesSystemCertificates() const { return system_; }

    // The directory of certificates the build was configured with.
    static QString defaultBuiltinDirectory();
    // The regular files of a certificate directory (no links, no sub-directories), by name.
    static QStringList certificateFiles(const QString& directory);
    // The first PEM certificate of a file; null when it cannot be read, holds none or is far too
    // large for a certificate. why, when given, says which.
    static QSslCertificate readCertificate(const QString& path, QString* why = nullptr);
    // No certificate file comes near this; a larger one is not read at all.
    static constexpr qint64 maximumFileSize = 1024 * 1024;

private:
    void copyBuiltinCertificates(const QString& directory) const;

    QString builtin_;
    QList<QSslCertificate> certificates_;
    bool system_ = false;
};

#endif
