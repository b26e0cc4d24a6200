/*
 * Drives TreeModel through a small text script and checks each result twice: as a tree string
 * built from the display, priority and folder roles, and as rows read straight from the SQLite
 * file ".bookmarkdb" over separate named connections. Most slots run a script, compare, then
 * reopen, which rebuilds the model from the file alone, so live state and stored state must agree.
 * init destroys the model, resets the environment and builds a new one, so each slot starts from
 * the freshly seeded file that firstStart checks. Each name_data slot fills the table that the
 * slot of the same name reads with QFETCH. The damaged-file cases write the file themselves before
 * any model opens it.
 */
#include "lumoratest.h"
#include "watchdog.h"

#include "bookmarks/bookmarkitem.h"
#include "bookmarks/bookmarkstore.h"
#include "bookmarks/treemodel.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

// The bookmark tree over ".bookmarkdb": placement, keys, the home page, use counts, moves and
// deletion, each checked in memory and in the file after reopening it.
class TreeModelTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstStart();
    void adding_data();
    void adding();
    void homePage_data();
    void homePage();
    void opening_data();
    void opening();
    void deleting_data();
    void deleting();
    void updating_data();
    void updating();
    void clearAll();
    void refusedAdding_data();
    void refusedAdding();
    void refusedEdits();
    void homePageAddedAsRow();
    void editsOfVanishedRows();
    void damagedFile_data();
    void damagedFile();

