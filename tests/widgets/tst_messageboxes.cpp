/*
 * Tests the modal question and input boxes. Before each blocking call, a zero-delay timer is
 * scheduled; it runs inside the dialog's own event loop, reads the dialog's named child widgets,
 * and then leaves the dialog by a button, Escape or close. askReturns and getText compare the
 * returned values for each data row. messageOverMessage opens two scene-embedded messages, one
 * from inside the other, taps their OK buttons through the view, and checks the order they close
 * in and that the caller is disabled meanwhile.
 */
#include "lumoratest.h"

#include "scenetap.h"
#include "widgets/inputdialog.h"
#include "widgets/messagebox.h"
#include "widgets/messagedialog.h"

#include <QDialogButtonBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <functional>

// Question and input boxes: what the caller gets back for each way the user leaves them.
class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void askReturns_data();
    void askReturns();
    void getText_data();
    void getText();
    void messageOverMessage();

private:
    // Runs action on the modal dialog as soon as it is shown.
    static void whenModal(const std::function<void(QDialog*)>& action)
    {
        // The timer fires at the first event-loop turn, which is inside the dialog's modal loop.
        // QTRY_VERIFY keeps processing events until the dialog is the active modal widget.
        QTimer::singleShot(0, [action] {
            QTRY_VERIFY(qobject_cast<QDialog*>(QApplication::activeModalWidget()));
            action(qobject_cast<QDialog*>(QApplication::activeModalWidget()));
        });
    }
};

void MessageBoxesTest::askReturns_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("details");
    QTest::addColumn<int>("result");

    // Each row gives the object name of the button to click (empty means close, "escape" means the
    // Escape key), the icon and details passed to ask(), and the value ask() must return.
    QTest::newRow("yes") << "buttonYes" << 4 << "" << 16384;
    QTest::newRow("back") << "buttonNo" << 2 << "more" << 65536;
    QTest::newRow("closed otherwise") << "" << 0 << "" << 0;
    QTest::newRow("rejected by Escape") << "escape" << 7 << "" << 0;
}

void MessageBoxesTest::askReturns()
{
    QFETCH(QString, how);
    QFETCH(int, icon);
    QFETCH(QString, details);
    QFETCH(int, result);

    bool iconShown = false;
    bool detailsShown = false;
    QString title, text;
    // Captures by reference, which is sound because the lambda finishes before ask() returns.
    whenModal([&](QDialog* box) {
        title = box->windowTitle();
        text = box->findChild<QLabel*>(QStringLiteral("label"))->text();
        const QLabel* iconLabel = box->findChild<QLabel*>(QStringLiteral("icon"));
        iconShown = !iconLabel->pixmap(Qt::ReturnByValue).isNull();
        detailsShown = box->findChild<QTextEdit*>(QStringLiteral("message"))->isVisible();
        // Each branch has to leave the dialog; otherwise ask() never returns.
        if (how == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (how.isEmpty())
            box->close();
        else
            box->findChild<QPushButton*>(how)->click();
    });
    QCOMPARE(MessageBox::ask(nullptr, QStringLiteral("Lumora"), QStringLiteral("Save it?"), details,
                             icon),
             result);
    QCOMPARE(title, QStringLiteral("Lumora"));
    QCOMPARE(text, QStringLiteral("Save it?"));
    // A pixmap is expected only for icon values 1 to 4, so the rows with 0 and 7 check that no
    // icon is shown.
    QCOMPARE(iconShown, icon >= 1 && icon <= 4);
    QCOMPARE(detailsShown, !details.isEmpty());
}

void MessageBoxesTest::getText_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ok");

    QTest::newRow("yes") << "buttonYes" << true;
    QTest::newRow("back keeps the text") << "buttonNo" << false;
}

void MessageBoxesTest::getText()
{
    QFETCH(QString, button);
    QFETCH(bool, ok);

    QString label;
    whenModal([&](QDialog* dialog) {
        label = dialog->findChild<QLabel*>(QStringLiteral("label"))->text();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
        // Selecting everything first makes the typed text replace the preset "old".
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("News"));
        dialog->findChild<QPushButton*>(button)->click();
    });
    // Starts opposite to the expected value, so the comparison proves that getText wrote the flag.
    bool accepted = !ok;
    const QString text = InputDialog::getText(nullptr, &accepted, QStringLiteral("Lumora"),
                                              QStringLiteral("Add new folder :"), QLineEdit::Normal,
                                              QStringLiteral("old"), -1, -1);
    // Both buttons give back the typed text; only the flag tells them apart.
    QCOMPARE(text, QStringLiteral("News"));
    QCOMPARE(accepted, ok);
    QCOMPARE(label, QStringLiteral("Add new folder :"));
}

// Messages shown in the scene, the second while the first is still open (a dialog answering a
// message with another): each is answered by a tap on its own OK, the newest first.
void MessageBoxesTest::messageOverMessage()
{
    QGraphicsScene scene(0, 0, 800, 480);
    QGraphicsView view(&scene);
    view.setGeometry(0, 0, 800, 480);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QWidget caller;
    scene.addWidget(&caller)->setGeometry(QRectF(0, 0, 800, 480));

    // The message now on top, its text and its OK button.
    auto shown = [&scene](const QString& text) -> QPushButton* {
        for (QGraphicsItem* item : scene.items()) {
            auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item);
            auto* message = proxy ? qobject_cast<MessageDialog*>(proxy->widget()) : nullptr;
            if (message && message->isVisible()
                && message->findChild<QLabel*>(QStringLiteral("label"))->text() == text)
                return message->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        }
        return nullptr;
    };
    auto tap = [&view](QPushButton* button) {
        QGraphicsProxyWidget* proxy = button->window()->graphicsProxyWidget();
        SceneTap::tap(
            &view,
            proxy->mapToScene(QPointF(button->mapTo(button->window(), button->rect().center()))));
    };

    QStringList steps;
    // Runs inside the first message's loop. It schedules a timer that will run inside the second
    // message's loop, then opens the second, which blocks until that inner timer has tapped it.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(shown(QStringLiteral("first")));
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(shown(QStringLiteral("second")));
            QVERIFY(!caller.isEnabled());
            // The second lies over the first: a tap on OK answers it, the first stays.
            tap(shown(QStringLiteral("second")));
            // Records the step only if the tap closed the second message and left the first shown.
            if (!shown(QStringLiteral("second")) && shown(QStringLiteral("first")))
                steps << QStringLiteral("second answered");
        });
        // Blocks until the second message is answered, so the first is tapped only afterwards,
        // which gives the expected order of steps.
        MessageDialog::showInScene(&scene, &caller, QStringLiteral("second"));
        QPushButton* first = shown(QStringLiteral("first"));
        QVERIFY(first);
        QVERIFY(!caller.isEnabled());
        tap(first);
        if (!shown(QStringLiteral("first")))
            steps << QStringLiteral("first answered");
    });
    MessageDialog::showInScene(&scene, &caller, QStringLiteral("first"));
    QCOMPARE(steps,
             QStringList({ QStringLiteral("second answered"), QStringLiteral("first answered") }));
    // The caller is enabled again once both messages have closed, and the one remaining item is
    // the caller's own proxy.
    QVERIFY(caller.isEnabled());
    // Both are gone from the scene.
    QCOMPARE(scene.items().size(), 1);
}

LUMORA_TEST_MAIN(MessageBoxesTest)
#include "tst_messageboxes.moc"
