/*
 * End-to-end tests of the settings dialog in a real browser window. They check that each control
 * writes its key only on Save, and that Save applies changes at once and after a restart. They
 * also check that clearing private data removes exactly the selected data, and that the history
 * tab loads a visit. Each test opens a fresh window after init resets the environment. It drives
 * the dialog through whileOpen, which queues the body on a zero timer before opening the dialog,
 * so the body runs while the dialog is up. Widgets are found by object name through child, and a
 * local HTTP server started once serves every page.
 */
#include "addressbar/addressbar.h"
#include "bookmarks/bookmarksdialog.h"
#include "bookmarks/treemodel.h"
#include "browserwindow.h"
#include "cookies/cookiejar.h"
#include "device/orientation.h"
#include "history/history.h"
#include "localhttpserver.h"
#include "lumoratest.h"
#include "settings/settings.h"
#include "settings/settingsdialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeView>
#include <QWebHistory>
#include <QWebSettings>

using Change = std::function<void(SettingsDialog*)>;
Q_DECLARE_METATYPE(Change)

namespace {
// Finds the descendant with this object name; on a miss it warns with the name and returns null,
// so the warning identifies which widget a failing test could not find.
template<typename T> T* child(QWidget* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning("no %s", name);
    return widget;
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare equal.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the next in-scene question with the named button once it shows.
void answerNextQuestion(QObject* context, const char* button)
{
    // Polls every 20 ms because the question only appears after the clear button is clicked. The
    // timer is parented to context, so it goes away with the dialog even if nothing is answered.
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, button] {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* answer = qobject_cast<QPushButton*>(widget);
            if (answer && answer->objectName() == QLatin1String(button) && answer->isVisible()) {
                // Scheduled for deletion before the click, so the poller answers one question and
                // then stops.
                poll->deleteLater();
                answer->click();
                return;
            }
        }
    });
    poll->start(20);
}
} // namespace

// The settings dialog in the real window: every key through Save and Cancel, what Save changes
// at once, clearing private data, the history tab.
class TestSettingsDialog : public QObject {
    Q_OBJECT
    LocalHttpServer server_;

    // Opens the dialog in window and runs body while it is up; body ends the run.
    static void whileOpen(Lumora& window, const Change& body)
    {
        // Queued before settingsButtonPushed runs, so the body starts once the event loop turns
        // while the dialog is being shown. QTRY_VERIFY waits until the dialog exists and is
        // visible.
        QTimer::singleShot(0, &window, [&window, body] {
            QTRY_VERIFY(window.settingsDialog() && window.settingsDialog()->isVisible());
            body(window.settingsDialog());
        });
        // The checks after each whileOpen expect the body to have closed the dialog by the time
        // this call returns.
        window.settingsButtonPushed();
    }

    // Clicks the real button, so the save path runs the same way it does for a user's tap.
    static void save(SettingsDialog* dialog) { child<QPushButton>(dialog, "saveButton")->click(); }

private slots:
    void initTestCase()
    {
        QVERIFY(server_.start());
        // Two pages with distinct titles give distinct history entries.
        server_.setRoute("/a.html", "<html><head><title>A</title></head><body>a</body></html>");
        server_.setRoute("/b.html", "<html><head><title>B</title></head><body>b</body></html>");
        // The Max-Age of 100000 seconds (about 27.8 hours) makes the cookie persistent, so the jar
        // writes it to its file instead of keeping it for the session only.
        LocalHttpServer::Response cookie;
        cookie.body = "<html><body>c</body></html>";
        cookie.headers.append(
            qMakePair(QByteArray("Set-Cookie"), QByteArray("keep=1; Max-Age=100000; Path=/")));
        server_.setRoute("/cookie.html", cookie);
    }

    // Resets shared state before each test, so settings, history and cookies from one test do not
    // leak into the next.
    void init() { TestEnvironment::current()->reset(); }

