#include "security/trustedhost.h"

#include <QDataStream>

// Only the host string is written, and reading sets it back.
QDataStream& operator<<(QDataStream& out, const TrustedHost& host)
{
    return out << host.host();
}

QDataStream& operator>>(QDataStream& in, TrustedHost& host)
{
    QString name;
    in >> name;
    host.setHost(name);
    return in;
}
