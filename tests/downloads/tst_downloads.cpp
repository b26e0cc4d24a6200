/*
 * Drives downloads end to end against a local HTTP server. DownloadManager and Download stream to
 * a "<name>.part" file and rename it once whole, DownloadName picks the name, and a failure or
 * cancel leaves no file. Routes set up once in initTestCase serve bodies whole, without a length,
 * cut short, stalled, as an attachment or inside pages, and stream() feeds the raw ones piece by
 * piece. Before each test, the environment is reset and the download setting points at a fresh
 * Saved folder, which filesIn lists in full. The last tests go through the real BrowserWindow, a
 * WebView with a StubViewHost, and the DownloadStrip's layout.
 */
#include "browserwindow.h"
#include "downloads/download.h"
#include "downloads/downloadmanager.h"
#include "downloads/downloadstrip.h"
#include "localhttpserver.h"
#include "lumoratest.h"
#include "settings/settings.h"
#include "stubviewhost.h"

#include <QDir>
#include <QDirIterator>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QTcpSocket>
#include <QWebElement>
#include <QWebFrame>

namespace {
// Bytes that differ from position to position, so a lost or repeated piece shows.
QByteArray content(int size)
{
    // Each step shifts and XORs a 32-bit state three times and keeps its low byte. The same size
    // therefore always gives the same bytes, so content(5000) can be compared with a route's body.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

QStringList filesIn(const QString& directory)
{
    QStringList files;
    // Recursive, and hidden files included, so a stray file anywhere under the directory shows up.
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(directory).relativeFilePath(it.next());
    // Sorted, so comparisons with literal lists do not depend on directory order.
    files.sort();
    return files;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ended(Download* download)
{
    // Polls for up to 20 seconds until the download leaves Waiting and Running; false means it was
    // still going.
    return QTest::qWaitFor(
        [download] {
            return download->state() != Download::Waiting && download->state() != Download::Running;
        },
        20000);
}
} // namespace

// Saving what pages cannot show: whole, under a safe name, with no trace when it fails.
class TestDownloads : public QObject {
    Q_OBJECT
    LocalHttpServer server_;
    // 3 MiB plus 17 bytes is 48 full 64 KiB pieces and a 17-byte tail, so the last, short write is
    // exercised.
    QByteArray big_ = content(3 * 1024 * 1024 + 17);

    // Headers, then the body in pieces as the socket drains; with cutAt, hangs up there.
    void stream(QTcpSocket* socket, const QByteArray& body, qint64 promised, qint64 cutAt = -1,
                const QByteArray& extra = QByteArray())
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        // A negative promised value leaves out Content-Length, so the client knows the end only
        // when the connection closes.
        if (promised >= 0)
            head += "Content-Length: " + QByteArray::number(promised) + "\r\n";
        head += extra + "Connection: close\r\n\r\n";
        socket->write(head);
        // Shared because the lambda is copied both into the connection and into the first call,
        // and both copies must advance the same count.
        auto sent = std::make_shared<qint64>(0);
        // With cutAt at half the body, the server hangs up halfway while Content-Length still
        // promises all of it.
        const qint64 end = cutAt >= 0 ? cutAt : body.size();
        auto more = [socket, body, sent, end] {
            // Once everything is queued, the hang-up waits until the socket's buffer has drained;
            // each later bytesWritten checks again.
            if (*sent >= end) {
                if (socket->bytesToWrite() == 0)
                    socket->disconnectFromHost();
                return;
            }
            // One piece of at most 64 KiB per bytesWritten keeps only a little data queued at a
            // time.
            const qint64 n = qMin<qint64>(64 * 1024, end - *sent);
            socket->write(body.constData() + *sent, n);
            *sent += n;
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        // Starts the chain; later pieces follow from bytesWritten.
        more();
    }

    // Lies under the per-test home, so reset() clears it between tests.
    QString directory() const { return TestEnvironment::current()->home() + "/Saved"; }

private slots:
    void initTestCase()
    {
        QVERIFY(server_.start());
        server_.setRawHandler("/big.bin", [this](QTcpSocket* socket, const auto&) {
            stream(socket, big_, big_.size());
        });
        server_.setRawHandler(
            "/unsized.bin", [this](QTcpSocket* socket, const auto&) { stream(socket, big_, -1); });
        server_.setRawHandler("/cut.bin", [this](QTcpSocket* socket, const auto&) {
            stream(socket, big_, big_.size(), big_.size() / 2);
        });
        // Half the body, then nothing more until the client gives up.
        server_.setRawHandler("/stalled.bin", [this](QTcpSocket* socket, const auto&) {
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                              "Content-Length: "
                + QByteArray::number(big_.size()) + "\r\n\r\n";
            // No Connection: close and no further writes, so the socket stays open with 100000 of
            // the promised bytes sent.
            socket->write(head + big_.left(100000));
        });
        LocalHttpServer::Response attachment;
        attachment.contentType = "text/plain";
        attachment.body = "echo hello\n";
        // The name in the header climbs out of the folder; the tests expect it reduced to x.sh.
        attachment.headers.append(qMakePair(QByteArray("Content-Disposition"),
                                            QByteArray("attachment; filename=\"../../x.sh\"")));
        server_.setRoute("/script", attachment);
        // Two links, each on its own 60px line with no margin, so each has its own tap target;
        // only notes carries the download attribute.
        server_.setRoute("/page.html",
                         "<html><body style='margin:0'><a id='zip' href='/files/archive.zip' "
                         "style='display:block;font-size:60px'>archive</a>"
                         "<a id='notes' href='/files/notes.txt' download "
                         "style='display:block;font-size:60px'>notes</a></body></html>");
        server_.setRoute("/files/notes.txt", "plain notes\n", "text/plain");
        LocalHttpServer::Response zip;
        zip.contentType = "application/zip";
        zip.body = content(5000);
        server_.setRoute("/files/archive.zip", zip);
        server_.setRoute("/scripted.html",
                         "<html><body><script>location.href = '/files/data.bin';</script>"
                         "</body></html>");
        LocalHttpServer::Response data;
        data.contentType = "application/octet-stream";
        data.body = content(7000);
        server_.setRoute("/files/data.bin", data);
    }

    void init()
    {
        TestEnvironment::current()->reset();
        // The folder must exist before the setting points at it, since a missing configured folder
        // is replaced by a fallback.
        QVERIFY(QDir().mkpath(directory()));
        Settings().setDownloadDirectory(directory());
    }

    void directoryFallsBackToExistingFolders()
    {
        QCOMPARE(DownloadManager::directory(), directory());
        Settings().setDownloadDirectory(directory() + "/missing");
        const QString downloads = QDir::homePath() + "/Downloads";
        // With the configured folder missing, the system download location is used if it is a
        // folder, otherwise home.
        const QString expected
            = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).isDir()
            ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
            : QDir::homePath();
        QCOMPARE(DownloadManager::directory(), expected);
        // Once ~/Downloads exists, it is chosen ahead of that fallback.
        QVERIFY(QDir().mkpath(downloads));
        QCOMPARE(DownloadManager::directory(), downloads);
    }

    // Streamed to disk as "<name>.part", then renamed: the file is whole and byte-identical,
    // with or without a size announced.
    void savesWholeFiles_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<qint64>("total");
        QTest::newRow("sized") << QByteArray("/big.bin") << qint64(big_.size());
        QTest::newRow("unsized") << QByteArray("/unsized.bin") << qint64(-1);
    }
    void savesWholeFiles()
    {
        QFETCH(QByteArray, path);
        QFETCH(qint64, total);
        QNetworkAccessManager network;
        DownloadManager manager(&network, nullptr);
        Download* download = manager.download(QNetworkRequest(server_.url(path)));
        QVERIFY(download);
        bool sawPart = false;
        // Set as soon as a progress signal finds a name ending in .bin.part, which shows the body
        // went to a .part file first.
        connect(download, &Download::progress, this,
                [&] { sawPart = sawPart || filesIn(directory()).join(' ').endsWith(".bin.part"); });
        QVERIFY(ended(download));
        QCOMPARE(download->state(), Download::Done);
        QVERIFY(sawPart);
        // total is -1 for the unsized route, which sends no Content-Length.
        QCOMPARE(download->total(), total);
        const QString name = QString::fromLatin1(path.mid(1));
        QCOMPARE(filesIn(directory()), QStringList { name });
        QCOMPARE(download->path(), directory() + '/' + name);
        // Compares the whole 3 MiB body byte for byte.
        QVERIFY(readFile(download->path()) == big_);
    }

