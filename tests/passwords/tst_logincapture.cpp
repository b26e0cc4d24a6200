/*
 * Drives a real browser window against a local HTTP server to check how logins are saved. Each
 * test types into the login form by simulated taps and keys, then submits it. The save prompt is
 * answered by a handler that answerPrompt attaches beforehand. init opens a fresh window per test
 * and connects the password manager's signals to promptsShown_ and settled_, which the tests
 * compare. Results are read back from the saved-logins and exceptions files. A later load of the
 * login page checks that the fields are filled in.
 */
#include "lumoratest.h"

#include "browserwindow.h"
#include "localhttpserver.h"
#include "scenewidgets.h"
#include "watchdog.h"

#include "passwords/loginstore.h"
#include "passwords/passwordmanager.h"
#include "passwords/savepassworddialog.h"
#include "passwords/sitekey.h"
#include "platform/devicetag.h"
#include "settings/settings.h"
#include "testfiles.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QWebElement>
#include <QWebFrame>

namespace {

// A search form first, unquoted and bare attributes, a long hidden field before the password.
QByteArray loginPage()
{
    // The hidden value alone is 2048 bytes, so the posted body runs past 2 KB before user and pass
    // appear. The search form's text field also comes before the login form.
    return "<html><head><title>Login</title></head><body>"
           "<form action=/search method=get><input name=q type=search>"
           "<input type=submit value=Search></form>"
           "<form action=/session method=post>"
           "<input type=hidden name=csrf value="
        + QByteArray(2048, 'c')
        + ">"
          "<p><input name=user type=text required autofocus>"
          "<p><input name=pass type=password required>"
          "<p><input type=submit id=go value='Log in'>"
          "</form></body></html>";
}

} // namespace

// A login form in a real page of the real window: the prompt after the submission, what each
// answer keeps, and the login filled in on the next visit.
class TestLoginCapture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savedLoginIsFilledOnTheNextVisit();
    void neverStoresAnExceptionAndAsksNoMore();
    void noAnswerWithinTheTimeStoresNothing();
    void leavingThePromptWithThePointerIsNo();
    void noPromptWhenSavingIsOff();
    void noPromptForTheSameLoginAgain();
    void privateBrowsingAsksNothingButFills();

private:
    QWebFrame* frame() const { return window_->activeView()->page()->mainFrame(); }
    // Reads the live DOM value through JavaScript, so it sees what was filled in or typed rather
    // than the HTML attribute.
    QString fieldValue(const char* name) const
    {
        return frame()
            ->evaluateJavaScript(QStringLiteral("document.querySelector('[name=%1]').value")
                                     .arg(QLatin1String(name)))
            .toString();
    }
    // Taps into a field of the page and types text there.
    void typeInto(const char* name, const QString& text);
    // Types the login and taps the submit button; the page of the answer has loaded after.
    void submitLogin(const QString& user, const QString& password);
    // Answers the next prompt by tapping its button, or "Return" by the key (null: leave it
    // be); the answer is recorded.
    void answerPrompt(const char* button);
    LoginStore::Record savedRecord() const;

    // Started once in initTestCase and shared by all tests; its routes stay, and only its request
    // log is cleared in init.
    LocalHttpServer server_;
    std::unique_ptr<Lumora> window_;
    PasswordManager* manager_ = nullptr;
    // Counts savePromptShown emissions since init.
    int promptsShown_ = 0;
    // Answers of loginOfferSettled in arrival order; the tests expect -1 for a submission that got
    // no prompt, as when saving is off or the site is excepted.
    QList<int> settled_;
    // Set in answerPrompt: whether the prompt was still visible once the server had logged the
    // POST to /session.
    bool postSeenWhilePromptOpen_ = false;
};

// Runs once, so the routes serve every test: /login holds the two forms and /session is the page
// after submitting.
void TestLoginCapture::initTestCase()
{
    QVERIFY(server_.start());
    server_.setRoute("/login", loginPage());
    server_.setRoute("/session", "<html><body>Welcome</body></html>");
}

