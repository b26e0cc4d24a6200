#ifndef DEVICETAG_H
#define DEVICETAG_H

#include <QString>

// Identifies this handset inside credential tokens: the last six hexadecimal digits of the
// hardware address of "wlan0", or empty where the device has no such interface.
class DeviceTag {
public:
    static QString current();

    // "00:1A:2B:3C:4D:5E" gives "3C4D5E": colons dropped, last six characters kept.
    static QString fromHardwareAddress(const QString& address);

    // Test seam: makes current() return tag (empty included) until clearOverride().
    static void setOverride(const QString& tag);
    static void clearOverride();
};

#endif
