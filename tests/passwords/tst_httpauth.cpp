#include "lumoratest.h"

#include "browserwindow.h"
#include "localhttpserver.h"
#include "scenewidgets.h"
#include "testfiles.h"
#include "watchdog.h"

#include "passwords/authenticationdialog.h"
#include "passwords/loginstore.h"
#include "passwords/passwordmanager.h"
#include "passwords/sitekey.h"
#include "platform/devicetag.h"
#include "settings/settings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QWebFrame>

// HTTP Basic authentication against the local server in the real window: the dialog, what is
// kept, the silent answer after a restart, and no storm of requests when the server refuses.
class TestHttpAuth : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void askedOnceThenAnsweredAfterARestart();
    void withSavingOffEveryVisitAsks();
    void refusedStoredCredentialsAskTheUser_data();
    void refusedStoredCredentialsAskTheUser();

private:
    // Answers the next credentials question with the keys alone: the user name (none keeps the
    // one filled in), Tab, the password and Return; or Escape when cancel is set.
    void answerWithKeys(const QString& user, const QString& password, bool cancel = false);
    void restart();
    QString pageText() const
    {
        return window_->activeView()->page()->mainFrame()->toPlainText().trimmed();
    }
    QUrl secret() const { return server_.url(QStringLiteral("/secret")); }

    LocalHttpServer server_;
    std::unique_ptr<Lumora> window_;
    int asked_ = 0;
    QString prefilled_;
    bool userNameHadFocus_ = false;
};

void TestHttpAuth::initTestCase()
{
    QVERIFY(server_.start());
    server_.setHandler("/secret", [](const LocalHttpServer::Request& request) {
        LocalHttpServer::Response response;
        if (request.header("Authorization")
            == "Basic " + QByteArray("ann:s3cret pass").toBase64()) {
            response.body = "<html><body>inside</body></html>";
        } else {
            response.status = 401;
            response.headers.append(
                qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"lumora\"")));
            response.body = "<html><body>refused</body></html>";
        }
        return response;
    });
}

void TestHttpAuth::init()
{
    TestEnvironment::current()->reset();
    DeviceTag::setOverride(QStringLiteral("A1B2C3"));
    Settings().setSaveNewPasswords(true);
    server_.clearRequests();
    restart();
}

void TestHttpAuth::cleanup()
{
    window_.reset();
    DeviceTag::clearOverride();
}

void TestHttpAuth::restart()
{
    window_.reset();
    window_ = BrowserWindow::open();
    asked_ = 0;
    connect(Lumora::networkAccessManager(), &PasswordManager::credentialsRequested, this,
            [this] { ++asked_; });
}

void TestHttpAuth::answerWithKeys(const QString& user, const QString& password, bool cancel)
{
    auto answer = [=](AuthenticationDialog* dialog) {
        auto* name = SceneWidgets::part<QLineEdit>(dialog, "userNameLineEdit");
        prefilled_ = name->text();
        // The keys reach the dialog once it is up, the user name first.
        QTRY_VERIFY(name->hasFocus());
        userNameHadFocus_ = true;
        // Fits the screen, with finger-sized buttons.
        QVERIFY(window_->scene()->sceneRect().contains(
            dialog->graphicsProxyWidget()->sceneBoundingRect()));
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            QVERIFY(button->height() >= 60);
        QWidget* keys = window_->view()->viewport();
        if (cancel) {
            QTest::keyClick(keys, Qt::Key_Escape);
            return;
        }
        // A name filled in stays when the user moves on.
        QTest::keyClicks(keys, user);
        QTest::keyClick(keys, Qt::Key_Tab);
        QTest::keyClicks(keys, password);
        QTest::keyClick(keys, Qt::Key_Return);
    };
    SceneWidgets::once(
        Lumora::networkAccessManager(), &PasswordManager::credentialsRequested, this, [=] {
            SceneWidgets::soon([=] {
                AuthenticationDialog* dialog = SceneWidgets::shown<AuthenticationDialog>();
                QVERIFY(dialog);
                answer(dialog);
                // A failed check leaves the dialog: close it so the test ends.
                if (dialog->isVisible())
                    dialog->reject();
            });
        });
}

void TestHttpAuth::askedOnceThenAnsweredAfterARestart()
{
    Watchdog watchdog("asking once", 120);
    answerWithKeys(QStringLiteral("ann"), QStringLiteral("s3cret pass"));
    QVERIFY(BrowserWindow::load(*window_, secret()));
    QCOMPARE(pageText(), QStringLiteral("inside"));
    QCOMPARE(asked_, 1);
    QVERIFY(userNameHadFocus_);

    // Tokens under the site key as computed, no plain text in the file.
    const QString key = SiteKey::of(secret());
    QVERIFY(key != key.toLower());
    LoginStore::Record record;
    QVERIFY(LoginStore::findRecord(LoginStore::savedLoginsFile(), key, true, &record));
    QCOMPARE(record.user, QStringLiteral("ann"));
    QCOMPARE(record.password, QStringLiteral("s3cret pass"));
    const QByteArray file = TestFiles::read(LoginStore::savedLoginsFile());
    QVERIFY(!file.contains("ann") && !file.contains("s3cret"));

    // A new run answers from the store without a word.
    restart();
    server_.clearRequests();
    QVERIFY(BrowserWindow::load(*window_, secret()));
    QCOMPARE(pageText(), QStringLiteral("inside"));
    QCOMPARE(asked_, 0);
    QCOMPARE(server_.requestsFor("/secret").size(), 2);
}

void TestHttpAuth::withSavingOffEveryVisitAsks()
{
    Watchdog watchdog("saving off", 120);
    Settings(window_->settings()).setSaveNewPasswords(false);
    answerWithKeys(QStringLiteral("ann"), QStringLiteral("s3cret pass"));
    QVERIFY(BrowserWindow::load(*window_, secret()));
    QCOMPARE(pageText(), QStringLiteral("inside"));
    QVERIFY(!QFile::exists(LoginStore::savedLoginsFile()));

    restart();
    answerWithKeys(QString(), QString(), true);
    QVERIFY(BrowserWindow::load(*window_, secret()));
    QCOMPARE(asked_, 1);
    QCOMPARE(pageText(), QStringLiteral("refused"));
}

void TestHttpAuth::refusedStoredCredentialsAskTheUser_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("right password typed") << false;
}

void TestHttpAuth::refusedStoredCredentialsAskTheUser()
{
    QFETCH(bool, cancel);
    Watchdog watchdog("refused credentials", 120);
    QVERIFY(LoginStore::saveHttpAuthentication(SiteKey::of(secret()), QStringLiteral("ann"),
                                               QStringLiteral("old password")));
    // The user name stored is filled in; the password is asked for.
    answerWithKeys(QString(), QStringLiteral("s3cret pass"), cancel);
    QVERIFY(BrowserWindow::load(*window_, secret()));
    QCOMPARE(asked_, 1);
    QCOMPARE(prefilled_, QStringLiteral("ann"));
    // The first request, the stored answer refused, and the typed one if any: no more.
    QCOMPARE(server_.requestsFor("/secret").size(), cancel ? 2 : 3);
    LoginStore::Record record;
    QVERIFY(LoginStore::findRecord(LoginStore::savedLoginsFile(), SiteKey::of(secret()), true,
                                   &record));
    QCOMPARE(pageText(), cancel ? QStringLiteral("refused") : QStringLiteral("inside"));
    QCOMPARE(record.password,
             cancel ? QStringLiteral("old password") : QStringLiteral("s3cret pass"));
}

LUMORA_TEST_MAIN(TestHttpAuth)
#include "tst_httpauth.moc"
