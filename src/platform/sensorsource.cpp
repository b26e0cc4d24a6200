/*
 * Picks, once at construction, where orientation samples come from under a root directory: the
 * handheld coordinate file when it exists, else the first IIO device in name order that has raw x,
 * y and z files. read() then gives the coordinates as text, with IIO samples scaled to milli-g.
 */
#include "platform/sensorsource.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcSensors, "lumora.platform.sensors")

static QString defaultSensorRoot = QStringLiteral("/");

static constexpr double standardGravity = 9.80665;

static bool readSmallFile(const QString& path, QString* text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Sysfs attributes are a few bytes; never read more than a page.
    *text = QString::fromLatin1(file.read(4096));
    return true;
}

static bool readNumber(const QString& path, double* value)
{
    QString text;
    if (!readSmallFile(path, &text))
        return false;
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok;
}

QString SensorSource::defaultRoot()
{
    return defaultSensorRoot;
}

void SensorSource::setDefaultRoot(const QString& root)
{
    defaultSensorRoot = root;
}

SensorSource::SensorSource(const QString& root)
{
    // An empty root takes the default root as set when the source is built.
    const QDir base(root.isEmpty() ? defaultSensorRoot : root);
    coordPath_ = base.filePath(QLatin1String(coordFile));
    slidePath_ = base.filePath(QLatin1String(slideFile));
    if (QFile::exists(coordPath_)) {
        kind_ = Kind::Handheld;
        return;
    }

    const QDir devices(base.filePath(QLatin1String(iioDevices)));
    const QStringList names = devices.entryList({ QStringLiteral("iio:device*") },
                                                QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    static const char* const axes[3] = { "x", "y", "z" };
    for (const QString& name : names) {
        const QDir device(devices.filePath(name));
        bool complete = true;
        for (const char* axis : axes)
            complete = complete
                && device.exists(QStringLiteral("in_accel_%1_raw").arg(QLatin1String(axis)));
        if (!complete)
            continue;
        // IIO values times the scale are m/s²; the decision expects milli-g as the handheld gives.
        double shared = 1.0;
        readNumber(device.filePath(QStringLiteral("in_accel_scale")), &shared);
        for (int i = 0; i < 3; ++i) {
            double scale = shared;
            readNumber(
                device.filePath(QStringLiteral("in_accel_%1_scale").arg(QLatin1String(axes[i]))),
                &scale);
            // Example: a scale of 0.0098 m/s² per count gives 0.0098 / 9.80665 × 1000 ≈ 0.9993, so
            // a raw 1000 reads as 999.
            iioScale_[i] = scale / standardGravity * 1000.0;
        }
        kind_ = Kind::Iio;
        iioDirectory_ = device.absolutePath();
        qCDebug(lcSensors) << "SensorSource: IIO accelerometer" << iioDirectory_;
        return;
    }
    qCDebug(lcSensors) << "SensorSource: no orientation sensor";
}

bool SensorSource::read(QString* coordinates, QString* slide) const
{
    switch (kind_) {
    case Kind::Handheld:
        // Both files or no sample, as on the handheld.
        return readSmallFile(coordPath_, coordinates) && readSmallFile(slidePath_, slide);
    case Kind::Iio:
        // The IIO device has no slide, so slide is emptied rather than left from an earlier call.
        slide->clear();
        return readIio(coordinates);
    case Kind::None:
        break;
    }
    return false;
}

bool SensorSource::readIio(QString* coordinates) const
{
    static const char* const axes[3] = { "x", "y", "z" };
    QStringList values;
    const QDir device(iioDirectory_);
    for (int i = 0; i < 3; ++i) {
        double raw = 0;
        // One unreadable axis fails the whole sample and leaves coordinates untouched.
        if (!readNumber(
                device.filePath(QStringLiteral("in_accel_%1_raw").arg(QLatin1String(axes[i]))),
                &raw))
            return false;
        // Rounded to the nearest whole milli-g; the joined result reads like "12 -980 35".
        values.append(QString::number(std::lround(raw * iioScale_[i])));
    }
    *coordinates = values.join(QLatin1Char(' '));
    return true;
}
