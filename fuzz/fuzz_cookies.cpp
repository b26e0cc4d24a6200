// The cookie file "cookies.ini": one INI value holding the list as a streamed QVariant.
#include "fuzzsupport.h"

#include "cookies/cookiestorage.h"

#include <QDateTime>
#include <QDir>
#include <QNetworkCookie>

namespace {

// Each cookie becomes its full raw form, with domain, path, expiry and flags, so two lists compare
// equal only when every cookie matches in all of these and in the same order.
QList<QByteArray> rawForms(const QList<QNetworkCookie>& cookies)
{
    QList<QByteArray> forms;
    for (const QNetworkCookie& cookie : cookies)
        forms << cookie.toRawForm(QNetworkCookie::Full);
    return forms;
}

// One raw form per line, for the message printed when a check fails.
QString describe(const QList<QNetworkCookie>& cookies)
{
    return QString::fromLatin1(rawForms(cookies).join('\n'));
}

// Counts the copies beside the file whose names are its name followed by ".damaged" and anything
// after; hidden files are included because the storage file may start with a dot.
int damagedCopies(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.dir()
        .entryList({ info.fileName() + QStringLiteral(".damaged*") }, QDir::Files | QDir::Hidden)
        .size();
}

} // namespace

QVector<QByteArray> Fuzz::seeds()
{
    QNetworkCookie plain("id", "42");
    plain.setDomain(QStringLiteral("127.0.0.1"));
    plain.setPath(QStringLiteral("/"));
    plain.setExpirationDate(QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
    QNetworkCookie secure("session", "a=b; c\"d");
    secure.setDomain(QStringLiteral(".example.org"));
    secure.setPath(QStringLiteral("/app"));
    secure.setSecure(true);
    secure.setHttpOnly(true);
    secure.setExpirationDate(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // Three lists: none, one cookie, and two, where the second has a quote, a semicolon and an
    // equals sign in its value and is secure and HttpOnly.
    const QList<QNetworkCookie> lists[] = { {}, { plain }, { plain, secure } };

    QVector<QByteArray> seeds;
    for (const QList<QNetworkCookie>& cookies : lists) {
        // Each seed is what the storage itself writes for its list, so the fuzzer starts from
        // files of the real layout.
        CookieStorage storage(dataDirectory());
        storage.load();
        storage.save(cookies);
        seeds << readFile(storage.fileName());
        // Empties the directories so the next seed is written from no file at all.
        startAfresh();
    }
    return seeds;
}

void Fuzz::run(const QByteArray& data)
{
    // The checks below tie the storage's file to this path, so the fuzzed bytes are the ones it
    // reads.
    const QString fileName = dataDirectory() + QStringLiteral("/cookies.ini");
    writeFile(fileName, data);

    QList<QNetworkCookie> read;
    {
        CookieStorage storage(dataDirectory());
        FUZZ_CHECK(storage.fileName() == fileName, storage.fileName());
        read = storage.load();
        // Saving must succeed even when the bytes were damaged, whatever load returned.
        FUZZ_CHECK(storage.save(read), QStringLiteral("a readable file was not replaced"));
    }
    checkDamagedCopies(fileName, data);
    // Any copy must hold the fuzzed bytes exactly, and one run leaves at most one.
    const int copies = damagedCopies(fileName);
    FUZZ_CHECK(copies <= 1, QString::number(copies));

    // What was read is what the file holds now, and the file the program wrote reads whole.
    CookieStorage again(dataDirectory());
    const QList<QNetworkCookie> reread = again.load();
    FUZZ_CHECK(rawForms(reread) == rawForms(read),
               describe(reread) + QStringLiteral("\nbefore:\n") + describe(read));
    FUZZ_CHECK(again.save(reread), QStringLiteral("own file not replaced"));
    // A file the program wrote itself must read cleanly, so a second save adds no copy and the
    // count stays as the first pass left it.
    FUZZ_CHECK(damagedCopies(fileName) == copies,
               QStringLiteral("the program's own file was taken for damage"));
    checkDamagedCopies(fileName, data);
}