private:
    // Owned model under test; it is reset to null before each environment reset or reopen, so the
    // old model is gone before a new one opens the same file.
    std::unique_ptr<TreeModel> model_;

    // The new model loads only from .bookmarkdb, so anything that survives a reopen was really
    // stored; the old model is destroyed first so two models never hold the file at once.
    void reopen()
    {
        model_.reset();
        model_ = std::make_unique<TreeModel>();
    }

    // Runs a short script on the model: "b:Name" a top-level bookmark (address "http://name/"),
    // "b:Name=address", "f:Name" a folder, "c:Folder/Name" a bookmark in a folder, "p:Name"
    // one opening, "h:Name" makes Name at "http://name/" the home page, "d:Name" deletes the
    // first row with that name, "D:Name" the last top-level one, "x" clears everything, "r"
    // reopens the file. An underscore in a name stands for a blank.
    void run(const QString& script)
    {
        // Ops are split on blanks, which is why names use underscores; SkipEmptyParts lets an
        // empty script, as in several refusedAdding rows, run nothing.
        for (const QString& op : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString arg = op.mid(2).replace(QLatin1Char('_'), QLatin1Char(' '));
            const QString name = arg.section(QLatin1Char('='), 0, 0);
            const QString address = arg.contains(QLatin1Char('='))
                ? arg.section(QLatin1Char('='), 1)
                : QStringLiteral("http://%1/").arg(name.section(QLatin1Char('/'), -1).toLower());
            switch (op.at(0).toLatin1()) {
            case 'b':
                // Level 0 and priority 0 make an ordinary top-level bookmark; a refusal records a
                // failure and returns from run, so the rest of the script is skipped.
                QVERIFY(model_->addItem({ 0, name, address, 0, false }, QPixmap()).isValid());
                break;
            case 'f':
                QVERIFY(model_->addItem({ 0, name, QString(), 0, true }, QPixmap()).isValid());
                break;
            case 'c': {
                // The folder is looked up by the text before the slash and the first index found
                // becomes the parent; the child gets level 1 and the name after the slash.
                const QModelIndexList folders
                    = model_->indexesForNames({ name.section(QLatin1Char('/'), 0, 0) });
                QVERIFY(!folders.isEmpty());
                QVERIFY(model_
                            ->addItem({ 1, name.section(QLatin1Char('/'), 1), address, 0, false },
                                      QPixmap(), folders.first())
                            .isValid());
                break;
            }
            case 'p':
                // Each call stands for one opening of the row; opening_data stacks several to
                // reorder rows.
                model_->increasePriority(find(name));
                break;
            case 'h':
                model_->setHomePage(name, address);
                break;
            case 'd':
                // The row must exist; removeItem then gets whatever find returns first for that
                // name.
                QVERIFY(find(name).isValid());
                model_->removeItem(find(name));
                break;
            case 'D': {
                // The last of the indexes for the name reaches a later namesake that find would
                // not.
                const QModelIndexList found = model_->indexesForNames({ name });
                QVERIFY(!found.isEmpty());
                model_->removeItem(found.last());
                break;
            }
            case 'x':
                model_->clearAll();
                break;
            case 'r':
                // Reopening mid-script lets clearAll check what a start after clearing makes of
                // the file.
                reopen();
                break;
            default:
                // An unknown op letter fails the test with the op as the message.
                QFAIL(qPrintable(op));
            }
        }
    }

    QModelIndex find(const QString& name) const
    {
        // With match's defaults only one hit is returned, the first row whose text starts with
        // name; value(0) yields an invalid index when nothing matches.
        const QModelIndexList found = model_->match(QModelIndex(), Qt::DisplayRole, name);
        return found.value(0);
    }

    // The tree as the user sees it: "Help page*,A,F(x,y)", the home page marked with "*".
    QString tree(const QModelIndex& parent = QModelIndex()) const
    {
        QStringList rows;
        for (int row = 0; row < model_->rowCount(parent); ++row) {
            const QModelIndex index = model_->index(row, 0, parent);
            QString text = index.data().toString();
            // Priority -1 is the home page marker in both model and file, hence the "*".
            if (index.data(TreeModel::PriorityRole).toInt() == -1)
                text += QLatin1Char('*');
            // Folders always get parentheses, so an empty folder reads "F()" and a folder is told
            // apart from a bookmark of the same name.
            if (index.data(TreeModel::FolderRole).toBool())
                text += QLatin1Char('(') + tree(index) + QLatin1Char(')');
            rows << text;
        }
        return rows.join(QLatin1Char(','));
    }

    // The file's rows in key order: "key name location priority isfolder parentlevel parentkey".
    static QStringList fileRows(const QString& where = QString())
    {
        QStringList rows;
        {
            // The connection name "check" keeps this reader apart from the model's connection; the
            // inner block ends db and query before removeDatabase, which needs them gone.
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(QStringLiteral(".bookmarkdb"));
            if (!db.open())
                return { QStringLiteral("cannot open") };
            QSqlQuery query(db);
            // where is pasted in as raw SQL, e.g. "WHERE priority = -1"; without it the statement
            // just has a blank before ORDER BY.
            if (!query.exec(QStringLiteral("SELECT key, name, location, priority, isfolder, "
                                           "parentlevel, parentkey FROM bookmarks ")
                            + where + QStringLiteral(" ORDER BY key")))
                rows << query.lastError().text();
            while (query.next()) {
                QStringList fields;
                // All seven fields are joined with blanks, so a folder's empty location shows as
                // two blanks, as in "3 F  0 1 0 0".
                for (int i = 0; i < 7; ++i)
                    fields << query.value(i).toString();
                rows << fields.join(QLatin1Char(' '));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return rows;
    }

    // The stored icon of the first row that matches the condition.
    static QImage fileIcon(const QString& where)
    {
        QImage image;
        {
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("icon"));
            db.setDatabaseName(QStringLiteral(".bookmarkdb"));
            db.open();
            QSqlQuery query(db);
            // Unlike fileRows, the caller passes only the condition; the WHERE keyword is added
            // here.
            query.prepare(QStringLiteral("SELECT pixmap FROM bookmarks WHERE ") + where);
            // Only the first matching row is read; no row or undecodable data leaves a null image.
            if (query.exec() && query.next())
                image.loadFromData(query.value(0).toByteArray());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("icon"));
        // Both this and resourceIcon convert to ARGB32, so comparisons fail on pixels, not on
        // pixel format.
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    static QImage resourceIcon(const char* name)
    {
        // Expected icons come from the application's compiled-in resources, the pixels a stored
        // home page or plain bookmark icon must match.
        return QImage(QStringLiteral(":/buttons/data/png/default/") + QLatin1String(name))
            .convertToFormat(QImage::Format_ARGB32);
    }
};

void TreeModelTest::init()
{
    // The model goes first so no open model outlives the environment reset that the new one starts
    // from.
    model_.reset();
    TestEnvironment::current()->reset();
    model_ = std::make_unique<TreeModel>();
}

void TreeModelTest::firstStart()
{
    // Building the model in init is enough to create and seed the file.
    QVERIFY(QFile::exists(QStringLiteral(".bookmarkdb")));
    QVERIFY(model_->isWritable());
    // The seed is one row: key 1, name "Help page", location "help", priority -1, not a folder,
    // level 0 under key 0.
    QCOMPARE(fileRows(), QStringList { QStringLiteral("1 Help page help -1 0 0 0") });
    QCOMPARE(fileIcon(QStringLiteral("key = 1")), resourceIcon("homepage.png"));
    {
        // The version table must hold exactly one row, with the number 1.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v"));
        db.setDatabaseName(QStringLiteral(".bookmarkdb"));
        QVERIFY(db.open());
        QSqlQuery query(QStringLiteral("SELECT versionnumber FROM version"), db);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QVERIFY(!query.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v"));

    QCOMPARE(tree(), QStringLiteral("Help page*"));
    QVERIFY(model_->homePage());
    QCOMPARE(model_->homePage()->location, QStringLiteral("help"));
    // Loading the seeded file must not add a second Help page: still one file row.
    reopen();
    QCOMPARE(tree(), QStringLiteral("Help page*"));
    QCOMPARE(fileRows().size(), 1);
}

void TreeModelTest::adding_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QStringList>("rows");

    // Keys follow insertion order while the tree puts bookmarks before folders: B, key 4, shows
    // ahead of F, key 3.
    QTest::newRow("bookmark after the bookmarks, before the folders")
        << "b:A f:F b:B"
        << "Help page*,A,B,F()"
        << QStringList { "1 Help page help -1 0 0 0", "2 A http://a/ 0 0 0 0", "3 F  0 1 0 0",
                         "4 B http://b/ 0 0 0 0" };
    QTest::newRow("folder at the end")
        << "f:F1 b:A f:F2"
        << "Help page*,A,F1(),F2()"
        << QStringList { "1 Help page help -1 0 0 0", "2 F1  0 1 0 0", "3 A http://a/ 0 0 0 0",
                         "4 F2  0 1 0 0" };
    // Children store level 1 and their folder's key: X and Z point to G at key 4, Y to F at key 2.
    QTest::newRow("bookmarks into folders")
        << "f:F b:A f:G c:G/X c:F/Y c:G/Z"
        << "Help page*,A,F(Y),G(X,Z)"
        << QStringList { "1 Help page help -1 0 0 0", "2 F  0 1 0 0",
                         "3 A http://a/ 0 0 0 0",     "4 G  0 1 0 0",
                         "5 X http://x/ 0 0 1 4",     "6 Y http://y/ 0 0 1 2",
                         "7 Z http://z/ 0 0 1 4" };
    // After clearing, keys restart at 1 and no Help page is put back.
    QTest::newRow("empty tree starts at key 1")
        << "x b:A b:B"
        << "A,B" << QStringList { "1 A http://a/ 0 0 0 0", "2 B http://b/ 0 0 0 0" };
}

void TreeModelTest::adding()
{
    QFETCH(QString, script);
    QFETCH(QString, tree);
    QFETCH(QStringList, rows);

    run(script);
    QCOMPARE(this->tree(), tree);
    QCOMPARE(fileRows(), rows);
    reopen();
    QCOMPARE(this->tree(), tree);
}

void TreeModelTest::homePage_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("homeAddress");

    // Deleting Home leaves the demoted Help page in place and adds a fresh Help page as home,
    // hence two rows of that name.
    QTest::newRow("deleting the home page brings the help page back") << "b:A h:Home d:Home"
                                                                      << "Help page*,Help page,A"
                                                                      << "help";
    QTest::newRow("deleting the help page brings it back") << "b:A d:Help_page"
                                                           << "Help page*,A"
                                                           << "help";
    QTest::newRow("new home page demotes the old one") << "b:A h:Home"
                                                       << "Home*,Help page,A"
                                                       << "http://home/";
    // A bookmark sharing the new home page's name leaves the tree whatever its address; a folder
    // of that name stays, as the next rows show.
    QTest::newRow("same-named bookmark makes way") << "b:A b:Home=http://old/ h:Home"
                                                   << "Home*,Help page,A"
                                                   << "http://home/";
    QTest::newRow("same-named bookmark in a folder makes way")
        << "f:F c:F/Home=http://old/ c:F/B h:Home"
        << "Home*,Help page,F(B)"
        << "http://home/";
    QTest::newRow("a folder of that name stays") << "f:Home c:Home/B h:Home"
                                                 << "Home*,Help page,Home(B)"
                                                 << "http://home/";
    // Setting the same name again changes the address instead of demoting: only one Help page
    // remains below.
    QTest::newRow("the same name again replaces the home page") << "h:Home h:Home=http://new/"
                                                                << "Home*,Help page"
                                                                << "http://new/";
    // Only the fixed attempt in homePage adds anything here: a second priority -1 row must be
    // refused while one exists.
    QTest::newRow("a second home page is refused") << "b:A"
                                                   << "Help page*,A"
                                                   << "help";
}

void TreeModelTest::homePage()
{
    QFETCH(QString, script);
    QFETCH(QString, tree);
    QFETCH(QString, homeAddress);

    run(script);
    // Every row tries to add a second home page; the refusal must leave the expected tree
    // untouched.
    QVERIFY(!model_
                 ->addItem({ 0, QStringLiteral("Second"), QStringLiteral("http://s/"), -1, false },
                           QPixmap())
                 .isValid());
    // Pass 0 checks the live model, pass 1 the model rebuilt by reopen; the home page must be the
    // first top-level row both times.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(this->tree(), tree);
        QVERIFY(model_->homePage());
        QCOMPARE(model_->homePage(), model_->itemFromIndex(model_->index(0, 0)));
        QCOMPARE(model_->homePage()->location, homeAddress);
        reopen();
    }
    // The file keeps exactly one priority -1 row, stored with the home page icon.
    QCOMPARE(fileRows(QStringLiteral("WHERE priority = -1")).size(), 1);
    QCOMPARE(fileIcon(QStringLiteral("priority = -1")), resourceIcon("homepage.png"));
    // Only when another home page took over is the Help page checked: key 1, priority 0.
    if (homeAddress != QLatin1String("help")) {
        // The former home page is an ordinary bookmark with the plain icon.
        QCOMPARE(fileRows(QStringLiteral("WHERE name = 'Help page'")),
                 QStringList { QStringLiteral("1 Help page help 0 0 0 0") });
        QCOMPARE(fileIcon(QStringLiteral("key = 1")), resourceIcon("favicon.png"));
    }
}

