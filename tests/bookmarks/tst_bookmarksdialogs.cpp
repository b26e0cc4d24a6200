/*
 * Tests the bookmarks and add-bookmark dialogs on a real Lumora window, backed by a local HTTP
 * server that serves two titled pages. pushBarButton clicks a navigation-bar button, which shows a
 * dialog and runs its modal loop, so each test first registers with whenShown what to do inside
 * that loop, then pushes the button, and checks results after the call returns. Inside the loop,
 * tap sends scene taps to dialog widgets, select clicks tree rows, and answerName fills in a name
 * question queued ahead of the tap that opens it. fileRows reads the SQLite bookmark file
 * directly, so checks cover both the model and what was saved.
 */
#include "lumoratest.h"
#include "watchdog.h"
#include "widgets/inputdialog.h"

#include "app/lumora.h"
#include "app/paths.h"
#include "app/uibutton.h"
#include "bookmarks/addbookmarkdialog.h"
#include "bookmarks/bookmarkitem.h"
#include "bookmarks/bookmarksdialog.h"
#include "bookmarks/treemodel.h"
#include "browser/webview.h"
#include "localhttpserver.h"
#include "scenetap.h"

#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeView>
#include <QWebFrame>

#include <functional>
#include <memory>

// The bookmarks and add-bookmark dialogs on the real main window, driven as a user would:
// buttons tapped through the scene, names typed, rows picked in the tree.
class BookmarksDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addIntoFolderAndOpen();
    void addingRefused_data();
    void addingRefused();
    void folderNames_data();
    void folderNames();
    void homePageProtected();
    void editing();
    void expandedFoldersRemembered();
    void expandedFoldersKeptWhenOpening_data();
    void expandedFoldersKeptWhenOpening();
    void portraitButtons();
    void startPage_data();
    void startPage();
    void damagedDatabase();