void TestLoginCapture::init()
{
    // Each test starts from a reset environment with a pinned device tag and saving turned on, all
    // before the window opens. Clearing the request log lets requestsFor("/session") see only this
    // test's POSTs.
    TestEnvironment::current()->reset();
    DeviceTag::setOverride(QStringLiteral("A1B2C3"));
    Settings().setSaveNewPasswords(true);
    server_.clearRequests();
    window_ = BrowserWindow::open();
    manager_ = Lumora::networkAccessManager();
    promptsShown_ = 0;
    settled_.clear();
    postSeenWhilePromptOpen_ = false;
    // Connected anew per test, since cleanup drops every connection from the manager to this
    // object.
    connect(manager_, &PasswordManager::savePromptShown, this, [this] { ++promptsShown_; });
    connect(manager_, &PasswordManager::loginOfferSettled, this,
            [this](const QString&, int answer) { settled_.append(answer); });
}

void TestLoginCapture::cleanup()
{
    // Disconnecting before the window closes keeps handlers out of the teardown and the next test,
    // including answers armed by answerPrompt that never ran.
    disconnect(manager_, nullptr, this, nullptr);
    window_.reset();
    DeviceTag::clearOverride();
}

void TestLoginCapture::typeInto(const char* name, const QString& text)
{
    WebView* view = window_->activeView();
    const QWebElement field
        = frame()->findFirstElement(QStringLiteral("[name=%1]").arg(QLatin1String(name)));
    QVERIFY(!field.isNull());
    // The field's position is measured only once the address bar is hidden, so the tap lands on
    // the field.
    QTRY_VERIFY(window_->upperBar()->addressBarHidden());
    // A press within a quarter second of the last release is taken as a bounce and dropped.
    QTest::qWait(300);
    // Taps the field's centre, mapped from page to scene coordinates through the view.
    SceneTap::tap(window_->view(), view->mapToScene(QPointF(field.geometry().center())));
    // Waits until the tapped field has focus; otherwise the keys below would go elsewhere.
    QTRY_VERIFY(
        frame()->evaluateJavaScript(QStringLiteral("document.activeElement.name")).toString()
        == QLatin1String(name));
    // What the field holds (a saved login filled in) is replaced.
    QTest::keyClick(window_->view()->viewport(), Qt::Key_A, Qt::ControlModifier);
    // Letters beyond ASCII come as their text, the way an input method gives them.
    for (const QChar c : text) {
        // For "zoë", z and o are sent as key clicks and ë as a key event carrying only its text.
        if (c.unicode() < 0x80)
            QTest::keyClick(window_->view()->viewport(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, window_->view()->viewport(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
    }
    // Waiting for the exact text also shows that Ctrl+A replaced any value filled in before.
    QTRY_COMPARE(fieldValue(name), text);
}

void TestLoginCapture::submitLogin(const QString& user, const QString& password)
{
    // Every submission loads the login page anew, so a saved login may be filled in before typing
    // replaces it.
    QVERIFY(BrowserWindow::load(*window_, server_.url(QStringLiteral("/login"))));
    typeInto("user", user);
    typeInto("pass", password);
    // The spy exists before the tap, so the load of the answer page cannot finish unseen.
    QSignalSpy finished(window_->activeView(), &QGraphicsWebView::loadFinished);
    const QWebElement go = frame()->findFirstElement(QStringLiteral("#go"));
    // Same bounce wait as in typeInto, since the last tap was on the password field.
    QTest::qWait(300);
    SceneTap::tap(window_->view(),
                  window_->activeView()->mapToScene(QPointF(go.geometry().center())));
    QVERIFY(finished.wait(10000));
    // Arriving at /session shows that the login form was sent and not the search form.
    QCOMPARE(window_->activeView()->url(), server_.url(QStringLiteral("/session")));
}

// Must be called before submitLogin, as the prompt appears during the submission.
void TestLoginCapture::answerPrompt(const char* button)
{
    // Copied into a QByteArray that the lambdas capture by value; a null button becomes empty,
    // which taps nothing.
    QByteArray name(button ? button : "");
    SceneWidgets::once(manager_, &PasswordManager::savePromptShown, this, [this, name] {
        SceneWidgets::soon([this, name] {
            SavePasswordDialog* prompt = SceneWidgets::shown<SavePasswordDialog>();
            QVERIFY(prompt);
            // The login goes out while the prompt waits for its answer.
            QTRY_VERIFY_WITH_TIMEOUT(!server_.requestsFor("/session").isEmpty(), 8000);
            postSeenWhilePromptOpen_ = prompt->isVisible();
            if (name == "Return") {
                // The keyboard alone answers it too.
                QTRY_VERIFY(prompt->graphicsProxyWidget()->hasFocus());
                QTest::keyClick(window_->view()->viewport(), Qt::Key_Return);
            } else if (!name.isEmpty()) {
                SceneWidgets::tap(window_->view(),
                                  SceneWidgets::part<QPushButton>(prompt, name.constData()));
            }
        });
    });
}

// Looks the record up under the lower-cased key of the server's root URL; callers judge success by
// isValid() on the returned record.
LoginStore::Record TestLoginCapture::savedRecord() const
{
    LoginStore::Record record;
    LoginStore::findRecord(LoginStore::savedLoginsFile(),
                           SiteKey::lowered(server_.url(QStringLiteral("/"))), false, &record);
    return record;
}

// One submission must bring exactly one prompt, a Save settlement, and the POST while the prompt
// was open.
void TestLoginCapture::savedLoginIsFilledOnTheNextVisit()
{
    Watchdog watchdog("saving a login", 120);
    // A space, a plus and letters outside ASCII: as typed, not as the form encodes them.
    const QString user = QStringLiteral("zoë");
    const QString password = QStringLiteral("my pass+é");
    answerPrompt("saveButton");
    submitLogin(user, password);
    QTRY_COMPARE(settled_, QList<int> { PasswordManager::Save });
    QCOMPARE(promptsShown_, 1);
    QVERIFY(postSeenWhilePromptOpen_);

    // Filed under the lower-cased site key, as tokens.
    const QString key = SiteKey::lowered(server_.url(QStringLiteral("/")));
    // The INI file holds only the Authentication group, with a single subgroup for this site.
    QSettings file(LoginStore::savedLoginsFile(), QSettings::IniFormat);
    QCOMPARE(file.childGroups(), QStringList { QStringLiteral("Authentication") });
    file.beginGroup(QStringLiteral("Authentication"));
    QCOMPARE(file.childGroups(), QStringList { key });
    const QByteArray bytes = TestFiles::read(LoginStore::savedLoginsFile());
    // Neither piece of the typed password may appear in the file's raw bytes.
    QVERIFY(!bytes.contains("pass+") && !bytes.contains("my pass"));
    const LoginStore::Record record = savedRecord();
    QVERIFY(record.isValid());
    QCOMPARE(record.userField, QStringLiteral("user"));
    QCOMPARE(record.passwordField, QStringLiteral("pass"));
    QCOMPARE(record.user, user);
    QCOMPARE(record.password, password);

    // Any page of the site: both fields filled.
    QVERIFY(BrowserWindow::load(*window_, server_.url(QStringLiteral("/login"))));
    QCOMPARE(fieldValue("user"), user);
    QCOMPARE(fieldValue("pass"), password);
    QCOMPARE(fieldValue("q"), QString());
}

// After the exception answer, the site is listed in the exceptions file and no record exists. A
// second login with another user settles with -1 without a prompt, and the saved-logins file is
// never created.
void TestLoginCapture::neverStoresAnExceptionAndAsksNoMore()
{
    Watchdog watchdog("never for this site", 120);
    answerPrompt("exceptionButton");
    submitLogin(QStringLiteral("alice"), QStringLiteral("secret"));
    QTRY_COMPARE(settled_, QList<int> { PasswordManager::SaveToExceptions });
    QVERIFY(LoginStore::hasSite(LoginStore::exceptionsFile(),
                                SiteKey::lowered(server_.url(QStringLiteral("/")))));
    QVERIFY(!savedRecord().isValid());

    submitLogin(QStringLiteral("bob"), QStringLiteral("other"));
    QTRY_COMPARE(settled_.size(), 2);
    QCOMPARE(settled_.last(), -1);
    QCOMPARE(promptsShown_, 1);
    QVERIFY(!QFile::exists(LoginStore::savedLoginsFile()));
}

// The prompt is left unanswered; it must settle as DontSave after its time-out and write neither
// file.
void TestLoginCapture::noAnswerWithinTheTimeStoresNothing()
{
    Watchdog watchdog("the prompt's time-out", 120);
    answerPrompt(nullptr);
    QElapsedTimer shown;
    // Connected after answerPrompt, so the timer starts when the prompt shows; this lambda refers
    // to the local timer and is dropped with the rest in cleanup.
    connect(manager_, &PasswordManager::savePromptShown, this, [&] { shown.start(); });
    submitLogin(QStringLiteral("alice"), QStringLiteral("secret"));
    // Waits up to 30 s, three times the 10000 ms time-out pinned below.
    QTRY_VERIFY_WITH_TIMEOUT(!settled_.isEmpty(), 30000);
    QCOMPARE(settled_, QList<int> { PasswordManager::DontSave });
    // Allows half a second of slack: settling at 9500 ms or later passes.
    QVERIFY(shown.elapsed() >= SavePasswordDialog::timeoutMs - 500);
    QCOMPARE(SavePasswordDialog::timeoutMs, 10000);
    QVERIFY(!QFile::exists(LoginStore::savedLoginsFile()));
    QVERIFY(!QFile::exists(LoginStore::exceptionsFile()));
}

// The pointer moves into the prompt and then out to (5, 5) of the viewport; that alone must settle
// as DontSave with nothing stored.
void TestLoginCapture::leavingThePromptWithThePointerIsNo()
{
    Watchdog watchdog("leaving the prompt", 120);
    SceneWidgets::once(manager_, &PasswordManager::savePromptShown, this, [this] {
        SceneWidgets::soon([this] {
            SavePasswordDialog* prompt = SceneWidgets::shown<SavePasswordDialog>();
            QVERIFY(prompt);
            QWidget* viewport = window_->view()->viewport();
            const QPoint inside = window_->view()->mapFromScene(SceneWidgets::scenePos(prompt));
            QTest::mouseMove(viewport, inside);
            QTest::mouseMove(viewport, QPoint(5, 5));
        });
    });
    submitLogin(QStringLiteral("alice"), QStringLiteral("secret"));
    QTRY_COMPARE(settled_, QList<int> { PasswordManager::DontSave });
    QVERIFY(!QFile::exists(LoginStore::savedLoginsFile()));
}

void TestLoginCapture::noPromptWhenSavingIsOff()
{
    Watchdog watchdog("saving off", 120);
    // Turned off in the window's settings after init had turned saving on.
    Settings(window_->settings()).setSaveNewPasswords(false);
    // Were it shown, "Save" would be its answer.
    answerPrompt("saveButton");
    submitLogin(QStringLiteral("alice"), QStringLiteral("secret"));
    QTRY_COMPARE(settled_, QList<int> { -1 });
    QCOMPARE(promptsShown_, 0);
    QVERIFY(!QFile::exists(LoginStore::savedLoginsFile()));
    // Removes every savePromptShown handler connected with this object as context.
    disconnect(manager_, &PasswordManager::savePromptShown, this, nullptr);
}

// The same user and password again settle with -1 and no prompt. A changed password prompts again
// and, answered by Return, replaces the stored one.
void TestLoginCapture::noPromptForTheSameLoginAgain()
{
    Watchdog watchdog("the same login again", 120);
    answerPrompt("saveButton");
    submitLogin(QStringLiteral("alice"), QStringLiteral("secret"));
    QTRY_COMPARE(settled_.size(), 1);

    submitLogin(QStringLiteral("alice"), QStringLiteral("secret"));
    QTRY_COMPARE(settled_.size(), 2);
    QCOMPARE(settled_.last(), -1);
    QCOMPARE(promptsShown_, 1);

    // A changed password is asked about again, and replaces the saved one.
    answerPrompt("Return");
    submitLogin(QStringLiteral("alice"), QStringLiteral("changed"));
    QTRY_COMPARE(settled_.size(), 3);
    QCOMPARE(settled_.last(), int(PasswordManager::Save));
    QCOMPARE(savedRecord().password, QStringLiteral("changed"));
}

// Private browsing gives no prompt and leaves the stored alice login untouched, yet filling from
// it still works. Private browsing is switched off again before the end.
void TestLoginCapture::privateBrowsingAsksNothingButFills()
{
    Watchdog watchdog("private browsing", 120);
    answerPrompt("saveButton");
    submitLogin(QStringLiteral("alice"), QStringLiteral("secret"));
    QTRY_COMPARE(settled_.size(), 1);

    window_->privateBrowsing(true);
    submitLogin(QStringLiteral("bob"), QStringLiteral("other"));
    QTRY_COMPARE(settled_.size(), 2);
    QCOMPARE(settled_.last(), -1);
    QCOMPARE(savedRecord().user, QStringLiteral("alice"));

    QVERIFY(BrowserWindow::load(*window_, server_.url(QStringLiteral("/login"))));
    QCOMPARE(fieldValue("user"), QStringLiteral("alice"));
    QCOMPARE(fieldValue("pass"), QStringLiteral("secret"));
    window_->privateBrowsing(false);
}

LUMORA_TEST_MAIN(TestLoginCapture)
#include "tst_logincapture.moc"
