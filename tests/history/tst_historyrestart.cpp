#include "lumoratest.h"

#include "addressbar/addressbar.h"
#include "addressbar/upperbar.h"
#include "app/lumora.h"
#include "browser/webview.h"
#include "history/history.h"
#include "history/historytreemodel.h"
#include "localhttpserver.h"
#include "scenetap.h"

#include <QAbstractItemModel>
#include <QCompleter>
#include <QGraphicsView>

#include <csignal>

class TestHistoryRestart : public QObject {
    Q_OBJECT

private slots:
    void visitsSurviveRestart();
};

// Types an address into the address line and presses Return, as a user would, then waits
// until the page has loaded; false when it did not in time.
static bool visit(const QString& typed, const QUrl& expected)
{
    Lumora* window = Lumora::instance();
    QGraphicsView* view = window->view();
    view->activateWindow();
    if (!QTest::qWaitForWindowActive(view))
        return false;
    // The page before (the help page at first) has finished and put the controls away.
    const auto settled = [&] {
        return !window->activeView()->isLoadStarted() && !window->activeView()->url().isEmpty()
            && window->upperBar()->addressBarHidden() && window->showButton()->isVisible();
    };
    if (!QTest::qWaitFor(settled, 20000))
        return false;
    SceneTap::tap(view, window->showButton());

    QSignalSpy finished(window->activeView(), &QGraphicsWebView::loadFinished);
    QTest::keyClick(view->viewport(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view->viewport(), typed);
    QTest::keyClick(view->viewport(), Qt::Key_Return);
    return QTest::qWaitFor(
        [&] {
            return !finished.isEmpty() && finished.last().at(0).toBool()
                && window->activeView()->url() == expected;
        },
        20000);
}

void TestHistoryRestart::visitsSurviveRestart()
{
    LocalHttpServer server;
    QVERIFY(server.start());
    server.setRoute("/first.html", "<html><body>first</body></html>");
    server.setRoute("/second.html", "<html><body>second</body></html>");
    const QString first = server.url(QStringLiteral("/first.html")).toString();
    const QString second = server.url(QStringLiteral("/second.html")).toString();

    // First run: two visits, then the platform stops the browser with SIGTERM.
    bool visited = false;
    QTimer::singleShot(0, [&] {
        const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
        visited = visit(host + QStringLiteral("/first.html"), QUrl(first))
            && visit(host + QStringLiteral("/second.html"), QUrl(second));
        ::raise(SIGTERM);
    });
    QCOMPARE(runBrowser(), 0);
    QVERIFY(visited);

    // Second run in the same home: the completer and the day tree know both addresses.
    QStringList completions;
    QStringList today;
    QString dayRow;
    QTimer::singleShot(0, [&] {
        Lumora* window = Lumora::instance();
        QCompleter* completer = window->upperBar()->addressBar()->completer();
        completer->setCompletionPrefix(server.url(QStringLiteral("/")).toString());
        for (int row = 0; row < completer->completionCount(); ++row) {
            completer->setCurrentRow(row);
            completions.append(completer->currentCompletion());
        }
        HistoryTreeModel model(window->history());
        const QModelIndex day = model.index(0, 0);
        dayRow = day.data().toString();
        for (int row = 0; row < model.rowCount(day); ++row)
            today.append(model.index(row, 0, day).data().toString());
        window->view()->close();
    });
    QCOMPARE(runBrowser(), 0);

    QVERIFY2(completions.contains(first) && completions.contains(second),
             qPrintable(completions.join(QLatin1Char(' '))));
    QCOMPARE(dayRow, QDate::currentDate().toString(Qt::TextDate));
    QVERIFY2(today.contains(first) && today.contains(second),
             qPrintable(today.join(QLatin1Char(' '))));
}

LUMORA_TEST_MAIN(TestHistoryRestart)
#include "tst_historyrestart.moc"