private:
    // Created in init and destroyed in cleanup; the window is destroyed first, while the server is
    // still up.
    std::unique_ptr<LocalHttpServer> server_;
    std::unique_ptr<Lumora> window_;

    BookmarksDialog* bookmarks() const { return window_->bookmarksDialog(); }
    AddBookmarkDialog* adder() const { return window_->addBookmarkDialog(); }
    TreeModel* model() const { return bookmarks()->treeModel(); }
    QTreeView* tree() const
    {
        return bookmarks()->findChild<QTreeView*>(QStringLiteral("treeView"));
    }
    // Looks up a named child of a dialog and only warns when it is missing, returning null.
    template<typename T> static T* part(QWidget* dialog, const char* name)
    {
        T* widget = dialog->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning() << "no" << name;
        return widget;
    }

    // A finger tap on a widget of a dialog embedded in the scene.
    void tap(QWidget* widget) const
    {
        // The widget's centre is mapped into dialog coordinates, then through the dialog's proxy
        // into scene coordinates; a dialog with no proxy fails the test.
        QWidget* dialog = widget->window();
        QGraphicsProxyWidget* proxy = dialog->graphicsProxyWidget();
        QVERIFY(proxy);
        const QPointF scenePos
            = proxy->mapToScene(QPointF(widget->mapTo(dialog, widget->rect().center())));
        SceneTap::tap(window_->view(), scenePos);
    }

    // Pushes a button of the navigation bar.
    void pushBarButton(const char* name) const
    {
        // Clicks the first UIButton in the scene whose object name matches and fails with that
        // name if none does. When the button opens a dialog, this call returns only after the
        // dialog's modal loop ends.
        const QList<QGraphicsItem*> items = window_->scene()->items();
        for (QGraphicsItem* item : items) {
            auto* button = dynamic_cast<UIButton*>(item);
            if (button && button->objectName() == QLatin1String(name)) {
                button->click();
                return;
            }
        }
        QFAIL(name);
    }

    // Runs act once dialog is next shown (inside its modal loop); a failure closes the dialog so
    // the test goes on to report it.
    static void whenShown(QDialog* dialog, std::function<void()> act)
    {
        // On the dialog's first Show event, act is queued with a zero-delay timer so it runs
        // inside the modal loop once the dialog is up. The filter then removes itself and is
        // deleted, so only the next showing triggers it. The lambda keeps its own copy of act
        // because the filter is gone by the time it runs.
        struct OnShow : QObject {
            std::function<void()> act;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Show) {
                    auto* dialog = static_cast<QDialog*>(watched);
                    QTimer::singleShot(0, dialog, [dialog, act = act] {
                        act();
                        // Rejecting a dialog that is still visible after a failed check ends its
                        // modal loop, so the pending pushBarButton returns and the failure is
                        // reported.
                        if (QTest::currentTestFailed() && dialog->isVisible())
                            dialog->reject();
                    });
                    watched->removeEventFilter(this);
                    deleteLater();
                }
                return false;
            }
        };
        auto* filter = new OnShow;
        filter->act = std::move(act);
        dialog->installEventFilter(filter);
    }

    // Answers the next question for a name with text and the yes button.
    static void answerName(const QString& text)
    {
        // Queued with a zero-delay timer so it runs in the modal loop the next tap opens; callers
        // must call it before that tap.
        QTimer::singleShot(0, [text] {
            // The question is embedded in the scene, so it has no window of its own.
            auto question = [] {
                for (QWidget* widget : QApplication::allWidgets()) {
                    if (qobject_cast<InputDialog*>(widget) && widget->isVisible())
                        return widget;
                }
                return static_cast<QWidget*>(nullptr);
            };
            // QTRY_VERIFY keeps processing events until a visible InputDialog appears, or the test
            // fails.
            QTRY_VERIFY(question());
            QWidget* box = question();
            QVERIFY(box->graphicsProxyWidget());
            // The question's proxy must fit within the scene's width.
            QVERIFY(box->graphicsProxyWidget()->sceneBoundingRect().width()
                    <= box->graphicsProxyWidget()->scene()->width());
            auto* edit = box->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
            QVERIFY(edit);
            edit->setText(text);
            box->findChild<QPushButton*>(QStringLiteral("buttonYes"))->click();
        });
    }

    QModelIndex row(const QString& name) const
    {
        // value(0) gives an invalid index when nothing matches.
        return model()->match(QModelIndex(), Qt::DisplayRole, name).value(0);
    }

    void select(const QString& name) const
    {
        // Scrolls the row into view before clicking its centre, then checks that the click made it
        // current.
        const QModelIndex index = row(name);
        QVERIFY(index.isValid());
        tree()->scrollTo(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                          tree()->visualRect(index).center());
        QCOMPARE(tree()->currentIndex(), index);
    }

    static QStringList fileRows(const QString& where)
    {
        QStringList rows;
        {
            // A separate connection named "check" on .bookmarkdb in the working directory; where
            // is appended unchanged, so "1" selects every row.
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(QStringLiteral(".bookmarkdb"));
            db.open();
            QSqlQuery query(QStringLiteral("SELECT name, location, parentlevel, parentkey FROM "
                                           "bookmarks WHERE ")
                                + where,
                            db);
            // Each row becomes "name location parentlevel parentkey" joined by single spaces, so
            // an empty location gives two spaces in a row.
            while (query.next())
                rows << QStringLiteral("%1 %2 %3 %4")
                            .arg(query.value(0).toString(), query.value(1).toString(),
                                 query.value(2).toString(), query.value(3).toString());
        }
        // The inner scope has already destroyed the database and query objects, so the connection
        // is no longer in use when it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return rows;
    }

    // Loads path from the local server into the active tab.
    void load(const QString& path)
    {
        // Waits first for the address to change, then for the load to end.
        WebView* view = window_->activeView();
        view->loadUrl(server_->url(path));
        QTRY_COMPARE(view->url(), server_->url(path));
        QTRY_VERIFY(!view->isLoadStarted());
    }

    // Adds the current page through the add-bookmark button, saved into folder.
    void addCurrentPage(const QString& folder, const QString& name = QString())
    {
        // The dialog actions are registered before the button is pushed, because the push blocks
        // in the dialog's loop. The last folder choice must be "root", and the chosen folder is
        // picked by its text.
        whenShown(adder(), [this, folder, name] {
            if (!name.isNull())
                part<QLineEdit>(adder(), "nameEdit")->setText(name);
            QComboBox* box = part<QComboBox>(adder(), "saveToBox");
            QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("root"));
            box->setCurrentIndex(box->findText(folder));
            QCOMPARE(box->currentText(), folder);
            tap(part<QPushButton>(adder(), "addButton"));
        });
        pushBarButton("addBookmarkButton_");
        QVERIFY(!adder()->isVisible());
    }
};

