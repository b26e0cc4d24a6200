/*
 * Checks the in-scene script dialogs of the full browser window: that keys answer alert, confirm
 * and prompt as a user expects, and that each dialog fits the scene with finger-sized buttons and
 * readable text. askAndAnswer is the shared path: it serves a page whose large button runs the
 * dialog call and writes the result into document.title, taps the button, and on a 10 ms poll
 * hands the first in-scene dialog to the test's callback. The final title tells what the script
 * got back, while fixed strings report a page that did not load, a dialog never seen or an answer
 * never given.
 */
#include "lumoratest.h"

#include "browser/webview.h"
#include "browsertest.h"
#include "browserwindow.h"
#include "localhttpserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <functional>

// A page's alert, confirm and prompt in the real window, answered as a user would: a tap on the
// page's button, then keys typed on the keyboard.
class TestScriptDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answeredByKeyboard_data();
    void answeredByKeyboard();
    void fingerSizedAndReadable_data();
    void fingerSizedAndReadable();

private:
    // Loads a page whose button runs call and puts its answer into the title, taps the button
    // and runs act on the dialog once it shows; returns the title the page ends with.
    QString askAndAnswer(Lumora& window, const QByteArray& call,
                         const std::function<void(QDialog*)>& act);

    LocalHttpServer server_;
};

// The dialog now shown inside a scene.
static QDialog* shownDialog()
{
    // Only dialogs with a graphics proxy count, so a dialog shown as a window of its own is never
    // handed to a test.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->graphicsProxyWidget())
            return dialog;
    }
    return nullptr;
}

void TestScriptDialogs::initTestCase()
{
    QVERIFY(server_.start());
}

QString TestScriptDialogs::askAndAnswer(Lumora& window, const QByteArray& call,
                                        const std::function<void(QDialog*)>& act)
{
    // Counts across calls, so every page gets its own route: "/ask1", "/ask2" and so on.
    static int pages = 0;
    const QByteArray path = "/ask" + QByteArray::number(++pages);
    // Joining the result to 'answer:' turns it into text: alert gives "answer:undefined", a
    // cancelled prompt "answer:null", confirm "answer:true" or "answer:false".
    server_.setRoute(path,
                     "<html><head><title>asking</title></head><body>"
                     "<button id='ask' style='width:300px;height:120px' onclick=\"var a = "
                         + call + "; document.title = 'answer:' + a;\">Ask</button></body></html>");
    if (!BrowserWindow::load(window, server_.url(QString::fromLatin1(path))))
        return QStringLiteral("page not loaded");

    bool acted = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        QDialog* dialog = shownDialog();
        // acted makes the callback act on one dialog only, even if the timer fires again while act
        // is running.
        if (!dialog || acted)
            return;
        acted = true;
        act(dialog);
        // A failed check leaves the dialog open: close it so the page can go on.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start(10);
    // Taps the centre of the #ask button, mapped into scene coordinates from the active view.
    BrowserTest::tap(window.view(), BrowserTest::sceneCentreOf(window.activeView(), "#ask"));
    if (!QTest::qWaitFor([&] { return window.activeView()->title() != QLatin1String("asking"); },
                         10000))
        return acted ? QStringLiteral("no answer") : QStringLiteral("no dialog");
    // A title that changed while no in-scene dialog was seen still reports "no dialog".
    return acted ? window.activeView()->title() : QStringLiteral("no dialog");
}

void TestScriptDialogs::answeredByKeyboard_data()
{
    // typed is entered before key; an empty typed means the key is pressed alone.
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");

    QTest::newRow("prompt: typed, Return")
        << QByteArray("prompt('Your name?', '')") << "Ada" << int(Qt::Key_Return) << "answer:Ada";
    QTest::newRow("prompt: typing replaces the default")
        << QByteArray("prompt('Your name?', 'Bob')") << "Ada" << int(Qt::Key_Enter) << "answer:Ada";
    QTest::newRow("prompt: Return keeps the default")
        << QByteArray("prompt('Your name?', 'Bob')") << "" << int(Qt::Key_Return) << "answer:Bob";
    // Escape throws the typed text away: prompt returns null, neither the default nor the typed
    // text.
    QTest::newRow("prompt: Escape") << QByteArray("prompt('Your name?', 'Bob')") << "Ada"
                                    << int(Qt::Key_Escape) << "answer:null";
    QTest::newRow("confirm: Return")
        << QByteArray("confirm('Sure?')") << "" << int(Qt::Key_Return) << "answer:true";
    QTest::newRow("confirm: Escape")
        << QByteArray("confirm('Sure?')") << "" << int(Qt::Key_Escape) << "answer:false";
    QTest::newRow("alert: Return")
        << QByteArray("alert('Done')") << "" << int(Qt::Key_Return) << "answer:undefined";
}

