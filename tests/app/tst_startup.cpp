/*
 * Tests how the browser starts and ends: the settings file a Lumora window leaves behind, web
 * features read from that file, the images in the help HTML, the scene and view it sets up, the
 * exit status of runBrowser, and a child browser process ending on termination signals. init
 * resets the test environment before every slot and data row. In-process tests build Lumora in an
 * inner scope, so its destructor has run before settings.ini is read back. The signal test runs
 * the real binary through QProcess, so no signal reaches the test process itself.
 */
#include "lumoratest.h"

#include "app/lumora.h"
#include "app/paths.h"
#include "platform/sessionregistration.h"

#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QWebSettings>

#include <csignal>

namespace {

// When the signal is sent: Starting once the child has a handler for it; Ready after its
// "runBrowser: ready" log line; Repeatedly after ready, then again on every poll until the child
// exits.
enum class Moment { Starting, Ready, Repeatedly };

// Whether the process has a handler for signalNumber (its "SigCgt" mask in /proc).
bool catchesSignal(qint64 pid, int signalNumber)
{
    // Linux procfs status file of the process; it cannot be opened once the process is gone, which
    // gives false.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // SigCgt holds a hex mask with bit n-1 set for each caught signal n; for SIGTERM, signal
        // 15, that is bit 14.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    // No SigCgt line yet counts as not caught, so the QTRY poll that calls this keeps waiting.
    return false;
}

} // namespace

// Registers Moment with the meta-type system so QTest::addColumn<Moment> and QFETCH can carry it.
Q_DECLARE_METATYPE(Moment)

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::current()->reset(); }

    void firstStartWritesDefaults();
    void existingKeysAreKept();
    void pageFeaturesFollowTheFile_data();
    void pageFeaturesFollowTheFile();
    void helpHtmlHasEveryImage();
    void sceneAndViewAtStart();
    void registrationFailureExitsWithoutWindow();
    void closingTheWindowEndsWithZero();
    void terminationSignalEndsInOrder_data();
    void terminationSignalEndsInOrder();
};

void TestStartup::firstStartWritesDefaults()
{
    // Precondition from init: the reset leaves no settings file in the working directory.
    QVERIFY(!QFile::exists(QStringLiteral("settings.ini")));
    {
        Lumora window;
        // While a window exists the name is absolute in the current directory; after it is
        // destroyed the name reads back as the plain relative "settings.ini", which the next line
        // checks.
        QCOMPARE(Lumora::settingsFileName(), QDir::current().absoluteFilePath("settings.ini"));
    }
    QCOMPARE(Lumora::settingsFileName(), QStringLiteral("settings.ini"));
    QSettings file(QStringLiteral("settings.ini"), QSettings::IniFormat);
    // Read both as int 1 and as double 1.0, so the stored zoom must be a whole 1 and not a
    // fraction.
    QCOMPARE(file.value("DefaultZoomingLevel").toInt(), 1);
    QCOMPARE(file.value("DefaultZoomingLevel").toDouble(), 1.0);
    // The two flags are compared as the strings "false" stored in the INI file, not only as bools.
    QCOMPARE(file.value("savePasswords").toString(), QStringLiteral("false"));
    QCOMPARE(file.value("useMasterPassword").toString(), QStringLiteral("false"));
    QVERIFY(QDir(Paths::dataDirectory()).exists());
}

void TestStartup::existingKeysAreKept()
{
    {
        // The scope destroys this QSettings, which syncs the three keys to disk before the window
        // reads them.
        QSettings file(QStringLiteral("settings.ini"), QSettings::IniFormat);
        file.setValue("DefaultZoomingLevel", 1.5f);
        file.setValue("useMasterPassword", true);
        file.setValue("downloadDirectory", "/tmp/elsewhere");
    }
    {
        Lumora window;
    }
    QSettings file(QStringLiteral("settings.ini"), QSettings::IniFormat);
    // The float 1.5f is exactly representable, so it reads back as the double 1.5; the window must
    // not overwrite it with the default.
    QCOMPARE(file.value("DefaultZoomingLevel").toDouble(), 1.5);
    QCOMPARE(file.value("useMasterPassword").toBool(), true);
    // A key missing from the file (savePasswords) is still filled in with false next to the kept
    // ones.
    QCOMPARE(file.value("savePasswords").toBool(), false);
    QCOMPARE(file.value("downloadDirectory").toString(), QStringLiteral("/tmp/elsewhere"));
}

void TestStartup::pageFeaturesFollowTheFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("attribute");
    // Each row pairs a settings key with the QWebSettings attribute it controls, stored as int so
    // it fits a QTest column.
    QTest::newRow("JavaScript") << "JavaScript" << int(QWebSettings::JavascriptEnabled);
    QTest::newRow("WebPlugin") << "WebPlugin" << int(QWebSettings::PluginsEnabled);
    QTest::newRow("AutoLoadImages") << "AutoLoadImages" << int(QWebSettings::AutoLoadImages);
}

void TestStartup::pageFeaturesFollowTheFile()
{
    QFETCH(QString, key);
    QFETCH(int, attribute);
    const auto feature = QWebSettings::WebAttribute(attribute);
    QWebSettings* web = QWebSettings::globalSettings();

    // Absent from the file: on.
    web->setAttribute(feature, false);
    {
        Lumora window;
    }
    QVERIFY(web->testAttribute(feature));

    // Switched off in the file: off, and still off at the next start.
    {
        QSettings file(QStringLiteral("settings.ini"), QSettings::IniFormat);
        file.setValue(key, false);
    }
    // Two starts: the second shows the false in the file is still read and not replaced by a
    // default at the first start.
    for (int run = 0; run < 2; ++run) {
        web->setAttribute(feature, true);
        {
            Lumora window;
        }
        QVERIFY2(!web->testAttribute(feature), qPrintable(QString("run %1").arg(run)));
    }
    // The global web settings outlive the test, so the feature is switched back on for later rows
    // and tests.
    web->setAttribute(feature, true);
}

