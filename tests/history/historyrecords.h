#ifndef HISTORYRECORDS_H
#define HISTORYRECORDS_H

#include "app/paths.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

// Builds history file records byte by byte, independently of QDataStream, so the tests pin the
// layout older versions wrote: a null title, the address, then the visit time as a quint32 Julian
// day, quint32 milliseconds since midnight and one time-spec byte, all big-endian.
namespace HistoryRecords {

inline void appendUInt32(QByteArray& bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

// 0xff is what Qt 5 writes for local time in the Qt 4 layout; Qt 4 itself wrote 0 or 1.
inline QByteArray record(const QString& url, const QDate& day, quint32 msecs = 12 * 3600 * 1000,
                         quint8 spec = 0xff)
{
    QByteArray bytes;
    appendUInt32(bytes, 0xffffffff);
    appendUInt32(bytes, quint32(url.size() * 2));
    for (const QChar c : url) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    appendUInt32(bytes, quint32(day.toJulianDay()));
    appendUInt32(bytes, msecs);
    bytes.append(char(spec));
    return bytes;
}

inline QDate daysAgo(int days)
{
    return QDate::currentDate().addDays(-days);
}

inline void writeHistoryFile(const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(Paths::historyFile()).absolutePath());
    QFile file(Paths::historyFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

inline QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace HistoryRecords

#endif
