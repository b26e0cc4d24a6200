#include "platform/devicetag.h"

#include <QNetworkInterface>

#include <optional>

static std::optional<QString> overrideTag;

QString DeviceTag::current()
{
    if (overrideTag)
        return *overrideTag;
    // Asked once: the radio is built in, and the query (a netlink dump of every interface) cost
    // more than the cipher work of a token.
    static const QString tag = [] {
        const QNetworkInterface wlan
            = QNetworkInterface::interfaceFromName(QStringLiteral("wlan0"));
        return wlan.isValid() ? fromHardwareAddress(wlan.hardwareAddress()) : QString();
    }();
    return tag;
}

QString DeviceTag::fromHardwareAddress(const QString& address)
{
    QString digits = address;
    digits.remove(QLatin1Char(':'));
    return digits.right(6);
}

void DeviceTag::setOverride(const QString& tag)
{
    overrideTag = tag;
}

void DeviceTag::clearOverride()
{
    overrideTag.reset();
}