void TestStartup::helpHtmlHasEveryImage()
{
    Lumora window;
    const QString html = window.helpHtml();
    QVERIFY(!html.isEmpty());
    // The marker text must be gone, which means each image slot was filled in.
    QVERIFY2(!html.contains(QStringLiteral("_BINARY_DATA_HERE")), "a placeholder was left");

    // Captures only the base64 payload of each PNG data URL; an empty payload also matches and
    // then fails to load.
    const QRegularExpression dataUrl(QStringLiteral("data:image/png;base64,([A-Za-z0-9+/=]*)"));
    int images = 0;
    // images grows in the loop step, so it ends as the number of data URLs; each must decode to a
    // loadable PNG.
    for (auto it = dataUrl.globalMatch(html); it.hasNext(); ++images) {
        const QByteArray png = QByteArray::fromBase64(it.next().captured(1).toLatin1());
        QImage image;
        QVERIFY2(image.loadFromData(png, "PNG"), "a data URL does not hold a PNG");
    }
    QVERIFY(images >= 15);
}

void TestStartup::sceneAndViewAtStart()
{
    Lumora window;
    QCOMPARE(Lumora::instance(), &window);
    // The scene starts at 800 by 480 with its origin at 0,0.
    QCOMPARE(window.scene()->sceneRect(), QRectF(0, 0, 800, 480));
    QCOMPARE(window.scene()->objectName(), QStringLiteral("graphicsScene_"));
    QGraphicsView* view = window.view();
    QVERIFY(view->isVisible());
    QVERIFY(view->isFullScreen());
    QVERIFY(view->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(view->scene(), window.scene());
    QCOMPARE(view->viewportUpdateMode(), QGraphicsView::BoundingRectViewportUpdate);
}

void TestStartup::registrationFailureExitsWithoutWindow()
{
    // Forced failure is turned off before the QCOMPARE below, because a failing check returns at
    // once and would leave it on for later tests.
    SessionRegistration::setForceFailure(true);
    const int status = runBrowser();
    SessionRegistration::setForceFailure(false);
    QCOMPARE(status, 1);
    // On this path nothing is built: no instance, no top-level widget and no settings file.
    QVERIFY(Lumora::instance() == nullptr);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("settings.ini")));
}

void TestStartup::closingTheWindowEndsWithZero()
{
    // A zero-delay timer fires only once runBrowser runs its event loop, so the window exists by
    // then; closing the view ends the run.
    QTimer::singleShot(0, [] {
        QVERIFY(Lumora::instance());
        Lumora::instance()->view()->close();
    });
    QCOMPARE(runBrowser(), 0);
    QVERIFY(Lumora::instance() == nullptr);
    QVERIFY(QFile::exists(QStringLiteral("settings.ini")));
}

void TestStartup::terminationSignalEndsInOrder_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<Moment>("moment");
    QTest::newRow("SIGTERM when ready") << SIGTERM << Moment::Ready;
    QTest::newRow("SIGINT when ready") << SIGINT << Moment::Ready;
    QTest::newRow("SIGHUP when ready") << SIGHUP << Moment::Ready;
    QTest::newRow("SIGTERM while starting") << SIGTERM << Moment::Starting;
    QTest::newRow("SIGTERM again and again until exit") << SIGTERM << Moment::Repeatedly;
}

// A termination signal at any moment after main began ends the browser in order: the event loop
// ends, the teardown writes its files, the exit status is 0.
void TestStartup::terminationSignalEndsInOrder()
{
    QFETCH(int, signalNumber);
    QFETCH(Moment, moment);
    QProcess browser;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Turns on debug messages of the lumora.app category; the ready and teardown lines are
    // searched for in the output.
    env.insert("QT_LOGGING_RULES", "lumora.app.debug=true");
    browser.setProcessEnvironment(env);
    browser.setWorkingDirectory(TestEnvironment::current()->workingDirectory());
    // Merged channels let a single readAll gather everything the child prints.
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(QStringLiteral(LUMORA_BINARY), QStringList());
    QVERIFY(browser.waitForStarted());
    QByteArray log;
    if (moment == Moment::Starting) {
        // As soon as the process catches it, long before the window exists.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(browser.processId(), signalNumber), 20000);
    } else {
        // Output is appended on every poll, so a line split over two reads is still found.
        QTRY_VERIFY_WITH_TIMEOUT((log += browser.readAll()).contains("runBrowser: ready"), 20000);
    }
    ::kill(browser.processId(), signalNumber);
    // Keeps sending the signal, waiting 2 ms between tries, until the child has exited.
    if (moment == Moment::Repeatedly) {
        // Through the whole teardown, up to the last instruction of the process.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (browser.state() == QProcess::NotRunning)
                    return true;
                ::kill(browser.processId(), signalNumber);
                return browser.waitForFinished(2);
            },
            20000));
    }
    // The child may already have exited during the repeated signals; otherwise wait up to 20 s for
    // it.
    QVERIFY(browser.state() == QProcess::NotRunning || browser.waitForFinished(20000));
    log += browser.readAll();
    // Normal exit with code 0 means the signal led to an ordinary return, not to death by signal.
    QCOMPARE(browser.exitStatus(), QProcess::NormalExit);
    QCOMPARE(browser.exitCode(), 0);
    // On failure the whole child log is printed as the message.
    QVERIFY2(log.contains("teardown done"), log.constData());
    QVERIFY(QFile::exists(QStringLiteral("settings.ini")));
}

LUMORA_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
