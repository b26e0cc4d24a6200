#include "addressbar/addressbar.h"
#include "bookmarks/bookmarksdialog.h"
#include "browserwindow.h"
#include "history/history.h"
#include "localhttpserver.h"
#include "lumoratest.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QGraphicsProxyWidget>
#include <QStringListModel>
#include <QTcpServer>

using namespace BrowserWindow;

// The address line of the real window: what showing it selects, typing during a load, choosing a
// completion with the keys, and which addresses are offered where.
class TestAddressLine : public QObject {
    Q_OBJECT

private:
    LocalHttpServer server_;
    // Accepts connections and never answers: a load from it keeps running.
    QTcpServer silent_;

    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(server_.port()); }
    QUrl silentUrl(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(silent_.serverPort()).arg(path));
    }

    static QStringList completionWords(Lumora& window)
    {
        auto* model = qobject_cast<QStringListModel*>(
            window.upperBar()->addressBar()->completer()->model());
        return model ? model->stringList() : QStringList();
    }

    // What the open completion list offers, top to bottom.
    static QStringList offered(Lumora& window)
    {
        QAbstractItemView* list = window.upperBar()->addressBar()->popup();
        QStringList entries;
        if (!list->isVisible())
            return entries;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            entries << list->model()->index(row, 0).data().toString();
        return entries;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server_.start());
        QVERIFY(silent_.listen(QHostAddress::LocalHost, 0));
        // The link covers the top of the page, where a tap follows it.
        server_.setRoute("/page.html",
                         "<html><body style='margin:0'><a href='/second.html' "
                         "style='display:block;height:300px'>on</a></body></html>");
        LocalHttpServer::Response missing;
        missing.status = 404;
        missing.body = "<html><body>No such page here</body></html>";
        server_.setRoute("/missing.html", missing);
        server_.setRoute("/second.html", "<html><body>second</body></html>");
        server_.setRoute("/second%20page.html", "<html><body>second page</body></html>");
        server_.setRoute("/hanging.html",
                         "<html><body>hanging<img src='http://127.0.0.1:"
                             + QByteArray::number(silent_.serverPort())
                             + "/never.png'></body></html>");
    }

    void init() { TestEnvironment::current()->reset(); }

    void showingSelectsTheWholeAddress_data()
    {
        QTest::addColumn<bool>("throughDialog");
        QTest::newRow("after following a link") << false;
        QTest::newRow("after closing the bookmarks dialog") << true;
    }

    // Typing into the freshly shown line replaces the address instead of adding to it.
    void showingSelectsTheWholeAddress()
    {
        QFETCH(bool, throughDialog);
        auto window = open();
        UpperBar* bar = window->upperBar();
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));
        if (throughDialog) {
            QVERIFY(showControls(*window));
            QTRY_VERIFY(window->buttonBar()->isShown());
            QWidget* dialog = window->bookmarksDialog();
            QTimer::singleShot(0, dialog, [&] {
                QTRY_VERIFY(dialog->isVisible());
                auto* close = dialog->findChild<QWidget*>(QStringLiteral("landCloseButton"));
                QVERIFY(close);
                const QPointF at = dialog->graphicsProxyWidget()->mapToScene(
                    QPointF(close->mapTo(dialog, close->rect().center())));
                SceneTap::tap(window->view(), at);
            });
            window->bookmarksButtonPushed();
            QVERIFY(!dialog->isVisible());
        } else {
            QSignalSpy finished(window->activeView(), &QGraphicsWebView::loadFinished);
            SceneTap::tap(window->view(), QPointF(200, 150));
            QVERIFY(finished.wait(10000));
            QCOMPARE(window->activeView()->url(), server_.url(QStringLiteral("/second.html")));
        }
        QTRY_VERIFY(bar->addressBarHidden());
        QVERIFY(showControls(*window));
        QCOMPARE(bar->addressBar()->selectedText(), bar->addressBar()->text());

        server_.clearRequests();
        const QString typed = hostAndPort() + QStringLiteral("/page.html");
        type(*window, typed);
        QCOMPARE(bar->addressBar()->text(), typed);
        QSignalSpy finished(window->activeView(), &QGraphicsWebView::loadFinished);
        press(*window, Qt::Key_Return);
        QVERIFY(finished.wait(10000));
        QCOMPARE(server_.requestsFor("/page.html").size(), 1);
        QCOMPARE(server_.requests().size(), 1);
    }

    void typingDuringALoadKeepsTheBarAndTheKeys_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("before the server answers") << false;
        QTest::newRow("while the page's images load") << true;
    }

    // The first key stops the load; the end of that load leaves the line and the bar to the
    // user, so every key lands in the line and Return goes to what was typed.
    void typingDuringALoadKeepsTheBarAndTheKeys()
    {
        QFETCH(bool, committed);
        auto window = open();
        UpperBar* bar = window->upperBar();
        WebView* view = window->activeView();
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));

        QSignalSpy waiting(&silent_, &QTcpServer::newConnection);
        const QUrl slow
            = committed ? server_.url(QStringLiteral("/hanging.html")) : silentUrl("/slow.html");
        window->goToUrl(slow);
        QVERIFY(waiting.wait(10000));
        if (committed)
            QTRY_COMPARE(view->url(), slow);
        QVERIFY(view->isLoadStarted());
        QTRY_VERIFY(!bar->addressBarHidden());

        // A double tap on the line selects the address to type over it.
        AddressBar* line = bar->addressBar();
        line->setClock([] { return qint64(0); });
        tap(*window, bar->addressProxy());
        QVERIFY(line->hasFocus());
        QCOMPARE(line->selectedText(), line->text());

        const QString typed = hostAndPort() + QStringLiteral("/second.html");
        type(*window, typed);
        QVERIFY(!view->isLoadStarted());
        QVERIFY(!bar->addressBarHidden());
        QCOMPARE(line->text(), typed);
        QVERIFY(bar->goButton()->isVisible());

        QSignalSpy finished(view, &QGraphicsWebView::loadFinished);
        press(*window, Qt::Key_Return);
        QVERIFY(finished.wait(10000));
        QCOMPARE(view->url(), server_.url(QStringLiteral("/second.html")));
        QCOMPARE(line->text(), view->url().toString());
    }

    void onlyLoadedAddressesBecomeCompletions_data()
    {
        QTest::addColumn<QUrl>("failing");
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = closed.serverPort();
        closed.close();
        QTest::newRow("connection refused")
            << QUrl(QStringLiteral("http://127.0.0.1:%1/gone.html").arg(closedPort));
        QTest::newRow("page not found") << server_.url(QStringLiteral("/nope.html"));
        QTest::newRow("page not found, with the server's page")
            << server_.url(QStringLiteral("/missing.html"));
    }

    // An address that ends on the error page or on the server's error stays in the history but is
    // not offered, also after a restart; one whose page loaded is offered with and without its
    // scheme.
    void onlyLoadedAddressesBecomeCompletions()
    {
        QFETCH(QUrl, failing);
        auto window = open();
        const QString address = failing.toString();
        const QString shortWord = address.mid(int(qstrlen("http://")));
        QVERIFY(load(*window, failing));
        QVERIFY(window->history()->historyContains(address));
        QVERIFY(!completionWords(*window).contains(address));
        QVERIFY(!completionWords(*window).contains(shortWord));
        QVERIFY(showControls(*window));
        type(*window, shortWord.left(shortWord.size() - 3));
        QVERIFY(!window->upperBar()->popupProxy()->isVisible());

        // Spelt as the engine reports it, escapes and all.
        const QString good
            = server_.url(QStringLiteral("/second%20page.html")).toString(QUrl::FullyEncoded);
        QVERIFY(load(*window, QUrl(good)));
        QVERIFY(!window->activeView()->loadFailed());
        QVERIFY(completionWords(*window).contains(good));
        QVERIFY(completionWords(*window).contains(good.mid(int(qstrlen("http://")))));

        // The next start reads both addresses from the history and offers only the one that
        // loaded.
        window.reset();
        window = open();
        QVERIFY(window->history()->historyContains(address));
        QVERIFY(!completionWords(*window).contains(address));
        QVERIFY(!completionWords(*window).contains(shortWord));
        QVERIFY(completionWords(*window).contains(good));
    }

    // With the list open, one Return is one go and one request.
    void returnOnACompletionLoadsOnce()
    {
        auto window = open();
        UpperBar* bar = window->upperBar();
        AddressBar* line = bar->addressBar();
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));
        QVERIFY(load(*window, server_.url(QStringLiteral("/second.html"))));
        QVERIFY(showControls(*window));

        type(*window, QStringLiteral("http://127"));
        QTRY_VERIFY(bar->popupProxy()->isVisible());
        QCOMPARE(offered(*window).size(), 2);
        press(*window, Qt::Key_Down);
        press(*window, Qt::Key_Down);
        const QUrl chosen(line->text());
        QCOMPARE(chosen.port(), int(server_.port()));
        const QByteArray path = chosen.path().toLatin1();

        server_.clearRequests();
        QSignalSpy returns(line, &QLineEdit::returnPressed);
        QSignalSpy go(bar, &UpperBar::goSelected);
        QSignalSpy finished(window->activeView(), &QGraphicsWebView::loadFinished);
        press(*window, Qt::Key_Return);
        QVERIFY(finished.wait(10000));
        QCOMPARE(returns.size(), 1);
        QCOMPARE(go.size(), 1);
        QCOMPARE(server_.requestsFor(path).size(), 1);
        QCOMPARE(window->activeView()->url(), chosen);
        QVERIFY(!bar->popupProxy()->isVisible());
    }

    void completionListOpensUnderTheLine_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("landscape") << 1;
        QTest::newRow("portrait") << 0;
    }

    // The list lies under the line, as wide as it, inside the scene, whatever the screen (the test
    // screen is larger than the scene) and the turn; a tap on an entry picks that entry.
    void completionListOpensUnderTheLine()
    {
        QFETCH(int, orientation);
        auto window = open();
        UpperBar* bar = window->upperBar();
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));
        QVERIFY(load(*window, server_.url(QStringLiteral("/second.html"))));
        window->rotate(orientation);
        QVERIFY(showControls(*window));

        type(*window, QStringLiteral("http://127"));
        QTRY_VERIFY(bar->popupProxy()->isVisible());
        const QRectF line = bar->addressProxy()->sceneBoundingRect();
        const QRectF list = bar->popupProxy()->sceneBoundingRect();
        QCOMPARE(list.topLeft(), line.bottomLeft());
        QCOMPARE(list.width(), line.width());
        QVERIFY(window->scene()->sceneRect().contains(list));

        QAbstractItemView* view = bar->addressBar()->popup();
        QCOMPARE(offered(*window).size(), 2);
        const QModelIndex second = view->model()->index(1, 0);
        // Every entry in full height, not cut by the list's bottom.
        QVERIFY(view->visualRect(second).bottom() < view->viewport()->height());
        const QPointF at = bar->popupProxy()->mapToScene(
            QPointF(view->viewport()->mapTo(view, view->visualRect(second).center())));
        SceneTap::tap(window->view(), at);
        QCOMPARE(bar->addressBar()->text(), second.data().toString());
    }

    // The word without the scheme keeps the port: typing host and the start of the port offers
    // the page, and choosing it goes to that port.
    void completionsKeepThePort()
    {
        auto window = open();
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));
        QVERIFY(showControls(*window));
        const QString port = QString::number(server_.port());
        const QString word = hostAndPort() + QStringLiteral("/page.html");

        type(*window, QStringLiteral("127.0.0.1:") + port.left(port.size() - 1));
        QTRY_VERIFY(window->upperBar()->popupProxy()->isVisible());
        QCOMPARE(offered(*window), QStringList { word });

        server_.clearRequests();
        QSignalSpy finished(window->activeView(), &QGraphicsWebView::loadFinished);
        // The first Down moves into the list, the second picks its first entry.
        press(*window, Qt::Key_Down);
        press(*window, Qt::Key_Down);
        QCOMPARE(window->upperBar()->addressBar()->text(), word);
        press(*window, Qt::Key_Return);
        QVERIFY(finished.wait(10000));
        QCOMPARE(server_.requestsFor("/page.html").size(), 1);
    }
};

LUMORA_TEST_MAIN(TestAddressLine)
#include "tst_addressline.moc"
