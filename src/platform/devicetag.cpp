#include "platform/devicetag.h"

#include <QNetworkInterface>

#include <optional>

static std::optional<QString> overrideTag;

QString DeviceTag::current()
{
    if (overrideTag)
        return *overrideTag;
    // Asked afresh each time: a USB radio may come and go while the browser runs.
    const QNetworkInterface wlan = QNetworkInterface::interfaceFromName(QStringLiteral("wlan0"));
    if (!wlan.isValid())
        return QString();
    return fromHardwareAddress(wlan.hardwareAddress());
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