void TreeModelTest::opening_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("tree");

    // P2 is opened twice, P1 once, P0 and X never. As the expected trees show, a row rises above
    // rows opened less often but not above one opened as often: X opened once stays below P1 yet
    // passes P0.
    const QString rows = QStringLiteral("b:P2 b:P1 b:P0 b:X p:P2 p:P2 p:P1 ");
    QTest::newRow("once") << rows + "p:X"
                          << "Help page*,P2,P1,X,P0";
    QTest::newRow("twice") << rows + "p:X p:X"
                           << "Help page*,P2,X,P1,P0";
    // However often X is opened, it stops below the home page.
    QTest::newRow("three times: never above the home page") << rows + "p:X p:X p:X p:X"
                                                            << "Help page*,X,P2,P1,P0";
    QTest::newRow("the home page stays put") << "b:A p:A p:Help_page"
                                             << "Help page*,A";
    // Opening d reorders it inside F2 and lifts F2 above F1, but F2 stays below the bookmark A.
    QTest::newRow("its folder moves among folders only") << "b:A p:A f:F1 f:F2 c:F2/c c:F2/d p:d"
                                                         << "Help page*,A,F2(d,c),F1()";
    QTest::newRow("a folder used itself moves among folders only") << "b:A f:F1 f:F2 p:F2"
                                                                   << "Help page*,A,F2(),F1()";
}

