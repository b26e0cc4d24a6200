#ifndef CERTIFICATEPROBLEM_H
#define CERTIFICATEPROBLEM_H

#include <QList>
#include <QSslError>
#include <QStringList>

// What is wrong with a server's certificate in words a user can check: each error as Qt reports
// it, then who issued the certificate and how long it is valid. The question and the error page
// both show it.
namespace CertificateProblem {

QStringList describe(const QList<QSslError>& errors);

} // namespace CertificateProblem

#endif
