// The history file: a Qt 4 stream of title, address and time per visit.
#include "fuzzsupport.h"

#include "app/paths.h"
#include "history/history.h"

#include <QDataStream>
#include <QObject>

namespace {

// What the file's bytes hold, read as the file's layout says, independently of History: the
// records up to the first that does not read whole, and whether all of it read.
QList<HistoryItem> records(const QByteArray& bytes, bool* whole)
{
    QList<HistoryItem> items;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_6);
    *whole = true;
    while (!in.atEnd()) {
        HistoryItem item;
        in >> item.title >> item.url >> item.dateTime;
        if (in.status() != QDataStream::Ok || !item.dateTime.isValid()) {
            *whole = false;
            break;
        }
        items << item;
    }
    return items;
}

QStringList urls(const QList<HistoryItem>& items)
{
    QStringList list;
    for (const HistoryItem& item : items) {
        if (!item.url.isEmpty())
            list << item.url;
    }
    list.removeDuplicates();
    list.sort();
    return list;
}

QString describe(const QList<HistoryItem>& items)
{
    QStringList lines;
    for (const HistoryItem& item : items)
        lines << item.url + QLatin1Char(' ') + item.dateTime.toString(Qt::ISODateWithMs);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QVector<QByteArray> Fuzz::seeds()
{
    QVector<QByteArray> seeds;
    const QStringList visits[] = {
        {},
        { QStringLiteral("http://127.0.0.1:8801/library/index.html") },
        { QStringLiteral("http://example.org/"), QStringLiteral("https://a.example/x?y=1#z"),
          QStringLiteral("file:///home/user/page.html"), QStringLiteral("http://example.org/") },
    };
    for (const QStringList& urls : visits) {
        QObject parent;
        auto* history = new History(&parent);
        for (const QString& url : urls)
            history->addHistoryEntry(url);
        history->save();
        seeds << readFile(history->fileName());
        startAfresh();
    }
    return seeds;
}

void Fuzz::run(const QByteArray& data)
{
    const QString fileName = Paths::historyFile();
    writeFile(fileName, data);
    bool whole = false;
    const QList<HistoryItem> inFile = records(data, &whole);

    QList<HistoryItem> read;
    {
        QObject parent;
        auto* history = new History(&parent);
        history->load();
        read = history->items();
        // Whatever was read comes back: the same addresses, each visit once a day.
        FUZZ_CHECK(urls(read) == urls(inFile), describe(read));
        // A new visit makes the next save replace the file.
        history->addHistoryEntry(QStringLiteral("http://fuzz.example/"));
        FUZZ_CHECK(history->save(), QStringLiteral("not saved"));
    }
    checkDamagedCopies(fileName, data);
    // Bytes that could not be read are never lost: the file is set aside before it is replaced.
    FUZZ_CHECK(whole || data.isEmpty() || hasDamagedCopy(fileName),
               QStringLiteral("damaged history replaced without a copy"));

    QObject parent;
    auto* again = new History(&parent);
    again->load();
    QList<HistoryItem> expected = read;
    const QList<HistoryItem> reread = again->items();
    FUZZ_CHECK(reread.size() == expected.size() + 1 || reread.size() == expected.size(),
               describe(reread));
    for (int i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(reread.at(i).url == expected.at(i).url
                       && reread.at(i).dateTime == expected.at(i).dateTime,
                   describe(reread) + QStringLiteral("\nbefore:\n") + describe(expected));
    }
}