void BookmarksDialogsTest::init()
{
    TestEnvironment::current()->reset();
    // Both routes carry titles that the tests compare with bookmark names and tab titles.
    server_ = std::make_unique<LocalHttpServer>();
    QVERIFY(server_->start());
    server_->setRoute("/page",
                      "<html><head><title>Local page</title></head><body>Hi</body></html>");
    server_->setRoute("/other", "<html><head><title>Other</title></head><body>There</body></html>");
    window_ = std::make_unique<Lumora>();
    // Waits for the first tab's start load to end, so later loads are not mixed with it.
    QTRY_VERIFY(!window_->activeView()->isLoadStarted());
}

void BookmarksDialogsTest::cleanup()
{
    window_.reset();
    server_.reset();
}

void BookmarksDialogsTest::addIntoFolderAndOpen()
{
    const QModelIndex folder
        = model()->addItem({ 0, QStringLiteral("News"), QString(), 0, true }, QPixmap());
    QVERIFY(folder.isValid());
    const int folderKey = model()->itemFromIndex(folder)->key;

    load(QStringLiteral("/page"));
    addCurrentPage(QStringLiteral("News"));
    const QString address = server_->url(QStringLiteral("/page")).toString();
    // The new bookmark is stored with parentlevel 1 and the News folder's key as its parent key.
    QCOMPARE(fileRows(QStringLiteral("name = 'Local page'")),
             QStringList { QStringLiteral("Local page %1 1 %2").arg(address).arg(folderKey) });

    load(QStringLiteral("/other"));
    // Cleared so the count below covers only the bookmark being opened: exactly one request for
    // /page.
    server_->clearRequests();
    whenShown(bookmarks(), [this] {
        QVERIFY(part<QPushButton>(bookmarks(), "landOpenButton")->isVisible());
        // Open stays disabled until a row is selected.
        QVERIFY(!part<QPushButton>(bookmarks(), "landOpenButton")->isEnabled());
        select(QStringLiteral("News"));
        // Open on a folder expands it and keeps the dialog open; Open on a bookmark then closes
        // the dialog.
        tap(part<QPushButton>(bookmarks(), "landOpenButton"));
        QVERIFY(tree()->isExpanded(row(QStringLiteral("News"))));
        select(QStringLiteral("Local page"));
        tap(part<QPushButton>(bookmarks(), "landOpenButton"));
    });
    pushBarButton("bookmarksButton_");
    QVERIFY(!bookmarks()->isVisible());
    QTRY_COMPARE(window_->activeView()->url(), server_->url(QStringLiteral("/page")));
    QCOMPARE(server_->requestsFor("/page").size(), 1);
    QTRY_COMPARE(window_->activeView()->title(), QStringLiteral("Local page"));
}

void BookmarksDialogsTest::addingRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("staysOpen");

    // A duplicate name is refused but the dialog closes; an empty name is refused and the dialog
    // stays open.
    QTest::newRow("name of another bookmark") << "Taken" << false;
    QTest::newRow("empty name") << "" << true;
}

