#include "browser/webmain.h"
#include "browserwindow.h"
#include "localhttpserver.h"
#include "lumoratest.h"
#include "rss/feedstore.h"
#include "rss/rssfeedlistmodel.h"
#include "rss/rssfolderlistmodel.h"
#include "rss/rssnewdialog.h"
#include "rss/rssreader.h"
#include "widgets/inputdialog.h"
#include "widgets/rssfeedsweeptree.h"

#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

using namespace BrowserWindow;

// The RSS reader in the real window: a feed page found while browsing, the RSS button, the
// dialog's taps, and where a chosen article opens.
class TestRssDialog : public QObject {
    Q_OBJECT

    LocalHttpServer server_;

    QByteArray rss(const QByteArray& title, int items) const
    {
        QByteArray document
            = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title + "</title>";
        for (int n = 1; n <= items; ++n)
            document += "<item><title>" + title + " story " + QByteArray::number(n)
                + "</title><link>"
                + server_.url(QStringLiteral("/article%1.html").arg(n)).toEncoded()
                + "</link></item>";
        return document + "</channel></rss>";
    }

    // Runs act inside the RSS dialog's modal loop once the dialog shows, then closes the dialog
    // if act left it open (a failure included), so the test goes on to report.
    static void whileDialogRuns(Lumora& window, std::function<void(RssNewDialog*)> act, bool* ran)
    {
        *ran = false;
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [&window, timer, act, ran] {
            RssNewDialog* dialog = window.rssDialog();
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
            *ran = true;
        });
        timer->start();
    }

    // A finger on a widget of a dialog embedded in the scene, or on a point of it.
    static QPointF scenePoint(QWidget* widget, const QPoint& at)
    {
        QWidget* dialog = widget->window();
        return dialog->graphicsProxyWidget()->mapToScene(QPointF(widget->mapTo(dialog, at)));
    }

    static void tapWidget(Lumora& window, QWidget* widget)
    {
        SceneTap::tap(window.view(), scenePoint(widget, widget->rect().center()));
    }

    // A finger's double tap, as the window system delivers it: a tap, then a press that comes
    // with a double click, and the release.
    static void doubleTap(Lumora& window, const QPointF& scenePos)
    {
        SceneTap::tap(window.view(), scenePos);
        QTest::mouseDClick(window.view()->viewport(), Qt::LeftButton, {},
                           window.view()->mapFromScene(scenePos));
    }

    static QModelIndex folderIndex(RssNewDialog* dialog, const QUrl& feed)
    {
        auto* model = static_cast<RssFolderListModel*>(dialog->tree()->model());
        return model->index(model->folderOf(feed), 0);
    }

    static QPointF rowPoint(RssNewDialog* dialog, const QModelIndex& index)
    {
        RssFeedSweepTree* tree = dialog->tree();
        tree->scrollTo(index);
        return scenePoint(tree->viewport(), tree->visualRect(index).center());
    }

    static int storedRows(const QUrl& location)
    {
        int rows = -1;
        {
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
            db.setDatabaseName(QStringLiteral(".feeddb"));
            QSqlQuery q(db);
            if (db.open()
                && q.prepare(QStringLiteral("SELECT count(*) FROM feeds WHERE location = ?"))) {
                q.addBindValue(location.toString());
                if (q.exec() && q.next())
                    rows = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
        return rows;
    }

    // Answers the next text question with text and its yes button.
    static void answerQuestion(const QString& text)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* question = qobject_cast<InputDialog*>(widget);
                if (!question || !question->isVisible())
                    continue;
                timer->stop();
                timer->deleteLater();
                question->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(text);
                question->findChild<QPushButton*>(QStringLiteral("buttonYes"))->click();
                return;
            }
        });
        timer->start();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server_.start());
        server_.setRoute("/page.html",
                         "<html><head><title>Page</title></head><body>Page</body></html>");
        for (int n = 1; n <= 3; ++n)
            server_.setRoute(
                QByteArray("/article") + QByteArray::number(n) + ".html",
                "<html><head><title>Article</title></head><body>Article</body></html>");
        server_.setRoute("/feed.xml", rss("Local news", 3), "text/xml");
        server_.setRoute("/atom.xml",
                         "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"
                         "<title>Atom news</title><entry><title>Atom entry</title><link href=\""
                             + server_.url(QStringLiteral("/article1.html")).toEncoded()
                             + "\"/></entry></feed>",
                         "application/atom+xml");
    }

    void init()
    {
        TestEnvironment::current()->reset();
        server_.clearRequests();
    }

    // A feed page opened in a tab is subscribed, once however often it is opened; the dialog shows
    // its articles and the tab steps back to the page before.
    void aFeedPageIsSubscribedOnce()
    {
        auto window = open();
        const QUrl page = server_.url(QStringLiteral("/page.html"));
        const QUrl feed = server_.url(QStringLiteral("/feed.xml"));
        QVERIFY(load(*window, page));
        for (int opening = 1; opening <= 2; ++opening) {
            bool ran = false;
            whileDialogRuns(
                *window,
                [&](RssNewDialog* dialog) {
                    auto* model = window->rssReader()->folderModel();
                    QTRY_COMPARE(model->articleCount(model->folderOf(feed)), 3);
                    QCOMPARE(folderIndex(dialog, feed).data().toString(),
                             QStringLiteral("Local news (3)"));
                    // Shown open, however it was left.
                    QVERIFY(dialog->tree()->isExpanded(folderIndex(dialog, feed)));
                    dialog->tree()->collapse(folderIndex(dialog, feed));
                    QCOMPARE(model->folderCount(), 2);
                    QCOMPARE(storedRows(feed), 1);
                    QTRY_COMPARE(window->activeView()->url(), page);
                    tapWidget(*window, dialog->backButton());
                    QTRY_VERIFY(!dialog->isVisible());
                },
                &ran);
            QVERIFY(load(*window, feed));
            QTRY_VERIFY_WITH_TIMEOUT(ran, 20000);
            if (QTest::currentTestFailed())
                return;
        }
        // The chrome is back.
        QTRY_VERIFY(window->showButton()->isVisible());
        QCOMPARE(window->rssReader()->feedList()->count(), 1);
    }

    void anAtomPageIsFound()
    {
        auto window = open();
        const QUrl feed = server_.url(QStringLiteral("/atom.xml"));
        bool ran = false;
        whileDialogRuns(
            *window,
            [&](RssNewDialog* dialog) {
                QTRY_COMPARE(folderIndex(dialog, feed).data().toString(),
                             QStringLiteral("Atom news (1)"));
            },
            &ran);
        QVERIFY(load(*window, feed));
        QTRY_VERIFY_WITH_TIMEOUT(ran, 20000);
        QCOMPARE(storedRows(feed), 1);
    }

    // A feed stored in an earlier run is fetched when the RSS button opens the dialog, and a
    // double tap on one of its articles opens it in the tab that is active then, only there.
    void anArticleOpensInTheActiveTabOnly()
    {
        const QUrl feed = server_.url(QStringLiteral("/feed.xml"));
        {
            FeedStore store;
            QVERIFY(store.insert(feed));
        }
        auto window = open();
        const QUrl page = server_.url(QStringLiteral("/page.html"));
        QVERIFY(load(*window, page));
        // Nothing is fetched before the dialog opens.
        QVERIFY(server_.requestsFor("/feed.xml").isEmpty());
        WebView* first = window->activeView();

        bool ran = false;
        whileDialogRuns(
            *window,
            [&](RssNewDialog* dialog) {
                QTRY_COMPARE(folderIndex(dialog, feed).data().toString(),
                             QStringLiteral("Local news (3)"));
                tapWidget(*window, dialog->backButton());
            },
            &ran);
        QVERIFY(showControls(*window));
        QTRY_VERIFY(window->rssButton()->acceptsInput());
        tap(*window, window->rssButton());
        QTRY_VERIFY(ran);
        QCOMPARE(server_.requestsFor("/feed.xml").size(), 1);

        window->newTabPushed();
        WebView* second = window->activeView();
        QVERIFY(second != first);
        QTRY_VERIFY(helpShown(second));

        const QUrl article = server_.url(QStringLiteral("/article2.html"));
        whileDialogRuns(
            *window,
            [&](RssNewDialog* dialog) {
                QTRY_COMPARE(folderIndex(dialog, feed).data().toString(),
                             QStringLiteral("Local news (3)"));
                const QModelIndex folder = folderIndex(dialog, feed);
                // A double tap on a folder opens nothing; its first tap opens the folder.
                doubleTap(*window, rowPoint(dialog, folder));
                QVERIFY(dialog->isVisible());
                QVERIFY(dialog->tree()->isExpanded(folder));
                QVERIFY(dialog->deleteButton()->isEnabled());
                const QModelIndex story = folder.model()->index(1, 0, folder);
                QCOMPARE(story.data().toString(), QStringLiteral("Local news story 2"));
                doubleTap(*window, rowPoint(dialog, story));
                QTRY_VERIFY(!dialog->isVisible());
            },
            &ran);
        QVERIFY(showControls(*window));
        QTRY_VERIFY(window->rssButton()->acceptsInput());
        tap(*window, window->rssButton());
        QTRY_VERIFY(ran);
        QTRY_COMPARE(second->url(), article);
        QCOMPARE(first->url(), page);
        QCOMPARE(server_.requestsFor("/article2.html").size(), 1);
    }

    // The dialog fills the screen in either orientation, also when it turns while open.
    void turnsWithTheScreen()
    {
        auto window = open();
        window->rotate(0);
        bool ran = false;
        whileDialogRuns(
            *window,
            [&](RssNewDialog* dialog) {
                QRectF scene = window->scene()->sceneRect();
                QGraphicsProxyWidget* proxy = dialog->graphicsProxyWidget();
                for (int turn = 0; turn < 2; ++turn) {
                    QTRY_COMPARE(proxy->geometry(), scene);
                    const QPointF back
                        = scenePoint(dialog->backButton(), dialog->backButton()->rect().topRight());
                    QVERIFY2(scene.contains(back), qPrintable(QString::number(back.x())));
                    QVERIFY(dialog->tree()->width() < scene.width());
                    window->rotate(1);
                    scene = window->scene()->sceneRect();
                }
            },
            &ran);
        window->rssButtonPushed();
        QVERIFY(ran);
    }

    // Add subscribes the address the user types; Delete unsubscribes the chosen feed.
    void addAndDelete()
    {
        auto window = open();
        const QUrl feed = server_.url(QStringLiteral("/feed.xml"));
        bool ran = false;
        whileDialogRuns(
            *window,
            [&](RssNewDialog* dialog) {
                auto* model = window->rssReader()->folderModel();
                QVERIFY(!dialog->deleteButton()->isEnabled());
                // Without a scheme, as users type addresses.
                answerQuestion(feed.toString().mid(7));
                tapWidget(*window, dialog->addButton());
                QTRY_COMPARE(model->articleCount(model->folderOf(feed)), 3);
                QCOMPARE(storedRows(feed), 1);

                // The new feed's folder is shown open and chosen; a tap closes it, another
                // opens and chooses it again.
                QVERIFY(dialog->tree()->isExpanded(folderIndex(dialog, feed)));
                QVERIFY(dialog->deleteButton()->isEnabled());
                SceneTap::tap(window->view(), rowPoint(dialog, folderIndex(dialog, feed)));
                QTRY_VERIFY(!dialog->tree()->isExpanded(folderIndex(dialog, feed)));
                QVERIFY(!dialog->deleteButton()->isEnabled());
                SceneTap::tap(window->view(), rowPoint(dialog, folderIndex(dialog, feed)));
                QTRY_VERIFY(dialog->deleteButton()->isEnabled());
                tapWidget(*window, dialog->deleteButton());
                QTRY_COMPARE(model->folderOf(feed), -1);
                QCOMPARE(storedRows(feed), 0);
                QCOMPARE(model->folderCount(), 1);
                QVERIFY(!dialog->deleteButton()->isEnabled());
            },
            &ran);
        window->rssButtonPushed();
        QVERIFY(ran);
    }
};

LUMORA_TEST_MAIN(TestRssDialog)
#include "tst_rssdialog.moc"