    // A server's name is made safe, and a second file of the same name is kept beside the first.
    void attachmentsLandInsideAndBesideEachOther()
    {
        QNetworkAccessManager network;
        DownloadManager manager(&network, nullptr);
        Download* first = manager.download(QNetworkRequest(server_.url("/script")));
        QVERIFY(ended(first));
        // Started only after the first one ended, so x.sh already exists when the second picks its
        // name.
        Download* second = manager.download(QNetworkRequest(server_.url("/script")));
        QVERIFY(ended(second));
        QCOMPARE(first->state(), Download::Done);
        QCOMPARE(second->state(), Download::Done);
        // " (1)" sorts before ".sh" because a space comes before a dot.
        QCOMPARE(filesIn(directory()), (QStringList { "x (1).sh", "x.sh" }));
        QCOMPARE(readFile(directory() + "/x (1).sh"), QByteArray("echo hello\n"));
        // Nothing above the directory.
        QCOMPARE(filesIn(TestEnvironment::current()->home()),
                 (QStringList { "Saved/x (1).sh", "Saved/x.sh" }));
    }

    // Whatever ends a download early, no file is left, and the user is told in plain words.
    void unfinishedDownloadsLeaveNoFile_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << QByteArray("/stalled.bin") << QString() << true << QString();
        QTest::newRow("cut off") << QByteArray("/cut.bin") << QString() << false
                                 << "The connection was lost before cut.bin was complete.";
        QTest::newRow("server error") << QByteArray("/missing.bin") << QString() << false
                                      << "The server refused to send missing.bin: 404 Not Found.";
        QTest::newRow("folder not writable")
            << QByteArray("/big.bin") << "/proc" << false
            << "Cannot save big.bin: the folder /proc is not writable.";
        QTest::newRow("folder gone") << QByteArray("/big.bin") << "/nonexistent/folder" << false
                                     << "Cannot save big.bin: the folder /nonexistent/folder "
                                        "does not exist.";
    }
    void unfinishedDownloadsLeaveNoFile()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, directory);
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        QNetworkAccessManager network;
        // Built directly on a reply, so the target folder can be any path, including one that does
        // not exist or cannot be written.
        auto* download = new Download(network.get(QNetworkRequest(server_.url(path))),
                                      directory.isEmpty() ? this->directory() : directory, this);
        // The scoped pointer deletes the download at the end of each row.
        QScopedPointer<Download> owner(download);
        if (cancel) {
            QSignalSpy progress(download, &Download::progress);
            download->start();
            // The .part file is checked while the stalled body is still in flight. cancel must
            // then remove it at once, with the state already Cancelled when it returns.
            QTRY_VERIFY(download->received() > 0);
            QCOMPARE(filesIn(this->directory()), QStringList { "stalled.bin.part" });
            download->cancel();
            QCOMPARE(download->state(), Download::Cancelled);
        } else {
            download->start();
            QVERIFY(ended(download));
            QCOMPARE(download->state(), Download::Failed);
            // The message names the file and the cause: lost connection, HTTP status, or an
            // unusable folder.
            QCOMPARE(download->errorMessage(), message);
        }
        // Checked in the Saved folder in every row, including those that target another folder.
        QCOMPARE(filesIn(this->directory()), QStringList());
    }

    // In the real window: a tap on a link to a file the engine cannot show, and a script that
    // sends the page to one, both save the file and show it in the strip.
    void pagesHandOverWhatTheyCannotShow()
    {
        auto window = BrowserWindow::open();
        WebView* view = window->activeView();
        QSignalSpy loaded(view, &QGraphicsWebView::loadFinished);
        window->goToUrl(server_.url("/page.html"));
        QVERIFY(loaded.wait(10000));
        const QRect link = view->page()->mainFrame()->findFirstElement("#zip").geometry();
        QVERIFY(!link.isEmpty());
        QTRY_VERIFY(window->upperBar()->addressBarHidden());
        SceneTap::tap(window->view(), view->mapToScene(QPointF(link.center())));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(directory() + "/archive.zip"), 10000);
        QCOMPARE(readFile(directory() + "/archive.zip"), content(5000));

        // A link with the download attribute saves even what the engine could show.
        const QRect notes = view->page()->mainFrame()->findFirstElement("#notes").geometry();
        // A press within a quarter second of the last release is taken as a bounce and
        // dropped; this tap is a new one.
        QTest::qWait(300);
        SceneTap::tap(window->view(), view->mapToScene(QPointF(notes.center())));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(directory() + "/notes.txt"), 10000);
        QCOMPARE(readFile(directory() + "/notes.txt"), QByteArray("plain notes\n"));
        // So does an attachment, under its safe name.
        window->goToUrl(server_.url("/script"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(directory() + "/x.sh"), 10000);

        window->goToUrl(server_.url("/scripted.html"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(directory() + "/data.bin"), 10000);
        QCOMPARE(readFile(directory() + "/data.bin"), content(7000));

        DownloadStrip* strip = window->downloadManager()->strip();
        QVERIFY(strip && strip->isVisible());
        // One row each for the zip, the notes, the attachment and the scripted file.
        QCOMPARE(strip->rows().size(), 4);
        QCOMPARE(strip->rows().at(0)->statusText(), "Saved to " + directory() + "/archive.zip");
        // Finger-sized, over the page, clear of the round handle; OK dismisses.
        DownloadRow* row = strip->rows().at(0);
        // A height of 48 is the least the test accepts for a finger.
        QVERIFY(row->buttonRect().height() >= 48);
        const QRectF button = row->mapRectToScene(row->buttonRect());
        QVERIFY(window->scene()->sceneRect().contains(button));
        SceneTap::tap(window->view(), button.center());
        // Tapping OK removes the row, leaving three.
        QTRY_COMPARE(strip->rows().size(), 3);
    }

    // A finger held on a link offers to save it.
    void heldLinkCanBeSaved()
    {
        QNetworkAccessManager network;
        StubViewHost host(&network);
        QGraphicsScene scene(0, 0, 800, 480);
        // No BrowserWindow here: the StubViewHost records download requests in downloadRequests.
        auto* view = new WebView(&scene, nullptr, &host);
        scene.addItem(view);
        view->resize(800, 480);
        QSignalSpy loaded(view, &QGraphicsWebView::loadFinished);
        view->load(server_.url("/page.html"));
        QVERIFY(loaded.wait(10000));
        const QRect link = view->page()->mainFrame()->findFirstElement("#zip").geometry();

        QStringList offered;
        // The menu runs its own loop: answered from inside it.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* menu = qobject_cast<QMenu*>(widget);
                if (!menu || !menu->isVisible())
                    continue;
                for (QAction* action : menu->actions()) {
                    offered << action->text();
                    if (action->text() == QLatin1String("Save link"))
                        action->trigger();
                }
                menu->close();
            }
        });
        // sendEvent is synchronous, so when it returns the menu has been shown, answered by the
        // timer and closed.
        QGraphicsSceneContextMenuEvent hold(QEvent::GraphicsSceneContextMenu);
        // pos is in the item's coordinates; scenePos is the same point mapped into the scene.
        hold.setPos(QPointF(link.center()));
        hold.setScenePos(view->mapToScene(QPointF(link.center())));
        scene.sendEvent(view, &hold);
        QVERIFY2(offered.contains("Save link"), qPrintable(offered.join(", ")));
        // Saving the link hands its absolute address to the host exactly once.
        QCOMPARE(host.downloadRequests, QList<QUrl> { server_.url("/files/archive.zip") });
    }

    // The strip follows the scene when the interface turns.
    void stripTurnsWithTheInterface()
    {
        QGraphicsScene scene(0, 0, 800, 480);
        QNetworkAccessManager network;
        DownloadManager manager(&network, &scene);
        // The stalled route keeps the download running, so its row stays in the strip throughout.
        Download* download = manager.download(QNetworkRequest(server_.url("/stalled.bin")));
        QTRY_VERIFY(download->received() > 0);
        DownloadStrip* strip = manager.strip();
        QCOMPARE(strip->geometry().width(), 800.0);
        // The strip spans the scene's width and ends bottomMargin above its bottom edge.
        QCOMPARE(strip->geometry().bottom(), 480 - DownloadStrip::bottomMargin);
        // Changing the scene rect alone is enough: the strip has re-laid itself out by the next
        // check, with no event processing in between.
        scene.setSceneRect(0, 0, 480, 800);
        QCOMPARE(strip->geometry().width(), 480.0);
        QCOMPARE(strip->geometry().bottom(), 800 - DownloadStrip::bottomMargin);
        // With Content-Length known, the running row shows a percentage.
        QVERIFY(strip->rows().at(0)->statusText().contains("%"));
    }
};

LUMORA_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
