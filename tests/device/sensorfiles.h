#ifndef SENSORFILES_H
#define SENSORFILES_H

#include "platform/sensorsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

// Fake sensor files under a test's sensor root.
namespace SensorFiles {

inline void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The handheld's accelerometer and slide switch, as its drivers write them.
inline void writeHandheld(const QString& root, int x, int y, int z,
                          const QByteArray& slide = "closed\n")
{
    writeFile(QDir(root).filePath(QLatin1String(SensorSource::coordFile)),
              QByteArray::number(x) + ' ' + QByteArray::number(y) + ' ' + QByteArray::number(z)
                  + '\n');
    writeFile(QDir(root).filePath(QLatin1String(SensorSource::slideFile)), slide);
}

} // namespace SensorFiles

#endif
