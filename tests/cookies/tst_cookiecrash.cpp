#include "lumoratest.h"

#include "app/paths.h"
#include "cookieroutes.h"
#include "cookies/cookiejar.h"
#include "cookies/cookiestorage.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

// A crash must not cost the cookies of the run: this test runs a jar in a child process (this
// same executable started with --jar-child URL), lets it receive cookies and kills it with
// SIGKILL, so no destructor or exit handler runs.
class TestCookieCrash : public QObject {
    Q_OBJECT
private slots:
    void persistentCookieSurvivesKill();
};

void TestCookieCrash::persistentCookieSurvivesKill()
{
    LocalHttpServer server;
    QVERIFY(server.start());
    serveCookieRoutes(server);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setWorkingDirectory(TestEnvironment::current()->workingDirectory());
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--jar-child"), server.url(QStringLiteral("/set")).toString() });
    QVERIFY(child.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("loaded"), 10000);

    const auto namesInFile = [] {
        QStringList names;
        for (const QNetworkCookie& cookie : CookieStorage(Paths::dataDirectory()).load())
            names << QString::fromLatin1(cookie.name());
        return names;
    };
    QTRY_COMPARE_WITH_TIMEOUT(namesInFile(), QStringList { "persist" },
                              CookieJar::saveDelayMs + 3000);
    QCOMPARE(child.state(), QProcess::Running);

    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(namesInFile(), QStringList { "persist" });
}

// The child: a network access manager with the jar, one request, then it waits to be killed.
static int runJarChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QNetworkAccessManager manager;
    manager.setCookieJar(new CookieJar);
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(QString::fromLocal8Bit(argv[2]))));
    QObject::connect(reply, &QNetworkReply::finished,
                     [] { QTextStream(stdout) << "loaded" << Qt::endl; });
    return app.exec();
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--jar-child") == 0)
        return runJarChild(argc, argv); // HOME and working directory come from the parent
    TestEnvironment environment;
    initLumoraResources();
    QApplication app(argc, argv);
    TestCookieCrash tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_cookiecrash.moc"