void BookmarksDialogsTest::addingRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, staysOpen);

    model()->addItem({ 0, QStringLiteral("Taken"), QStringLiteral("http://taken/"), 0, false },
                     QPixmap());
    load(QStringLiteral("/page"));
    bool open = false;
    whenShown(adder(), [&] {
        part<QLineEdit>(adder(), "nameEdit")->setText(name);
        tap(part<QPushButton>(adder(), "addButton"));
        open = adder()->isVisible();
        if (open) {
            // Setting an unnamed page as home page is refused the same way.
            tap(part<QPushButton>(adder(), "homepageButton"));
            QVERIFY(adder()->isVisible());
            tap(part<QPushButton>(adder(), "closeButton"));
        }
    });
    pushBarButton("addBookmarkButton_");
    QCOMPARE(open, staysOpen);
    // Two rows, the help page and Taken, so nothing was added in either case.
    QCOMPARE(fileRows(QStringLiteral("1")).size(), 2);
    // Neither case changes the home page, which stays "help".
    QCOMPARE(model()->homePage()->location, QStringLiteral("help"));
}

void BookmarksDialogsTest::folderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tree");

    // Each row gives the name typed and the expected top-level names. A padded name is stored
    // trimmed; a name already used or a blank one adds nothing.
    QTest::newRow("new") << "Travel"
                         << "Help page,Taken,Travel";
    QTest::newRow("trimmed") << "  Travel  "
                             << "Help page,Taken,Travel";
    QTest::newRow("named like a bookmark") << "Taken"
                                           << "Help page,Taken";
    QTest::newRow("blank") << "   "
                           << "Help page,Taken";
}

void BookmarksDialogsTest::folderNames()
{
    QFETCH(QString, name);
    QFETCH(QString, tree);

    model()->addItem({ 0, QStringLiteral("Taken"), QStringLiteral("http://taken/"), 0, false },
                     QPixmap());
    whenShown(bookmarks(), [this, name] {
        // The answer is queued before the Add tap that asks the question.
        answerName(name);
        tap(part<QPushButton>(bookmarks(), "landAddButton"));
        tap(part<QPushButton>(bookmarks(), "landCloseButton"));
    });
    pushBarButton("bookmarksButton_");

    QStringList names;
    for (int r = 0; r < model()->rowCount(); ++r)
        names << model()->index(r, 0).data().toString();
    QCOMPARE(names.join(QLatin1Char(',')), tree);
    // Folders in the file equal commas minus one: "Help page,Taken,Travel" has 2 commas, so 1
    // folder; "Help page,Taken" has 1, so none.
    QCOMPARE(fileRows(QStringLiteral("isfolder = 1")).size(), tree.count(QLatin1Char(',')) - 1);
}

void BookmarksDialogsTest::homePageProtected()
{
    model()->addItem({ 0, QStringLiteral("A"), QStringLiteral("http://a/"), 0, false }, QPixmap());
    whenShown(bookmarks(), [this] {
        // Both the landscape and portrait button sets are checked: Edit and Remove are disabled
        // for the help page row and enabled for an ordinary bookmark.
        for (const char* side : { "land", "port" }) {
            for (const char* role : { "Edit", "Remove" }) {
                const QByteArray name = QByteArray(side) + role + "Button";
                select(QStringLiteral("Help page"));
                QVERIFY2(!part<QPushButton>(bookmarks(), name.constData())->isEnabled(),
                         name.constData());
                select(QStringLiteral("A"));
                QVERIFY2(part<QPushButton>(bookmarks(), name.constData())->isEnabled(),
                         name.constData());
            }
        }
        select(QStringLiteral("Help page"));
        // The help page can still be opened.
        QVERIFY(part<QPushButton>(bookmarks(), "landOpenButton")->isEnabled());
        bookmarks()->reject();
    });
    pushBarButton("bookmarksButton_");
}