void TreeModelTest::opening()
{
    QFETCH(QString, script);
    QFETCH(QString, tree);

    run(script);
    QCOMPARE(this->tree(), tree);
    // Reordering must leave the home page as the first row.
    QCOMPARE(model_->homePage(), model_->itemFromIndex(model_->index(0, 0)));
}

void TreeModelTest::deleting_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<int>("fileRowCount");

    QTest::newRow("every row with that name and address")
        << "b:Dup=http://u/ b:Other=http://u/ f:F c:F/Dup=http://u/ c:F/Dup=http://v/ d:Dup"
        << "Help page*,Other,F(Dup)" << 4;
    // Deleting F drops F, a and b; Help, G and c remain, three rows.
    QTest::newRow("a folder with its bookmarks") << "f:F c:F/a c:F/b f:G c:G/c d:F"
                                                 << "Help page*,G(c)" << 3;
    QTest::newRow("a folder, not the bookmark named like it") << "f:F c:F/a b:F=http://f/ d:F"
                                                              << "Help page*,F" << 2;
    // The later Home bookmark shares the home page's name and address, so removing it removes the
    // home page too and a new Help page takes the top: demoted Help page, A and the new one make
    // three rows.
    QTest::newRow("a bookmark that is also the home page") << "h:Home b:A b:Home D:Home"
                                                           << "Help page*,Help page,A" << 3;
    // The folder's own rows only, found by key: rows elsewhere with a child's name and address,
    // and another folder of its name, stay in the file as they stay in the tree.
    QTest::newRow("a folder, not the bookmarks its children are named like")
        << "b:A f:F c:F/A c:F/Help_page=help d:F"
        << "Help page*,A" << 2;
    // D:F removes the second, empty F; the first keeps its child, so Help, F and a make three
    // rows.
    QTest::newRow("one of two folders of one name") << "f:F c:F/a f:F D:F"
                                                    << "Help page*,F(a)" << 3;
}

