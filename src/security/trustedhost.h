#ifndef TRUSTEDHOST_H
#define TRUSTEDHOST_H

#include <QString>

class QDataStream;

// A host whose certificate errors the user chose to ignore, named exactly as QUrl::host() gives
// it. Compared and ordered by that string alone, case-sensitively.
class TrustedHost {
public:
    TrustedHost() = default;
    explicit TrustedHost(const QString& host) : host_(host) { }
    virtual ~TrustedHost() = default;
    TrustedHost(const TrustedHost&) = default;
    TrustedHost& operator=(const TrustedHost&) = default;
    TrustedHost(TrustedHost&&) noexcept = default;
    TrustedHost& operator=(TrustedHost&&) noexcept = default;

    QString host() const { return host_; }
    void setHost(const QString& host) { host_ = host; }

    bool operator==(const TrustedHost& other) const { return host_ == other.host_; }
    bool operator!=(const TrustedHost& other) const { return host_ != other.host_; }
    bool operator<(const TrustedHost& other) const { return host_ < other.host_; }

private:
    QString host_;
};

// The host string alone, as the trusted hosts file holds it.
QDataStream& operator<<(QDataStream& out, const TrustedHost& host);
QDataStream& operator>>(QDataStream& in, TrustedHost& host);

#endif
