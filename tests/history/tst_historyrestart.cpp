#include "lumoratest.h"

#include "addressbar/addressbar.h"
#include "addressbar/upperbar.h"
#include "app/lumora.h"
#include "browser/webview.h"
#include "history/history.h"
#include "history/historytreemodel.h"
#include "localhttpserver.h"

#include <QAbstractItemModel>
#include <QCompleter>

#include <csignal>

class TestHistoryRestart : public QObject {
    Q_OBJECT

private slots:
    void visitsSurviveRestart();
};

// Loads a page in the active tab and waits until it has finished; false when it did not in time.
// A load still running (the help page at start) may finish, or fail, first.
static bool visit(const QUrl& url)
{
    WebView* view = Lumora::instance()->activeView();
    QSignalSpy finished(view, &QGraphicsWebView::loadFinished);
    view->loadUrl(url);
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (!finished.isEmpty() && view->url() == url && finished.last().at(0).toBool())
            return true;
        finished.wait(int(deadline.remainingTime()));
    }
    return false;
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
        visited = visit(QUrl(first)) && visit(QUrl(second));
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