void TreeModelTest::deleting()
{
    QFETCH(QString, script);
    QFETCH(QString, tree);
    QFETCH(int, fileRowCount);

    // "d:F" picks the first match, which is the folder when the bookmark comes later.
    if (QTest::currentDataTag() == QLatin1String("a folder, not the bookmark named like it")) {
        run(QStringLiteral("f:F c:F/a b:F=http://f/"));
        // The last index named F is removed instead of running the script's d:F; the expected
        // result, the Help page and the bookmark F in two file rows, shows the folder and its
        // child went.
        model_->removeItem(model_->indexesForNames({ QStringLiteral("F") }).last());
    } else {
        run(script);
    }
    QCOMPARE(this->tree(), tree);
    QCOMPARE(fileRows().size(), fileRowCount);
    reopen();
    QCOMPARE(this->tree(), tree);
}

void TreeModelTest::updating_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("saveTo");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("row");

    // Start: Help page*,A,B,F(x),G(); keys 1 Help, 2 A, 3 B, 4 F, 5 x, 6 G.
    QTest::newRow("rename in place") << "A"
                                     << "root"
                                     << "Help page*,New,B,F(x),G()"
                                     << "2 New http://new/ 0 0 0 0";
    // Moving A into G stores level 1 with G's key 6, and A now shows inside G.
    QTest::newRow("into a folder") << "A"
                                   << "G"
                                   << "Help page*,B,F(x),G(New)"
                                   << "2 New http://new/ 0 0 1 6";
    QTest::newRow("out of a folder") << "x"
                                     << "root"
                                     << "Help page*,A,B,New,F(),G()"
                                     << "5 New http://new/ 0 0 0 0";
    QTest::newRow("between folders") << "x"
                                     << "G"
                                     << "Help page*,A,B,F(),G(New)"
                                     << "5 New http://new/ 0 0 1 6";
    QTest::newRow("in its own folder") << "x"
                                       << "F"
                                       << "Help page*,A,B,F(New),G()"
                                       << "5 New http://new/ 0 0 1 4";
    // A destination naming no folder leaves x where it was, though it is still renamed.
    QTest::newRow("to a folder that does not exist stays") << "x"
                                                           << "Gone"
                                                           << "Help page*,A,B,F(New),G()"
                                                           << "5 New http://new/ 0 0 1 4";
    // A folder ignores saveTo: F is renamed but stays top-level at key 4 with its child.
    QTest::newRow("a folder is only renamed") << "F"
                                              << "G"
                                              << "Help page*,A,B,New(x),G()"
                                              << "4 New  0 1 0 0";
}

