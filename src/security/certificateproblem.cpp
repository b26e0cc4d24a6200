/*
 * Turns a list of SSL errors into lines a user can read: each distinct error text once, then the
 * issuer and the validity period of the first certificate any error carries. When no error carries
 * a certificate, only the error texts are returned.
 */
#include "security/certificateproblem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSslCertificate>

namespace CertificateProblem {

static QString issuerOf(const QSslCertificate& certificate)
{
    QStringList names;
    // Organization comes first, then common name. A common name equal to the organization is
    // dropped, so an issuer with O "X" and CN "X" shows as "X", and one with O "X" and CN "Y"
    // shows as "X / Y".
    for (QSslCertificate::SubjectInfo field :
         { QSslCertificate::Organization, QSslCertificate::CommonName }) {
        const QString name = certificate.issuerInfo(field).join(QStringLiteral(", "));
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names.join(QStringLiteral(" / "));
}

QStringList describe(const QList<QSslError>& errors)
{
    QStringList lines;
    QSslCertificate certificate;
    for (const QSslError& error : errors) {
        const QString text = error.errorString();
        if (!text.isEmpty() && !lines.contains(text))
            lines << text;
        // Only the first certificate found is described, even when later errors concern other
        // certificates in the chain.
        if (certificate.isNull())
            certificate = error.certificate();
    }
    if (certificate.isNull())
        return lines;
    const QString issuer = issuerOf(certificate);
    if (!issuer.isEmpty())
        lines << QCoreApplication::translate("CertificateProblem", "Issued by: %1").arg(issuer);
    // Dates are converted to UTC before formatting, so the same certificate shows the same days in
    // every time zone.
    const QString format = QStringLiteral("yyyy-MM-dd");
    lines << QCoreApplication::translate("CertificateProblem", "Valid from %1 to %2")
                 .arg(certificate.effectiveDate().toUTC().toString(format),
                      certificate.expiryDate().toUTC().toString(format));
    return lines;
}

} // namespace CertificateProblem