    void opensFromTheKeyboardAndTheMenu()
    {
        auto window = BrowserWindow::open();
        whileOpen(*window, [](SettingsDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
            // Escape closes the dialog just as Back does.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!window->settingsDialog()->isVisible());
        // Ctrl+S on the page.
        QTimer::singleShot(0, window.get(), [&] {
            QTRY_VERIFY(window->settingsDialog() && window->settingsDialog()->isVisible());
            // Fills the scene, finger-sized buttons.
            QCOMPARE(window->settingsDialog()->size(), QSize(800, 480));
            // Both the button and the check box must be at least 48 pixels tall.
            QVERIFY(child<QPushButton>(window->settingsDialog(), "saveButton")->height() >= 48);
            QVERIFY(child<QCheckBox>(window->settingsDialog(), "cookiesBox")->height() >= 48);
            QTest::keyClick(window->settingsDialog(), Qt::Key_Escape);
        });
        // The key goes to the view's viewport, so the shortcut is handled by the window's scene
        // rather than by the dialog.
        QTest::keyClick(window->view()->viewport(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!window->settingsDialog()->isVisible());
    }

    // Each key is written by Save from its control, and Cancel leaves the file as it was.
    void keysRoundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QVariant>("stored");
        // A click flips the box. An expected stored false therefore means the box starts checked,
        // and saveNewPasswords, expected true, starts unchecked.
        auto box = [](const char* name) {
            return Change([name](SettingsDialog* d) { child<QCheckBox>(d, name)->click(); });
        };
        QTest::newRow("JavaScript") << "JavaScript" << box("javaScriptBox") << QVariant(false);
        QTest::newRow("WebPlugin") << "WebPlugin" << box("webPluginBox") << QVariant(false);
        QTest::newRow("Cookies") << "Cookies" << box("cookiesBox") << QVariant(false);
        QTest::newRow("AutoLoadImages")
            << "AutoLoadImages" << box("imageLoadBox") << QVariant(false);
        QTest::newRow("AnimateButtons")
            << "AnimateButtons" << box("animateButtonsBox") << QVariant(false);
        QTest::newRow("automaticOrientation")
            << "automaticOrientation" << box("automaticOrientationBox") << QVariant(false);
        QTest::newRow("saveNewPasswords")
            << "saveNewPasswords" << box("saveNewPasswordsBox") << QVariant(true);
        QTest::newRow("downloadDirectory") << "downloadDirectory" << Change([](SettingsDialog* d) {
            child<QLineEdit>(d, "downloadDir")->setText("/media/card/saved");
        }) << QVariant("/media/card/saved");
        QTest::newRow("DefaultZoomingLevel")
            << "DefaultZoomingLevel" << Change([](SettingsDialog* d) {
                   // Slider position 130 must show as 150% and be stored as the factor 1.5, so the
                   // slider value is not the stored zoom.
                   child<QSlider>(d, "zoomSlider")->setValue(130);
                   QCOMPARE(child<QLabel>(d, "zoomLevel")->text(), QStringLiteral("150%"));
               })
            << QVariant(1.5);
        QTest::newRow("RotationSensitivity")
            << "RotationSensitivity"
            << Change([](SettingsDialog* d) { child<QSlider>(d, "rotationSlider")->setValue(-2); })
            << QVariant(-2);
    }
    void keysRoundTrip()
    {
        QFETCH(QString, key);
        QFETCH(Change, change);
        QFETCH(QVariant, stored);
        auto window = BrowserWindow::open();
        // Flushes pending writes before the snapshot, so a late write cannot be mistaken for one
        // caused by the dialog.
        window->settings()->sync();
        const QString file = Settings::fileName();
        const QByteArray before = fileBytes(file);

        whileOpen(*window, [&](SettingsDialog* dialog) {
            change(dialog);
            child<QPushButton>(dialog, "backButton")->click();
        });
        window->settings()->sync();
        // Back must leave the file byte for byte as it was.
        QCOMPARE(fileBytes(file), before);

        whileOpen(*window, [&](SettingsDialog* dialog) {
            change(dialog);
            save(dialog);
        });
        window->settings()->sync();
        QSettings reread(file, QSettings::IniFormat);
        // Compared as strings because values read back from an INI file come out as text, e.g.
        // false as "false" and 1.5 as "1.5".
        QCOMPARE(reread.value(key).toString(), stored.toString());
        // All eleven keys are in the file after a Save.
        for (const char* each :
             { "DefaultZoomingLevel", "JavaScript", "WebPlugin", "Cookies", "AutoLoadImages",
               "downloadDirectory", "AnimateButtons", "automaticOrientation", "saveNewPasswords",
               "useMasterPassword", "RotationSensitivity" })
            QVERIFY2(reread.contains(QLatin1String(each)), each);
    }

    // A file that cannot be written keeps the dialog open with the edits and says so.
    void unwritableFileIsReported()
    {
        auto window = BrowserWindow::open();
        window->settings()->sync();
        const QString file = Settings::fileName();
        // A directory is put in the file's place so that writing the settings must fail.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
        whileOpen(*window, [](SettingsDialog* dialog) {
            child<QCheckBox>(dialog, "javaScriptBox")->click();
            save(dialog);
            QVERIFY(dialog->isVisible());
            // The click unchecked the box, so it still being unchecked shows the edit survived the
            // failed save.
            QVERIFY(!child<QCheckBox>(dialog, "javaScriptBox")->isChecked());
            QVERIFY2(child<QLabel>(dialog, "clearInfoLabel")->text().contains("could not be saved"),
                     qPrintable(child<QLabel>(dialog, "clearInfoLabel")->text()));
            child<QPushButton>(dialog, "backButton")->click();
        });
        // The failed save applied nothing: JavaScript is still enabled in the engine.
        QVERIFY(QWebSettings::globalSettings()->testAttribute(QWebSettings::JavascriptEnabled));
        QDir().rmdir(file);
    }

    // Save takes effect at once: page features, the cookie jar, the rotation threshold, the
    // zoom of new tabs; and the features hold after a restart.
    void saveAppliesAtOnce()
    {
        {
            auto window = BrowserWindow::open();
            whileOpen(*window, [](SettingsDialog* dialog) {
                child<QCheckBox>(dialog, "javaScriptBox")->click();
                child<QCheckBox>(dialog, "imageLoadBox")->click();
                child<QCheckBox>(dialog, "cookiesBox")->click();
                child<QSlider>(dialog, "rotationSlider")->setValue(-1);
                // One tap on zoom in must give new tabs a zoom factor of 1.25.
                child<QPushButton>(dialog, "zoomInButton")->click();
                save(dialog);
            });
            QWebSettings* web = QWebSettings::globalSettings();
            QVERIFY(!web->testAttribute(QWebSettings::JavascriptEnabled));
            QVERIFY(!web->testAttribute(QWebSettings::AutoLoadImages));
            QVERIFY(!Lumora::cookieJar()->cookiesEnabled());
            QCOMPARE(window->orientation()->threshold(), 450);
            window->newTabPushed();
            QCOMPARE(window->activeView()->zoomFactor(), 1.25);
        }
        // JavaScript is switched back on before the second window opens, so its being off
        // afterwards can only come from the saved file read at startup.
        QWebSettings::globalSettings()->setAttribute(QWebSettings::JavascriptEnabled, true);
        auto again = BrowserWindow::open();
        QVERIFY(!QWebSettings::globalSettings()->testAttribute(QWebSettings::JavascriptEnabled));
        QVERIFY(!QWebSettings::globalSettings()->testAttribute(QWebSettings::AutoLoadImages));
        // Restores the process-wide web attributes for the tests that follow.
        QWebSettings::globalSettings()->setAttribute(QWebSettings::JavascriptEnabled, true);
        QWebSettings::globalSettings()->setAttribute(QWebSettings::AutoLoadImages, true);
    }

    // Each box clears exactly its data, everywhere and at once; declining clears nothing.
    void clearingPrivateData_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::newRow("history") << QStringList { "historyBox" } << true << "Item(s) cleared";
        QTest::newRow("cookies") << QStringList { "clearCookiesBox" } << true << "Item(s) cleared";
        QTest::newRow("bookmarks") << QStringList { "bookmarksBox" } << true << "Item(s) cleared";
        QTest::newRow("all three")
            << QStringList { "historyBox", "clearCookiesBox", "bookmarksBox" } << true
            << "Item(s) cleared";
        // With no box ticked, confirming only produces the prompt to select a box.
        QTest::newRow("none") << QStringList() << true << "Select at least one checkbox.";
        QTest::newRow("declined") << QStringList { "historyBox", "clearCookiesBox", "bookmarksBox" }
                                  << false << "Operation canceled";
    }
    void clearingPrivateData()
    {
        QFETCH(QStringList, boxes);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        auto window = BrowserWindow::open();
        // Visits in two tabs, a kept cookie, a bookmark.
        QSignalSpy first(window->activeView(), &QGraphicsWebView::loadFinished);
        window->goToUrl(server_.url("/a.html"));
        QVERIFY(first.wait(10000));
        window->goToUrl(server_.url("/cookie.html"));
        QVERIFY(first.wait(10000));
        WebView* firstTab = window->activeView();
        window->newTabPushed();
        QSignalSpy second(window->activeView(), &QGraphicsWebView::loadFinished);
        window->goToUrl(server_.url("/b.html"));
        QVERIFY(second.wait(10000));
        window->bookmarksDialog()->treeModel()->setHomePage("Home",
                                                            server_.url("/a.html").toString());
        // Two loads in the first tab give it a back entry that clearing history must remove.
        QVERIFY(firstTab->page()->history()->canGoBack());
        QVERIFY(!window->history()->urls().isEmpty());
        QVERIFY(!Lumora::cookieJar()->cookiesForUrl(server_.url("/")).isEmpty());
        // The cookie is in its file before it is cleared from it.
        if (boxes.contains("clearCookiesBox"))
            QTRY_VERIFY_WITH_TIMEOUT(fileBytes(Paths::cookiesFile()).contains("keep"), 20000);

        // Data counts as cleared only when its box is ticked and the question is answered Yes.
        const bool history = confirm && boxes.contains("historyBox");
        const bool cookies = confirm && boxes.contains("clearCookiesBox");
        const bool bookmarks = confirm && boxes.contains("bookmarksBox");
        whileOpen(*window, [&](SettingsDialog* dialog) {
            for (const QString& box : boxes)
                child<QCheckBox>(dialog, box.toLatin1().constData())->setChecked(true);
            // Armed before the click because the question appears while the click is being
            // handled.
            answerNextQuestion(dialog, confirm ? "buttonYes" : "buttonNo");
            child<QPushButton>(dialog, "clearButton")->click();
            QCOMPARE(child<QLabel>(dialog, "clearInfoLabel")->text(), message);
            child<QPushButton>(dialog, "backButton")->click();
        });

        // At once, in the files too (what stays is written later, as usual).
        QCOMPARE(window->history()->urls().isEmpty(), history);
        // Clearing history also empties the back list of tabs that are already open.
        QCOMPARE(firstTab->page()->history()->canGoBack(), !history);
        QCOMPARE(Lumora::cookieJar()->cookiesForUrl(server_.url("/")).isEmpty(), cookies);
        if (history) {
            // A fresh History loaded from disk shows that the file was emptied at once, not only
            // the list in memory.
            History reread;
            reread.load();
            QVERIFY(reread.urls().isEmpty());
        }
        if (cookies)
            QVERIFY(!fileBytes(Paths::cookiesFile()).contains("keep"));
        // A new TreeModel is expected to see the stored bookmarks; the home page may be gone only
        // when the bookmarks box was cleared.
        TreeModel stored;
        QCOMPARE(stored.homePage() == nullptr, bookmarks);
        // Completions follow the history.
        QCompleter* completer = window->upperBar()->addressBar()->completer();
        // The address bar's completer has no rows exactly when history was cleared.
        QCOMPARE(completer->model()->rowCount() == 0, history);
    }

    // Today's visits under today; a double tap loads one in the active tab.
    void historyTabOpensVisits()
    {
        auto window = BrowserWindow::open();
        QSignalSpy loaded(window->activeView(), &QGraphicsWebView::loadFinished);
        window->goToUrl(server_.url("/a.html"));
        QVERIFY(loaded.wait(10000));
        // Forgets earlier requests, so the request made after the double tap is the one the last
        // check finds.
        server_.clearRequests();
        whileOpen(*window, [&](SettingsDialog* dialog) {
            auto* tree = child<QTreeView>(dialog, "treeView");
            QAbstractItemModel* model = tree->model();
            QVERIFY(model->rowCount() >= 1);
            // The first top-level row is taken to be today's group.
            const QModelIndex today = model->index(0, 0);
            QVERIFY(model->rowCount(today) >= 1);
            QModelIndex visit;
            // Scans today's visits for the a.html entry; if several rows match, the last one wins.
            for (int row = 0; row < model->rowCount(today); ++row) {
                if (model->index(row, 0, today).data().toString().endsWith("/a.html"))
                    visit = model->index(row, 0, today);
            }
            QVERIFY(visit.isValid());
            // Emits the signal directly instead of synthesizing two clicks on the view.
            emit tree->doubleClicked(visit);
        });
        // Opening a visit closes the dialog.
        QVERIFY(!window->settingsDialog()->isVisible());
        // A new request for a.html reaching the server shows the visit was loaded again.
        QTRY_VERIFY(!server_.requestsFor("/a.html").isEmpty());
    }
};

LUMORA_TEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