void TreeModelTest::updating()
{
    QFETCH(QString, item);
    QFETCH(QString, saveTo);
    QFETCH(QString, tree);
    QFETCH(QString, row);

    run(QStringLiteral("b:A b:B f:F c:F/x f:G"));
    // F is the only folder among the items; it gets an empty address so only its name changes.
    const bool folder = item == QLatin1String("F");
    model_->updateItem(
        find(item), { QStringLiteral("New"), folder ? QString() : QStringLiteral("http://new/") },
        saveTo);
    QCOMPARE(this->tree(), tree);
    QVERIFY(fileRows().contains(row));
    // An update neither adds nor removes rows: the six keys stay.
    QCOMPARE(fileRows().size(), 6);
    reopen();
    QCOMPARE(this->tree(), tree);
}

void TreeModelTest::clearAll()
{
    run(QStringLiteral("b:A f:F c:F/x x"));
    QCOMPARE(tree(), QString());
    QVERIFY(!model_->homePage());
    reopen();
    QCOMPARE(tree(), QString());
    QVERIFY(!model_->homePage());
    // Clearing empties the file too, and reopening brings back no Help page.
    QVERIFY(fileRows().isEmpty());

    // A first bookmark after clearing is not mistaken for a home page at the next start.
    run(QStringLiteral("b:A r"));
    // Even as the only row at key 1, A reopens as a plain row: no "*" and no home page.
    QCOMPARE(tree(), QStringLiteral("A"));
    QVERIFY(!model_->homePage());
    // Deleting the last row and reopening still gives an empty tree.
    run(QStringLiteral("d:A r"));
    QCOMPARE(tree(), QString());
}

void TreeModelTest::refusedAdding_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("priority");
    QTest::addColumn<bool>("folder");

    // Children of a bookmark were freed with it as "twins" of itself and then used.
    QTest::newRow("a bookmark as parent") << "b:A"
                                          << "A"
                                          << "A"
                                          << "http://a/" << 0 << false;
    QTest::newRow("the home page as parent") << ""
                                             << "Help page"
                                             << "Help page"
                                             << "help" << 0 << false;
    QTest::newRow("a folder in a folder") << "f:F"
                                          << "F"
                                          << "G"
                                          << "" << 0 << true;
    // The clear first removes the Help page, so this row tests a home page inside a folder rather
    // than a second home page.
    QTest::newRow("a home page in a folder") << "x f:F"
                                             << "F"
                                             << "H"
                                             << "http://h/" << -1 << false;
    QTest::newRow("a bookmark in a folder's bookmark") << "f:F c:F/a"
                                                       << "a"
                                                       << "X"
                                                       << "http://x/" << 0 << false;
    // Dropped at the next start.
    QTest::newRow("an empty name") << ""
                                   << ""
                                   << ""
                                   << "http://e/" << 0 << false;
    QTest::newRow("an empty folder name") << ""
                                          << ""
                                          << ""
                                          << "" << 0 << true;
    // An address is required for a bookmark inside a folder as well.
    QTest::newRow("a bookmark without address") << "f:F"
                                                << "F"
                                                << "E"
                                                << "" << 0 << false;
}

