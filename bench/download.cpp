// A large download through the real window: a local server streams a generated body of SIZE
// megabytes (200 by default) and the browser saves it into a fresh download directory. Prints
// the throughput, whether the file is whole and byte-identical (SHA-256 against the same
// bytes generated again), and how far the process's resident memory rose above where it
// stood when the download began (sampled every 50 ms, the server's own buffers included).
//
//   bench_download [--size MB]
#include "downloads/download.h"
#include "app/application.h"
#include "app/lumora.h"
#include "benchutil.h"
#include "downloads/downloadmanager.h"
#include "localhttpserver.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
constexpr qint64 pieceSize = 64 * 1024;

// The piece at a position: cheap to make again, different from piece to piece.
QByteArray piece(qint64 index, qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    quint64 x = 0x9E3779B97F4A7C15ull * quint64(index + 1);
    for (int i = 0; i < bytes.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes[i] = char(x);
    }
    return bytes;
}

QByteArray expectedHash(qint64 total)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 at = 0, i = 0; at < total; at += pieceSize, ++i)
        hash.addData(piece(i, qMin(pieceSize, total - at)));
    return hash.result();
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result();
}
} // namespace

int main(int argc, char** argv)
{
    TestEnvironment environment;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    initLumoraResources();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int sizeIndex = args.indexOf(QStringLiteral("--size"));
    const qint64 megabytes = sizeIndex > 0 ? args.value(sizeIndex + 1).toLongLong() : 200;
    const qint64 total = megabytes * 1024 * 1024;

    LocalHttpServer server;
    if (!server.start())
        return 1;
    // Written only as fast as the socket drains, so the server holds one piece at a time.
    server.setRawHandler("/big.bin", [total](QTcpSocket* socket, const LocalHttpServer::Request&) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Length: "
                      + QByteArray::number(total) + "\r\nConnection: close\r\n\r\n");
        auto next = std::make_shared<qint64>(0);
        auto more = [socket, next, total] {
            if (socket->bytesToWrite() > pieceSize)
                return;
            const qint64 at = *next * pieceSize;
            if (at >= total) {
                if (socket->bytesToWrite() == 0)
                    socket->disconnectFromHost();
                return;
            }
            socket->write(piece(*next, qMin(pieceSize, total - at)));
            ++*next;
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    });

    const QString directory = environment.home() + QStringLiteral("/Saved");
    QDir().mkpath(directory);
    Settings().setDownloadDirectory(directory);
    auto window = std::make_unique<Lumora>();
    // The first tab settles before the figures start.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const long before = residentKb();
    long peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = qMax(peak, residentKb()); });
    sampler.start(50);

    QElapsedTimer timer;
    timer.start();
    window->download(QNetworkRequest(server.url(QStringLiteral("/big.bin"))));
    Download* download = window->downloadManager()->downloads().value(0);
    if (!download)
        return 1;
    while (download->state() == Download::Running || download->state() == Download::Waiting)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const double seconds = timer.nsecsElapsed() / 1e9;
    peak = qMax(peak, residentKb());

    const bool whole = download->state() == Download::Done
        && QFileInfo(download->path()).size() == total
        && fileHash(download->path()) == expectedHash(total);
    std::printf("download of %lld MB from 127.0.0.1 through the browser window\n",
                static_cast<long long>(megabytes));
    std::printf("  %s in %.1f s (%.0f MB/s)\n", whole ? "saved whole and byte-identical" : "FAILED",
                seconds, megabytes / seconds);
    if (!whole)
        std::printf("  state %d: %s\n", int(download->state()),
                    qPrintable(download->errorMessage()));
    std::printf("  resident memory %.1f MB before, %.1f MB at most meanwhile: +%.1f MB\n",
                before / 1024.0, peak / 1024.0, (peak - before) / 1024.0);
    return whole ? 0 : 1;
}