void BookmarksDialogsTest::editing()
{
    model()->addItem({ 0, QStringLiteral("A"), QStringLiteral("http://a/"), 0, false }, QPixmap());
    const QModelIndex folder
        = model()->addItem({ 0, QStringLiteral("F"), QString(), 0, true }, QPixmap());
    const int folderKey = model()->itemFromIndex(folder)->key;

    // Captured by reference; the lambdas run inside pushBarButton, while these locals are alive.
    QString offeredName, offeredLocation, offeredFolder;
    QString treeAfterMove;
    whenShown(bookmarks(), [&] {
        // A bookmark is edited in the add-bookmark dialog and moved into the folder.
        whenShown(adder(), [&] {
            offeredName = part<QLineEdit>(adder(), "nameEdit")->text();
            offeredLocation = part<QLineEdit>(adder(), "locationEdit")->text();
            QComboBox* box = part<QComboBox>(adder(), "saveToBox");
            offeredFolder = box->currentText();
            part<QLineEdit>(adder(), "nameEdit")->setText(QStringLiteral("A2"));
            box->setCurrentIndex(box->findText(QStringLiteral("F")));
            // Opened from a tap: its own taps must reach it, not the button that opened it.
            tap(part<QPushButton>(adder(), "addButton"));
            QVERIFY(!adder()->isVisible());
        });
        select(QStringLiteral("A"));
        tap(part<QPushButton>(bookmarks(), "landEditButton"));
        QVERIFY(!adder()->isVisible());
        // Records the top-level row count and the first child of F; "2 A2" means Help page and F
        // remain at the top and A2 now sits in F.
        treeAfterMove = QStringLiteral("%1 %2")
                            .arg(model()->rowCount())
                            .arg(model()->index(0, 0, row(QStringLiteral("F"))).data().toString());

        // A folder is renamed by a question for its new name.
        answerName(QStringLiteral("Renamed"));
        select(QStringLiteral("F"));
        // For a folder row the edit button's tooltip reads "Rename folder".
        QCOMPARE(part<QPushButton>(bookmarks(), "landEditButton")->toolTip(),
                 QStringLiteral("Rename folder"));
        tap(part<QPushButton>(bookmarks(), "landEditButton"));
        tap(part<QPushButton>(bookmarks(), "landCloseButton"));
    });
    pushBarButton("bookmarksButton_");

    QCOMPARE(offeredName, QStringLiteral("A"));
    QCOMPARE(offeredLocation, QStringLiteral("http://a/"));
    QCOMPARE(offeredFolder, QStringLiteral("root"));
    QCOMPARE(treeAfterMove, QStringLiteral("2 A2"));
    QCOMPARE(fileRows(QStringLiteral("name = 'A2'")),
             QStringList { QStringLiteral("A2 http://a/ 1 %1").arg(folderKey) });
    // The folder's location is empty, giving "Renamed  0 0" with two spaces.
    QCOMPARE(fileRows(QStringLiteral("isfolder = 1")),
             QStringList { QStringLiteral("Renamed  0 0") });
    // Three rows in the file: the help page, A2 and the renamed folder.
    QCOMPARE(fileRows(QStringLiteral("1")).size(), 3);
}