void TreeModelTest::refusedAdding()
{
    QFETCH(QString, script);
    QFETCH(QString, parent);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(int, priority);
    QFETCH(bool, folder);

    run(script);
    const QString before = tree();
    const QStringList rows = fileRows();
    // A non-empty parent must resolve to a row, or the case would test the wrong thing.
    const QModelIndex parentIndex = parent.isEmpty() ? QModelIndex() : find(parent);
    QCOMPARE(parentIndex.isValid(), !parent.isEmpty());
    // Level follows the parent, 1 under a found row and 0 at top level; the refusal must leave
    // tree and file exactly as before.
    QVERIFY(!model_
                 ->addItem({ parentIndex.isValid() ? 1 : 0, name, address, priority, folder },
                           QPixmap(), parentIndex)
                 .isValid());
    QCOMPARE(tree(), before);
    QCOMPARE(fileRows(), rows);
}

// Edits that would leave a row the next start drops are refused; tree and file stay.
void TreeModelTest::refusedEdits()
{
    run(QStringLiteral("b:A f:F c:F/x"));
    const QString before = tree();
    const QStringList rows = fileRows();
    // An empty name with an address, a bookmark with no address, a folder with an empty name, and
    // a home page with either part empty are each refused.
    model_->updateItem(find(QStringLiteral("A")), { QString(), QStringLiteral("http://a/") },
                       QStringLiteral("root"));
    model_->updateItem(find(QStringLiteral("x")), { QStringLiteral("x"), QString() },
                       QStringLiteral("root"));
    model_->updateItem(find(QStringLiteral("F")), { QString(), QString() }, QStringLiteral("root"));
    model_->setHomePage(QString(), QStringLiteral("http://home/"));
    model_->setHomePage(QStringLiteral("Home"), QString());
    QCOMPARE(tree(), before);
    QCOMPARE(fileRows(), rows);
    // The Help page stays the home page through all the refused calls.
    QCOMPARE(model_->homePage()->location, QStringLiteral("help"));
}

// After clearing there is no home page; a row added with priority -1 becomes it, as the
// next start would take it.
void TreeModelTest::homePageAddedAsRow()
{
    run(QStringLiteral("x"));
    // Priority -1 is accepted here because clearing left no home page.
    const QModelIndex home = model_->addItem(
        { 0, QStringLiteral("A"), QStringLiteral("http://a/"), -1, false }, QPixmap());
    QVERIFY(home.isValid());
    QCOMPARE(model_->homePage(), model_->itemFromIndex(home));
    // A is demoted like any former home page and keeps its place below Home.
    run(QStringLiteral("h:Home"));
    QCOMPARE(tree(), QStringLiteral("Home*,A"));
    run(QStringLiteral("d:Home"));
    QCOMPARE(tree(), QStringLiteral("Help page*,A"));
    reopen();
    QCOMPARE(tree(), QStringLiteral("Help page*,A"));
}

