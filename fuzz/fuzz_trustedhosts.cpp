// The trusted hosts file ".trusted.dga": a Qt 4 stream of host strings, nothing else.
#include "fuzzsupport.h"

#include "security/trustedhostsmanager.h"

#include <QDataStream>

#include <algorithm>

namespace {

// The hosts the bytes hold, read as the layout says, independently of the manager: the strings
// up to the first that does not read whole, trimmed, the empty ones left out, sorted, each once.
QStringList hostsIn(const QByteArray& bytes, bool* whole)
{
    QStringList hosts;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_6);
    *whole = true;
    while (!in.atEnd()) {
        QString host;
        in >> host;
        if (in.status() != QDataStream::Ok) {
            *whole = false;
            break;
        }
        if (!host.trimmed().isEmpty())
            hosts << host.trimmed();
    }
    std::sort(hosts.begin(), hosts.end());
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    return hosts;
}

QStringList managerHosts()
{
    QStringList names;
    for (const TrustedHost& host : TrustedHostsManager::instance()->hosts())
        names << host.host();
    return names;
}

} // namespace

QVector<QByteArray> Fuzz::seeds()
{
    const QStringList lists[] = {
        {},
        { QStringLiteral("127.0.0.1") },
        { QStringLiteral("Example.org"), QStringLiteral("example.org"),
          QStringLiteral("10.0.0.2") },
    };
    QVector<QByteArray> seeds;
    for (const QStringList& hosts : lists) {
        TrustedHostsManager* manager = TrustedHostsManager::instance();
        for (const QString& host : hosts)
            manager->add(TrustedHost(host));
        manager->save();
        seeds << readFile(manager->fileName());
        TrustedHostsManager::shutdown(false);
        startAfresh();
    }
    return seeds;
}

void Fuzz::run(const QByteArray& data)
{
    const QString fileName = TrustedHostsManager::defaultFileName();
    writeFile(fileName, data);
    bool whole = false;
    const QStringList inFile = hostsIn(data, &whole);

    TrustedHostsManager* manager = TrustedHostsManager::instance();
    FUZZ_CHECK(managerHosts() == inFile, managerHosts().join(QLatin1Char('\n')));
    for (const QString& host : inFile)
        FUZZ_CHECK(manager->isTrusted(TrustedHost(host)), host);
    manager->add(TrustedHost(QStringLiteral("fuzz.example")));
    FUZZ_CHECK(manager->save(), QStringLiteral("not saved"));
    TrustedHostsManager::shutdown(false);

    checkDamagedCopies(fileName, data);
    // Bytes that could not be read are set aside before the file is replaced.
    FUZZ_CHECK(whole || hasDamagedCopy(fileName),
               QStringLiteral("damaged trusted hosts replaced without a copy"));

    QStringList expected = inFile;
    if (!expected.contains(QStringLiteral("fuzz.example")))
        expected << QStringLiteral("fuzz.example");
    std::sort(expected.begin(), expected.end());
    FUZZ_CHECK(managerHosts() == expected, managerHosts().join(QLatin1Char('\n')));
    TrustedHostsManager::shutdown(false);
}
