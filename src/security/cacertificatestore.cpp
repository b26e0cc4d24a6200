/*
 * Turns the PEM files of one directory into the CA list of Qt's default SSL configuration, and
 * restores Qt's own configuration when the directory yields nothing. The constructor and later
 * calls go through load, which reads each file with certificateFiles and readCertificate and keeps
 * the readable ones in certificates_. A file-local flag records whether our list is installed, so
 * switching back to the system authorities happens only once. When loading at start finds nothing,
 * copyBuiltinCertificates fills the directory from the built-in one for a later load.
 */
#include "security/cacertificatestore.h"

#include "security/securitylog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>

namespace {

// Qt's own default configuration, as it was before we installed a list of ours: it loads the
// system's authorities when a connection first needs them, which costs nothing at start.
bool ownListInstalled = false;
// The static copy is taken on the first call, which load makes before it installs anything, so it
// holds Qt's configuration as it was before any list of ours.
QSslConfiguration& systemConfiguration()
{
    static QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    return configuration;
}

} // namespace

CaCertificateStore::CaCertificateStore(const QString& directory, const QString& builtinDirectory)
    : builtin_(builtinDirectory)
{
    load(directory, true);
}

QString CaCertificateStore::defaultBuiltinDirectory()
{
    return QStringLiteral(LUMORA_BUILTIN_CERTIFICATES_DIR);
}

QStringList CaCertificateStore::certificateFiles(const QString& directory)
{
    QDir dir(directory);
    // QDir::Files without QDir::Hidden also skips dot files, so a hidden file is never loaded or
    // listed.
    dir.setNameFilters({ QStringLiteral("*") });
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    dir.setSorting(QDir::Name);
    return dir.entryList();
}

QSslCertificate CaCertificateStore::readCertificate(const QString& path, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QSslCertificate();
    };
    QFile file(path);
    // The size is checked before opening. A missing file has size 0 here, so it reaches open and
    // fails with Qt's error text.
    if (file.size() > maximumFileSize)
        return fail(
            QCoreApplication::translate("CaCertificateStore", "too large for a certificate"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // fromData may find several certificates in one file, but only the first is returned. The read
    // stops at maximumFileSize, so the size check above and this limit agree.
    const QList<QSslCertificate> certificates
        = QSslCertificate::fromData(file.read(maximumFileSize), QSsl::Pem);
    if (certificates.isEmpty() || certificates.first().isNull())
        return fail(QCoreApplication::translate("CaCertificateStore", "no PEM certificate in it"));
    return certificates.first();
}

void CaCertificateStore::load(const QString& directory, bool allowSystemFallback)
{
    // Clearing first means a reload that finds nothing leaves certificates() empty rather than
    // stale.
    certificates_.clear();
    for (const QString& name : certificateFiles(directory)) {
        QString why;
        const QSslCertificate certificate = readCertificate(QDir(directory).filePath(name), &why);
        if (certificate.isNull())
            qCDebug(lcSecurity) << "CaCertificateStore: not installed" << name << why;
        else
            certificates_ << certificate;
    }

    // This also covers a missing or unreadable directory, because certificateFiles then returns no
    // names.
    if (certificates_.isEmpty()) {
        // An empty list would make every secure site fail.
        system_ = true;
        qCDebug(lcSecurity) << "loaded system CA certificates: no usable certificate in"
                            << directory;
        if (ownListInstalled) {
            QSslConfiguration::setDefaultConfiguration(systemConfiguration());
            ownListInstalled = false;
        }
        if (allowSystemFallback)
            copyBuiltinCertificates(directory);
        return;
    }

    system_ = false;
    qCDebug(lcSecurity).noquote() << "loaded" << certificates_.size() << "certificates from"
                                  << QLatin1Char('"') + directory + QLatin1Char('"');
    // Copying the saved system configuration keeps its other settings; only the CA list is
    // replaced.
    QSslConfiguration configuration = systemConfiguration();
    configuration.setCaCertificates(certificates_);
    QSslConfiguration::setDefaultConfiguration(configuration);
    ownListInstalled = true;
}

void CaCertificateStore::copyBuiltinCertificates(const QString& directory) const
{
    const QStringList names = certificateFiles(builtin_);
    if (names.isEmpty())
        return;
    const QFileInfo target(directory);
    if (!target.isDir() || !target.isWritable()) {
        qCDebug(lcSecurity) << "CaCertificateStore: cannot copy the built-in certificates into"
                            << directory
                            << (target.isDir() ? "(not writable)" : "(no such directory)");
        return;
    }
    int copied = 0;
    // Files already present under the same name are left alone. The first failed copy stops the
    // loop, so the logged count covers only the files copied before it.
    for (const QString& name : names) {
        const QString destination = QDir(directory).filePath(name);
        if (QFileInfo::exists(destination))
            continue;
        QFile source(QDir(builtin_).filePath(name));
        if (!source.copy(destination)) {
            qCDebug(lcSecurity) << "CaCertificateStore: cannot copy" << name << "into" << directory
                                << source.errorString();
            break;
        }
        ++copied;
    }
    qCDebug(lcSecurity) << "CaCertificateStore: copied" << copied << "built-in certificates into"
                        << directory;
}