void BookmarksDialogsTest::expandedFoldersRemembered()
{
    for (const QString& folder :
         { QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3") }) {
        // Three top-level folders, each with one bookmark added under it.
        const QModelIndex index = model()->addItem({ 0, folder, QString(), 0, true }, QPixmap());
        model()->addItem(
            { 1, QString(folder + QStringLiteral("-a")), QStringLiteral("http://a/"), 0, false },
            QPixmap(), index);
    }
    whenShown(bookmarks(), [this] {
        tree()->expand(row(QStringLiteral("F1")));
        tree()->expand(row(QStringLiteral("F3")));
        tap(part<QPushButton>(bookmarks(), "landCloseButton"));
    });
    pushBarButton("bookmarksButton_");
    QVERIFY(!bookmarks()->isVisible());

    // Meanwhile something resets the model, which collapses every folder.
    model()->increasePriority(row(QStringLiteral("F2-a")));
    // Confirms the collapse happened, so the check below shows the dialog restoring F1 and F3 and
    // not a tree left untouched.
    QVERIFY(!tree()->isExpanded(row(QStringLiteral("F1"))));

    QStringList expanded;
    whenShown(bookmarks(), [&] {
        for (const QString& folder :
             { QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3") }) {
            if (tree()->isExpanded(row(folder)))
                expanded << folder;
        }
        tap(part<QPushButton>(bookmarks(), "landCloseButton"));
    });
    pushBarButton("bookmarksButton_");
    QCOMPARE(expanded, (QStringList { QStringLiteral("F1"), QStringLiteral("F3") }));
}

void BookmarksDialogsTest::expandedFoldersKeptWhenOpening_data()
{
    // Opens the bookmark once with the Open button and once with a double click on its row.
    QTest::addColumn<bool>("doubleTap");
    QTest::newRow("open button") << false;
    QTest::newRow("double tap") << true;
}

// Opening a bookmark counts a use, which resets the model and collapses the tree: the folders
// open before that are the ones shown open next time.
void BookmarksDialogsTest::expandedFoldersKeptWhenOpening()
{
    QFETCH(bool, doubleTap);
    const QString address = server_->url(QStringLiteral("/page")).toString();
    for (const QString& folder :
         { QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3") }) {
        const QModelIndex index = model()->addItem({ 0, folder, QString(), 0, true }, QPixmap());
        model()->addItem({ 1, QString(folder + QStringLiteral("-a")), address, 0, false },
                         QPixmap(), index);
    }
    whenShown(bookmarks(), [this, doubleTap] {
        tree()->expand(row(QStringLiteral("F1")));
        tree()->expand(row(QStringLiteral("F3")));
        select(QStringLiteral("F3-a"));
        if (doubleTap)
            QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {},
                               tree()->visualRect(row(QStringLiteral("F3-a"))).center());
        else
            tap(part<QPushButton>(bookmarks(), "landOpenButton"));
    });
    pushBarButton("bookmarksButton_");
    QVERIFY(!bookmarks()->isVisible());
    // Opening the bookmark navigated the active tab to /page.
    QTRY_COMPARE(window_->activeView()->url(), server_->url(QStringLiteral("/page")));

    QStringList expanded;
    whenShown(bookmarks(), [&] {
        for (const QString& folder :
             { QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3") }) {
            if (tree()->isExpanded(row(folder)))
                expanded << folder;
        }
        tap(part<QPushButton>(bookmarks(), "landCloseButton"));
    });
    pushBarButton("bookmarksButton_");
    QCOMPARE(expanded, (QStringList { QStringLiteral("F1"), QStringLiteral("F3") }));
}

void BookmarksDialogsTest::portraitButtons()
{
    // rotate(0) gives portrait, so the dialog is shown with the portrait layout.
    window_->rotate(0);
    QRectF placed;
    QSize size;
    QStringList visible;
    whenShown(bookmarks(), [&] {
        placed = bookmarks()->graphicsProxyWidget()->sceneBoundingRect();
        size = bookmarks()->size();
        const QList<QPushButton*> buttons = bookmarks()->findChildren<QPushButton*>();
        for (QPushButton* button : buttons) {
            if (button->isVisible())
                visible << button->objectName();
        }
        // Turning back to landscape swaps the sets while the dialog is open.
        window_->rotate(1);
        QVERIFY(part<QPushButton>(bookmarks(), "landCloseButton")->isVisible());
        QVERIFY(!part<QPushButton>(bookmarks(), "portCloseButton")->isVisible());
        select(QStringLiteral("Help page"));
        QCOMPARE(part<QPushButton>(bookmarks(), "landOpenButton")->text(), QStringLiteral("Go!"));
        tap(part<QPushButton>(bookmarks(), "landCloseButton"));
    });
    pushBarButton("bookmarksButton_");

    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // In portrait the dialog takes the screen size with width and height swapped, placed at the
    // scene origin.
    QCOMPARE(size, screen.transposed());
    QCOMPARE(placed.topLeft(), QPointF(0, 0));
    visible.sort();
    // Only the five portrait buttons were visible, sorted by name for the comparison.
    QCOMPARE(visible,
             (QStringList { "portAddButton", "portCloseButton", "portEditButton", "portOpenButton",
                            "portRemoveButton" }));
}

void BookmarksDialogsTest::startPage_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("newTab");
    QTest::addColumn<QString>("homeButton");

    // "page": the local server's page; "help": the help file; "blank": the empty page.
    QTest::newRow("help page at first start") << ""
                                              << "help"
                                              << "help";
    QTest::newRow("home page chosen") << "/page"
                                      << "page"
                                      << "page";
    QTest::newRow("no home page after clearing") << "cleared"
                                                 << "help"
                                                 << "blank";
}

void BookmarksDialogsTest::startPage()
{
    QFETCH(QString, home);
    QFETCH(QString, newTab);
    QFETCH(QString, homeButton);

    // The window is destroyed and the environment reset before the model writes, so the next
    // window reads the prepared file.
    window_.reset();
    TestEnvironment::current()->reset();
    {
        // The scope destroys this model before the window is built.
        TreeModel model;
        if (home == QLatin1String("cleared"))
            model.clearAll();
        else if (!home.isEmpty())
            model.setHomePage(QStringLiteral("Home"), server_->url(home).toString());
    }
    window_ = std::make_unique<Lumora>();
    WebView* first = window_->activeView();
    QTRY_VERIFY(!first->isLoadStarted());

    const QUrl helpUrl = QUrl::fromLocalFile(Paths::helpPageFile());
    const QUrl pageUrl = server_->url(QStringLiteral("/page"));
    // "page" maps to the server page; anything else maps to the help file, and "blank" is checked
    // separately.
    auto expected
        = [&](const QString& what) { return what == QLatin1String("page") ? pageUrl : helpUrl; };

    // The first tab opens the start page too.
    QTRY_COMPARE(first->url(), expected(newTab));

    window_->newTabPushed();
    WebView* second = window_->activeView();
    QVERIFY(second != first);
    QTRY_COMPARE(second->url(), expected(newTab));
    QTRY_VERIFY(!second->isLoadStarted());

    load(QStringLiteral("/other"));
    window_->homeButton()->click();
    // Blank: the tab leaves /other and its frame shows no text.
    if (homeButton == QLatin1String("blank")) {
        QTRY_VERIFY(second->url() != server_->url(QStringLiteral("/other")));
        QTRY_VERIFY(second->page()->mainFrame()->toPlainText().trimmed().isEmpty());
    } else {
        QTRY_COMPARE(second->url(), expected(homeButton));
    }

    // Tabs and the home button read the file; no bookmarks dialog is built for them.
    const QList<QGraphicsItem*> items = window_->scene()->items();
    // No scene proxy holds a BookmarksDialog, so tabs and the home button started without building
    // one.
    QVERIFY(std::none_of(items.cbegin(), items.cend(), [](QGraphicsItem* item) {
        const auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item);
        return proxy && qobject_cast<BookmarksDialog*>(proxy->widget());
    }));
}

// A damaged file is only looked at: the browser starts on the help page, shows no bookmarks,
// keeps none and leaves the file as it was.
void BookmarksDialogsTest::damagedDatabase()
{
    window_.reset();
    TestEnvironment::current()->reset();
    QVERIFY(
        QFile::copy(QStringLiteral(LUMORA_TEST_DATA_DIR "/bookmarks/data/damaged-page.bookmarkdb"),
                    QStringLiteral(".bookmarkdb")));
    QFile file(QStringLiteral(".bookmarkdb"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's bytes are kept to show below that the browser never wrote to it.
    const QByteArray before = file.readAll();
    file.close();

    Watchdog watchdog("a browser over a damaged bookmark database", 60);
    window_ = std::make_unique<Lumora>();
    QTRY_COMPARE(window_->activeView()->url(), QUrl::fromLocalFile(Paths::helpPageFile()));
    QTRY_VERIFY(!window_->activeView()->isLoadStarted());

    int rows = -1;
    whenShown(bookmarks(), [&] {
        rows = model()->rowCount();
        tap(part<QPushButton>(bookmarks(), "landCloseButton"));
    });
    pushBarButton("bookmarksButton_");
    // The damaged file yields no rows in the tree.
    QCOMPARE(rows, 0);
    load(QStringLiteral("/page"));
    // Adding a bookmark to root through the dialog leaves the model still empty.
    addCurrentPage(QStringLiteral("root"));
    QCOMPARE(model()->rowCount(), 0);

    // Destroying the window runs its teardown before the file is compared with its old bytes.
    window_.reset();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

LUMORA_TEST_MAIN(BookmarksDialogsTest)
#include "tst_bookmarksdialogs.moc"