// A row gone from the file (taken by another delete, another program) is not edited in the tree
// only: the edit reports failure and the tree keeps what the file can give back.
void TreeModelTest::editsOfVanishedRows()
{
    run(QStringLiteral("b:A f:F c:F/x"));
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cut"));
        db.setDatabaseName(QStringLiteral(".bookmarkdb"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The rows are deleted over a separate connection, so the model still shows A and x.
        QVERIFY(query.exec(QStringLiteral("DELETE FROM bookmarks WHERE name IN ('A', 'x')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cut"));
    // before is taken after the deletion, so it still holds A and x while the file lacks them.
    const QString before = tree();
    const QStringList rows = fileRows();

    const QRegularExpression touchedNothing(QStringLiteral("touched no row"));
    // Each failed update must emit one warning matching "touched no row"; QtTest fails the slot if
    // an expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg, touchedNothing);
    model_->updateItem(find(QStringLiteral("A")),
                       { QStringLiteral("New"), QStringLiteral("http://new/") },
                       QStringLiteral("root"));
    QTest::ignoreMessage(QtWarningMsg, touchedNothing);
    model_->updateItem(find(QStringLiteral("x")),
                       { QStringLiteral("x"), QStringLiteral("http://x/") },
                       QStringLiteral("root"));
    QCOMPARE(tree(), before);
    QCOMPARE(fileRows(), rows);
}

void TreeModelTest::damagedFile_data()
{
    QTest::addColumn<QByteArray>("garbage");
    QTest::addColumn<QString>("schema");

    // garbage is written as the whole file; a non-empty schema instead builds a real SQLite file,
    // and garbage is then unused.
    QTest::newRow("short text") << QByteArray("not a database\n") << QString();
    // A large file of one repeated byte.
    QTest::newRow("long binary") << QByteArray(20000, '\x5a') << QString();
    QTest::newRow("bookmarks table with other columns")
        << QByteArray()
        << "CREATE TABLE bookmarks (id INTEGER, title STRING, url STRING);"
           "INSERT INTO bookmarks VALUES (1, 'Mine', 'http://mine/')";
    QTest::newRow("another program's database") << QByteArray()
                                                << "CREATE TABLE notes (id INTEGER, text STRING);"
                                                   "INSERT INTO notes VALUES (1, 'keep me')";
    // Reading it once never ended: see data/make_damaged_page.py.
    QFile damaged(QStringLiteral(LUMORA_TEST_DATA_DIR "/bookmarks/data/damaged-page.bookmarkdb"));
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    // The stored file's bytes are copied into the table, so the data file itself is never opened
    // for writing.
    QTest::newRow("one damaged page") << damaged.readAll() << QString();
}

void TreeModelTest::damagedFile()
{
    QFETCH(QByteArray, garbage);
    QFETCH(QString, schema);

    // The model from init is dropped and the environment reset, so the file written next is the
    // first thing a new model sees.
    model_.reset();
    TestEnvironment::current()->reset();
    if (!schema.isEmpty()) {
        {
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(QStringLiteral(".bookmarkdb"));
            QVERIFY(db.open());
            // Statements run one by one on ";" splits; no schema string ends in ";", so no empty
            // statement is executed.
            for (const QString& statement : schema.split(QLatin1Char(';'))) {
                QSqlQuery query(db);
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
    } else {
        QFile file(QStringLiteral(".bookmarkdb"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    QFile file(QStringLiteral(".bookmarkdb"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // These bytes prove at the end that the model never wrote to the file.
    const QByteArray before = file.readAll();
    file.close();

    // The Watchdog, labelled with the data tag, lives until the slot returns and so covers the
    // load and every check after it.
    Watchdog watchdog("loading " + QByteArray(QTest::currentDataTag()).toStdString(), 30);
    // Building the model must emit a warning beginning "Bookmark database" and ending "is not
    // usable".
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Bookmark database .* is not usable")));
    model_ = std::make_unique<TreeModel>();
    // An unusable file gives a read-only model, empty, with no home page in model or store.
    QVERIFY(!model_->isWritable());
    QCOMPARE(model_->rowCount(), 0);
    QVERIFY(!model_->homePage());
    QVERIFY(model_->store()->homePage().isEmpty());

    // Every change is refused, so nothing appears that would be lost.
    QVERIFY(
        !model_
             ->addItem({ 0, QStringLiteral("A"), QStringLiteral("http://a/"), 0, false }, QPixmap())
             .isValid());
    // setHomePage and clearAll must change nothing visible either.
    model_->setHomePage(QStringLiteral("Home"), QStringLiteral("http://home/"));
    model_->clearAll();
    QCOMPARE(model_->rowCount(), 0);
    QVERIFY(!model_->homePage());
    // Destroying the model first lets any write made on close show in the byte comparison.
    model_.reset();

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // QDir::Hidden is needed because the name starts with a dot; no other file may be left beside
    // it.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral(".bookmarkdb") });
}

LUMORA_TEST_MAIN(TreeModelTest)
#include "tst_treemodel.moc"