void TestScriptDialogs::answeredByKeyboard()
{
    QFETCH(QByteArray, call);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, title);

    auto window = BrowserWindow::open();
    bool stillOpen = true;
    const QString answer = askAndAnswer(*window, call, [&](QDialog* dialog) {
        BrowserWindow::type(*window, typed);
        BrowserWindow::press(*window, Qt::Key(key));
        // Read right after the key and before askAndAnswer's own reject, so a dialog the key left
        // open is caught.
        stillOpen = dialog->isVisible();
    });
    QCOMPARE(answer, title);
    QVERIFY(!stillOpen);
    // The keys go back to the page.
    QCOMPARE(window->scene()->focusItem(), static_cast<QGraphicsItem*>(window->activeView()));
}

void TestScriptDialogs::fingerSizedAndReadable_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<bool>("portrait");

    for (bool portrait : { false, true }) {
        const char* turn = portrait ? " portrait" : " landscape";
        QTest::newRow(QByteArray("alert").append(turn).constData())
            << QByteArray("alert('Saved.')") << portrait;
        QTest::newRow(QByteArray("confirm").append(turn).constData())
            << QByteArray("confirm('Leave this page?')") << portrait;
        QTest::newRow(QByteArray("prompt").append(turn).constData())
            << QByteArray("prompt('Your name?', 'Bob')") << portrait;
    }
}

void TestScriptDialogs::fingerSizedAndReadable()
{
    QFETCH(QByteArray, call);
    QFETCH(bool, portrait);

    auto window = BrowserWindow::open();
    // rotate(0) turns the window to portrait, as the workspace tests use it too.
    if (portrait)
        window->rotate(0);
    // Faults are gathered rather than checked inside the callback, so one run reports every
    // problem and askAndAnswer still closes the dialog.
    QStringList faults;
    const QString answer = askAndAnswer(*window, call, [&](QDialog* dialog) {
        const QRectF scene = window->scene()->sceneRect();
        const QRectF shown = dialog->graphicsProxyWidget()->sceneBoundingRect();
        // The whole proxy rectangle must lie inside the scene rectangle, both in scene
        // coordinates.
        if (!scene.contains(shown))
            faults << QStringLiteral("dialog %1,%2 %3x%4 leaves the scene")
                          .arg(shown.x())
                          .arg(shown.y())
                          .arg(shown.width())
                          .arg(shown.height());
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (!button->isVisible())
                continue;
            // 48 px is the smallest height accepted for a finger target; the line edit below must
            // meet the same bound.
            if (button->height() < 48)
                faults << QStringLiteral("button \"%1\" is %2 px high")
                              .arg(button->text())
                              .arg(button->height());
            // A width below the size hint means the button's text is cut.
            if (button->width() < button->sizeHint().width())
                faults << QStringLiteral("button \"%1\" cut to %2 of %3 px")
                              .arg(button->text())
                              .arg(button->width())
                              .arg(button->sizeHint().width());
        }
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Labels without text are skipped, so only visible text has to be at least 14 pt.
            if (label->isVisible() && !label->text().isEmpty() && label->font().pointSizeF() < 14)
                faults << QStringLiteral("text at %1 pt").arg(label->font().pointSizeF());
        }
        // When the dialog has no line edit, findChild returns nullptr and this check is skipped.
        if (auto* edit = dialog->findChild<QLineEdit*>()) {
            if (edit->height() < 48)
                faults << QStringLiteral("input field %1 px high").arg(edit->height());
        }
    });
    // An "answer:" title shows the dialog appeared in the scene and was closed.
    QVERIFY(answer.startsWith(QLatin1String("answer:")));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

LUMORA_TEST_MAIN(TestScriptDialogs)
#include "tst_scriptdialogs.moc"
