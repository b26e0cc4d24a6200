/*
 * Tests the trusted hosts dialog, the certificates dialog with its store, and the directory and
 * file choosers. Each dialog is embedded in a fresh 800x480 graphics scene and driven by taps that
 * are mapped from widget coordinates through the dialog's proxy into scene points. run() embeds
 * and executes a dialog and queues an act callback that runs inside the dialog's event loop once
 * the dialog shows. Modal message boxes opened during act are handled by timers queued beforehand:
 * answerNext taps a button, and noteMessages records each message's text in told_. init and
 * cleanup reset the test environment and the trusted hosts manager, so no state carries over
 * between tests.
 */
#include "lumoratest.h"
#include "scenetap.h"
#include "testfiles.h"
#include "watchdog.h"

#include "security/cacertificatestore.h"
#include "security/certificatesdialog.h"
#include "security/certificationmodel.h"
#include "security/trustedhostsdialog.h"
#include "security/trustedhostsmanager.h"
#include "security/trustedhostsmodel.h"
#include "settings/selectdirdialog.h"
#include "settings/selectfiledialog.h"
#include "widgets/messagebox.h"
#include "widgets/messagedialog.h"
#include "widgets/scenedialog.h"

#include <QDialogButtonBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTableView>
#include <QTreeView>

#include <functional>
#include <memory>

// The trusted hosts dialog, the certificates dialog with its store and the two choosers, each in
// a scene of the handheld's size and driven by taps.
class SecurityDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Taken before any test builds a CaCertificateStore, so storeFallsBackToSystem can check that
    // the system's configuration was put back.
    void initTestCase() { systemDefault_ = QSslConfiguration::defaultConfiguration(); }
    void init();
    void cleanup();
    void trustedHostsDeleted();
    void trustedHostsEmpty();
    void trustedHostsDeletedWhilePrivate();
    void trustedHostsRotated();
    void certificateRows();
    void certificateDeletedAndRestartNotice();
    void certificateImported();
    void importRefused_data();
    void importRefused();
    void storeFallsBackToSystem();
    void directoryChooser();
    void fileChooser();

private:
    // Recreated by init for every test; view_ is the widget that SceneTap::tap and the mouse
    // events target.
    std::unique_ptr<QGraphicsScene> scene_;
    std::unique_ptr<QGraphicsView> view_;
    // Message texts in the order noteMessages saw them; cleared by init.
    QStringList told_;
    QSslConfiguration systemDefault_;

    static QString certificates(const char* name)
    {
        return QStringLiteral(LUMORA_TEST_DATA_DIR "/data/certificates/") + QLatin1String(name);
    }
    // The test environment's install directory is reset by init, so each test creates this
    // directory itself; storeFallsBackToSystem depends on it being missing at first.
    static QString directory()
    {
        return TestEnvironment::current()->installDirectory() + QStringLiteral("/certificates");
    }
    // A missing child only logs its name and returns null, so the tap that follows fails on
    // QVERIFY(widget) with the name already in the log.
    template<typename T> static T* part(QWidget* dialog, const char* name)
    {
        T* widget = dialog->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning() << "no" << name;
        return widget;
    }
    // Gives the first visible T among all application widgets, or null when none is visible;
    // callers poll it with QTRY_VERIFY until a dialog appears.
    template<typename T> static T* shown()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* dialog = qobject_cast<T*>(widget)) {
                if (dialog->isVisible())
                    return dialog;
            }
        }
        return nullptr;
    }

    void tap(QWidget* widget)
    {
        QVERIFY(widget);
        // A tap on a hidden widget would land on whatever lies beneath it, so the name of the
        // hidden widget is reported instead.
        QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
        QGraphicsProxyWidget* proxy = widget->window()->graphicsProxyWidget();
        QVERIFY(proxy);
        // The widget's centre is mapped into its top-level dialog, then through that dialog's
        // proxy into scene coordinates.
        SceneTap::tap(
            view_.get(),
            proxy->mapToScene(QPointF(widget->mapTo(widget->window(), widget->rect().center()))));
    }
    // visualRect is given in viewport coordinates, so the point is mapped from the viewport, not
    // from the view; mapping from the view would shift it by the header.
    void tapRow(QAbstractItemView* view, const QModelIndex& index)
    {
        QVERIFY(index.isValid());
        const QPoint point
            = view->viewport()->mapTo(view->window(), view->visualRect(index).center());
        SceneTap::tap(view_.get(),
                      view->window()->graphicsProxyWidget()->mapToScene(QPointF(point)));
    }

    void doubleTap(QListWidget* list, int row)
    {
        // indexOf returns -1 for a name that is not listed, which this catches before item(-1) is
        // used.
        QVERIFY(row >= 0);
        const QPoint point = list->viewport()->mapTo(
            list->window(), list->visualItemRect(list->item(row)).center());
        // Mouse events go to the view's viewport in view coordinates, so the scene point is mapped
        // back with mapFromScene.
        const QPoint at = view_->mapFromScene(
            list->window()->graphicsProxyWidget()->mapToScene(QPointF(point)));
        // As a finger gives it: press, lift, the second press that makes it double, lift.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, at);
    }

    // Runs dialog in the scene; act runs inside once it shows. A failure closes it.
    int run(QDialog* dialog, const std::function<int()>& exec, std::function<void()> act)
    {
        // A dialog run a second time, as in certificateDeletedAndRestartNotice and fileChooser,
        // already has a proxy and is not embedded again.
        if (!dialog->graphicsProxyWidget())
            SceneDialog::embed(scene_.get(), dialog, SceneDialog::FillScene, 20);
        // The timer is queued before SceneDialog::exec starts its loop, so it fires inside that
        // loop. It uses dialog as context, so it does not fire if the dialog is gone.
        QTimer::singleShot(0, dialog, [dialog, act] {
            QTRY_VERIFY(dialog->isVisible());
            // A failing QVERIFY inside act returns only from act, so control comes back here and
            // the dialog still closes.
            act();
            // An act that closed the dialog with a button leaves it hidden. Otherwise reject ends
            // exec, and the test sees QDialog::Rejected.
            if (dialog->isVisible())
                dialog->reject();
        });
        // The result is exec's return value, which tests compare with QDialog::Accepted or
        // Rejected.
        return SceneDialog::exec(scene_.get(), dialog, exec);
    }

    // Answers the next message box with the named button, once it shows.
    void answerNext(const char* button)
    {
        // The timer must be queued before the tap that opens the box, because that tap returns
        // only after the box closes; the timer then fires inside the box's loop.
        QTimer::singleShot(0, this, [this, button] {
            QTRY_VERIFY(shown<MessageBox>());
            tap(part<QPushButton>(shown<MessageBox>(), button));
        });
    }
    // Notes the text of every message shown from now on and closes it.
    void noteMessages()
    {
        // The timer is parented to the test, so cleanup deletes it; it polls every 5 ms and
        // handles at most one message per tick.
        auto* timer = new QTimer(this);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, this, [this] {
            if (MessageDialog* message = shown<MessageDialog>()) {
                told_ << part<QLabel>(message, "label")->text();
                // Accepting lets the code that showed the message continue. A message shown twice
                // is noted twice, which is how the tests count restart notices.
                message->accept();
            }
        });
        timer->start();
    }

    // Joins each row's cells with " | ". A two-column row "Lumora Tests" and "localhost" becomes
    // "Lumora Tests | localhost"; a one-column row is just its cell, such as "a.example".
    static QStringList tableRows(QAbstractItemModel* model)
    {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join(QLatin1String(" | "));
        }
        return rows;
    }
    // Each host is streamed as a QString in the Qt_4_6 format, with no count or header. The tests
    // expect the trusted hosts file to hold exactly these bytes.
    static QByteArray hostBytes(const QStringList& hosts)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_6);
        for (const QString& host : hosts)
            out << host;
        return bytes;
    }
};

void SecurityDialogsTest::init()
{
    TestEnvironment::current()->reset();
    // Shut down after the reset, so hosts added in an earlier test are not left in the manager.
    TrustedHostsManager::shutdown(false);
    told_.clear();
    // A landscape scene matching the view's 800x480 geometry; trustedHostsRotated switches it to
    // 480x800.
    scene_ = std::make_unique<QGraphicsScene>(0, 0, 800, 480);
    view_ = std::make_unique<QGraphicsView>(scene_.get());
    view_->setFrameShape(QFrame::NoFrame);
    view_->setGeometry(0, 0, 800, 480);
    view_->show();
    // Synthetic taps before the window is exposed could go nowhere.
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
}

void SecurityDialogsTest::cleanup()
{
    // Stops the noteMessages pollers before the scene they search is destroyed.
    for (QTimer* timer : findChildren<QTimer*>())
        delete timer;
    view_.reset();
    scene_.reset();
    TrustedHostsManager::shutdown(false);
    // trustedHostsDeletedWhilePrivate turns private browsing on; turning it off here keeps that
    // from reaching later tests.
    TrustedHostsManager::privateBrowsing(false);
}

// A declined confirmation changes nothing; a confirmed one removes exactly the selected host
// from the table and from the file.
void SecurityDialogsTest::trustedHostsDeleted()
{
    const QString file = TrustedHostsManager::defaultFileName();
    TestFiles::write(file, hostBytes({ "a.example", "b.example", "c.example" }));
    TrustedHostsDialog dialog(nullptr, Qt::WindowTitleHint);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Trusted hosts"));
    const int result = run(
        &dialog, [&] { return dialog.exec(false); },
        [&] {
            auto* table = part<QTableView>(&dialog, "tableView");
            auto* remove = part<QPushButton>(&dialog, "landRemoveButton");
            QCOMPARE(tableRows(table->model()),
                     (QStringList { "a.example", "b.example", "c.example" }));
            // Nothing is selected yet, so Remove is disabled until a row is tapped.
            QVERIFY(!remove->isEnabled());
            // Selects b.example, the middle row, so the test can tell which of the three hosts a
            // removal took.
            tapRow(table, table->model()->index(1, 0));
            QVERIFY(remove->isEnabled());

            answerNext("buttonNo");
            tap(remove);
            // The declined confirmation leaves all three rows and leaves the file's bytes
            // unchanged.
            QCOMPARE(tableRows(table->model()).size(), 3);
            QCOMPARE(TestFiles::read(file), hostBytes({ "a.example", "b.example", "c.example" }));

            answerNext("buttonYes");
            tap(remove);
            QCOMPARE(tableRows(table->model()), (QStringList { "a.example", "c.example" }));
            QCOMPARE(TestFiles::read(file), hostBytes({ "a.example", "c.example" }));
            // The selected row is gone, so Remove is disabled again.
            QVERIFY(!remove->isEnabled());
            tap(part<QPushButton>(&dialog, "landCloseButton"));
        });
    // Accepted comes from the close button; a reject from run would give Rejected.
    QCOMPARE(result, int(QDialog::Accepted));
}

void SecurityDialogsTest::trustedHostsEmpty()
{
    TrustedHostsDialog dialog;
    run(
        &dialog, [&] { return dialog.exec(false); },
        [&] {
            auto* table = part<QTableView>(&dialog, "tableView");
            QCOMPARE(table->model()->rowCount(), 0);
            // A tap on the dialog's empty area selects nothing, so neither the landscape nor the
            // portrait Remove button is enabled.
            SceneTap::tap(view_.get(), QPointF(200, 100));
            QVERIFY(!part<QPushButton>(&dialog, "landRemoveButton")->isEnabled());
            QVERIFY(!part<QPushButton>(&dialog, "portRemoveButton")->isEnabled());
        });
}

// While private, a deletion touches only the private list, never the file.
void SecurityDialogsTest::trustedHostsDeletedWhilePrivate()
{
    const QString file = TrustedHostsManager::defaultFileName();
    TestFiles::write(file, hostBytes({ "a.example" }));
    TrustedHostsManager::privateBrowsing(true);
    TrustedHostsManager::instance()->add(TrustedHost(QStringLiteral("private.example")));
    TrustedHostsDialog dialog;
    run(
        &dialog, [&] { return dialog.exec(false); },
        [&] {
            auto* table = part<QTableView>(&dialog, "tableView");
            // a.example from the file is not listed while private browsing is on; only the host
            // added privately shows.
            QCOMPARE(tableRows(table->model()), QStringList { "private.example" });
            tapRow(table, table->model()->index(0, 0));
            answerNext("buttonYes");
            tap(part<QPushButton>(&dialog, "landRemoveButton"));
            QCOMPARE(table->model()->rowCount(), 0);
        });
    // Checked after the dialog closes: the removal left the file as it was written.
    QCOMPARE(TestFiles::read(file), hostBytes({ "a.example" }));
}

// Turning the handheld swaps the button sets, and the buttons now shown work.
void SecurityDialogsTest::trustedHostsRotated()
{
    TrustedHostsManager::instance()->add(TrustedHost(QStringLiteral("a.example")));
    TrustedHostsDialog dialog;
    const int result = run(
        &dialog, [&] { return dialog.exec(false); },
        [&] {
            QVERIFY(part<QPushButton>(&dialog, "landCloseButton")->isVisible());
            QVERIFY(!part<QPushButton>(&dialog, "portCloseButton")->isVisible());
            // The scene becomes portrait and the view turns by -90 degrees; the dialog is then
            // told to rotate, after which the portrait button set shows instead of the landscape
            // one.
            scene_->setSceneRect(0, 0, 480, 800);
            view_->rotate(-90);
            dialog.rotate(0);
            QVERIFY(!part<QPushButton>(&dialog, "landRemoveButton")->isVisible());
            QVERIFY(part<QPushButton>(&dialog, "portRemoveButton")->isVisible());
            // The proxy is resized asynchronously to fill the portrait scene, so the test polls
            // until it is 480x800.
            QTRY_COMPARE(dialog.graphicsProxyWidget()->size(), QSizeF(480, 800));
            auto* table = part<QTableView>(&dialog, "tableView");
            tapRow(table, table->model()->index(0, 0));
            answerNext("buttonYes");
            tap(part<QPushButton>(&dialog, "portRemoveButton"));
            QCOMPARE(table->model()->rowCount(), 0);
            dialog.rotate(7);
            QVERIFY(part<QPushButton>(&dialog, "portCloseButton")->isVisible());
            tap(part<QPushButton>(&dialog, "portCloseButton"));
        });
    QCOMPARE(result, int(QDialog::Accepted));
    // The portrait Remove button removed the host from the manager, not just from the table.
    QCOMPARE(TrustedHostsManager::instance()->count(), 0);
}

// One row per file: readable ones by organisation and common name, the rest marked unreadable
// and never installed; a 50 MB file is not even read.
void SecurityDialogsTest::certificateRows()
{
    QVERIFY(QDir().mkpath(directory()));
    QVERIFY(QFile::copy(certificates("testca.crt"), directory() + "/testca.crt"));
    QVERIFY(QFile::copy(certificates("casigned.crt"), directory() + "/server.crt"));
    TestFiles::write(directory() + "/empty.crt", QByteArray());
    TestFiles::write(directory() + "/garbage.crt",
                     "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGUgYXQgYWxs\n"
                     "-----END CERTIFICATE-----\n");
    {
        QFile big(directory() + "/huge.crt");
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize gives a 50 MB file without writing its contents; the watchdog below bounds how
        // long reading the directory may take.
        QVERIFY(big.resize(50 * 1024 * 1024));
    }
    QVERIFY(QDir().mkdir(directory() + "/folder.crt"));
    // Neither the folder named folder.crt nor the link to testca.crt gets a row, so the authority
    // is listed once.
    QVERIFY(QFile::link(directory() + "/testca.crt", directory() + "/link.crt"));

    Watchdog watchdog("reading the certificate directory", 60);
    CertificationModel model(directory());
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Organisation"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Common name"));
    // Rows follow the file names in order: empty, garbage, huge, server, testca. Only the last two
    // could be read, showing organisation and common name.
    QCOMPARE(tableRows(&model),
             (QStringList { "Unreadable file | empty.crt", "Unreadable file | garbage.crt",
                            "Unreadable file | huge.crt", "Lumora Tests | localhost",
                            "Lumora Test Authority | Lumora Test CA" }));
    // The model has two columns only, so column 2 gives an invalid index.
    QVERIFY(!model.index(0, 2).data().isValid());

    CaCertificateStore store(directory(), QString());
    // With an empty built-in directory, the store installs just the two readable certificates in
    // row order, and installs them as the default configuration.
    QCOMPARE(store.certificates(),
             (QList<QSslCertificate> { model.certificate(3), model.certificate(4) }));
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), store.certificates());
    // Listing and loading left the huge file at its full size.
    QCOMPARE(QFileInfo(directory() + "/huge.crt").size(), qint64(50 * 1024 * 1024));
}

// A deletion removes the file at once; Back then tells that a restart completes it, once per
// press, and never when nothing changed.
void SecurityDialogsTest::certificateDeletedAndRestartNotice()
{
    QVERIFY(QDir().mkpath(directory()));
    QVERIFY(QFile::copy(certificates("testca.crt"), directory() + "/testca.crt"));
    QVERIFY(QFile::copy(certificates("casigned.crt"), directory() + "/server.crt"));
    noteMessages();
    CertificatesDialog dialog(directory());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Certificates"));
    int result = run(
        &dialog, [&] { return dialog.exec(false); },
        [&] {
            auto* tree = part<QTreeView>(&dialog, "treeView");
            auto* remove = part<QPushButton>(&dialog, "landRemoveButton");
            QVERIFY(!remove->isEnabled());
            // Rows sort by file name, so row 0 is server.crt, which is deleted.
            tapRow(tree, tree->model()->index(0, 1));
            QVERIFY(remove->isEnabled());
            tap(remove);
            QCOMPARE(tableRows(tree->model()),
                     QStringList { "Lumora Test Authority | Lumora Test CA" });
            // The file is removed at once, before the dialog closes.
            QVERIFY(!QFile::exists(directory() + "/server.crt"));
            QVERIFY(!remove->isEnabled());
            tap(part<QPushButton>(&dialog, "landCloseButton"));
        });
    QCOMPARE(result, int(QDialog::Accepted));
    // Closing after a change gives one restart notice.
    QCOMPARE(told_,
             QStringList { "You must restart browser to activate your certificates "
                           "modifications." });

    told_.clear();
    // With exec(true) the landscape close button is hidden and the portrait one closes the dialog.
    result = run(
        &dialog, [&] { return dialog.exec(true); },
        [&] {
            QVERIFY(!part<QPushButton>(&dialog, "landCloseButton")->isVisible());
            tap(part<QPushButton>(&dialog, "portCloseButton"));
        });
    QCOMPARE(result, int(QDialog::Accepted));
    // Nothing changed in this second run, so no notice was noted.
    QVERIFY(told_.isEmpty());
}

// Import goes through the file chooser, which starts in the documents folder; the chosen file is
// copied into the directory and listed.
void SecurityDialogsTest::certificateImported()
{
    QVERIFY(QDir().mkpath(directory()));
    const QString documents = QDir::homePath() + QStringLiteral("/Documents");
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(QFile::copy(certificates("testca.crt"), documents + "/authority.crt"));
    TestFiles::write(documents + "/notes.txt", "not offered");
    // /home/user/MyDocs takes precedence when it exists; otherwise the chooser starts in the home
    // Documents folder.
    QCOMPARE(CertificatesDialog::importStartDirectory(),
             QFileInfo::exists("/home/user/MyDocs") ? QStringLiteral("/home/user/MyDocs")
                                                    : documents);
    if (QFileInfo::exists("/home/user/MyDocs"))
        QSKIP("this machine has the handheld's documents folder");

    noteMessages();
    CertificatesDialog dialog(directory());
    run(
        &dialog, [&] { return dialog.exec(false); },
        [&] {
            // Queued before the Import tap, which returns only after the chooser closes.
            QTimer::singleShot(0, this, [this, documents] {
                QTRY_VERIFY(shown<SelectFileDialog>());
                SelectFileDialog* chooser = shown<SelectFileDialog>();
                QCOMPARE(part<QLabel>(chooser, "labelPath")->text(), documents);
                auto* files = part<QListWidget>(chooser, "listWidget_2");
                // notes.txt is not offered, leaving authority.crt as the only entry.
                QCOMPARE(files->count(), 1);
                tapRow(files, files->model()->index(0, 0));
                tap(part<QPushButton>(chooser, "pushButtonOK"));
            });
            tap(part<QPushButton>(&dialog, "landImportButton"));
            // Once the chooser has closed, the certificates dialog is enabled again.
            QVERIFY(dialog.isEnabled());
            auto* tree = part<QTreeView>(&dialog, "treeView");
            QCOMPARE(tableRows(tree->model()),
                     QStringList { "Lumora Test Authority | Lumora Test CA" });
            QCOMPARE(TestFiles::read(directory() + "/authority.crt"),
                     TestFiles::read(certificates("testca.crt")));
            tap(part<QPushButton>(&dialog, "landCloseButton"));
        });
    // The import counts as a change, so closing gives exactly one restart notice.
    QCOMPARE(told_.size(), 1);
    QVERIFY(told_.first().startsWith(QStringLiteral("You must restart browser")));
}

void SecurityDialogsTest::importRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("directoryExists");
    QTest::addColumn<QString>("said");
    // Only a BEGIN line with no END, so the file has no complete PEM certificate.
    QTest::newRow("no certificate") << QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n") << true
                                    << "bad.crt cannot be imported: no PEM certificate in it.";
    // The source is the real test authority; the refusal comes only from the missing directory,
    // and %1 is filled with its path.
    QTest::newRow("no directory") << QByteArray() << false
                                  << "bad.crt cannot be imported: the certificate directory %1 "
                                     "does not exist.";
    // The directory already holds a different bad.crt, which the import must not replace.
    QTest::newRow("name taken") << QByteArray("other") << true
                                << "bad.crt cannot be imported: another certificate of that name "
                                   "is in %1.";
}

// An import that cannot be done says so and why, and changes nothing.
void SecurityDialogsTest::importRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, directoryExists);
    QFETCH(QString, said);
    const QString source = QDir::homePath() + QStringLiteral("/bad.crt");
    // For both directory cases the source is a valid certificate, so the directory state alone
    // decides the refusal.
    if (content.isEmpty() || content == "other")
        QVERIFY(QFile::copy(certificates("testca.crt"), source));
    else
        TestFiles::write(source, content);
    if (directoryExists)
        QVERIFY(QDir().mkpath(directory()));
    if (content == "other")
        QVERIFY(QFile::copy(certificates("casigned.crt"), directory() + "/bad.crt"));

    noteMessages();
    CertificatesDialog dialog(directory());
    run(
        &dialog, [&] { return dialog.exec(false); },
        [&] {
            QTimer::singleShot(0, this, [this] {
                QTRY_VERIFY(shown<SelectFileDialog>());
                SelectFileDialog* chooser = shown<SelectFileDialog>();
                // bad.crt lies in the home directory, so the chooser is moved there before its one
                // file is picked.
                tap(part<QPushButton>(chooser, "pushButtonHome"));
                auto* files = part<QListWidget>(chooser, "listWidget_2");
                QCOMPARE(files->count(), 1);
                tapRow(files, files->model()->index(0, 0));
                tap(part<QPushButton>(chooser, "pushButtonOK"));
            });
            tap(part<QPushButton>(&dialog, "landImportButton"));
            // Messages arrive through the 5 ms poll, so the test waits for the single explanation.
            QTRY_COMPARE(
                told_,
                QStringList { said.contains(QLatin1String("%1")) ? said.arg(directory()) : said });
            tap(part<QPushButton>(&dialog, "landCloseButton"));
        });
    // Nothing changed, so no restart notice either.
    QCOMPARE(told_.size(), 1);
    // A refused import does not create the missing directory.
    QCOMPARE(QFileInfo::exists(directory()), directoryExists);
    // The earlier bad.crt still holds the certificate that was signed by the authority.
    if (content == "other")
        QCOMPARE(TestFiles::read(directory() + "/bad.crt"),
                 TestFiles::read(certificates("casigned.crt")));
}

// A directory with no usable certificate keeps the system's authorities; at start it is filled
// from the built-in ones, which the next start installs.
void SecurityDialogsTest::storeFallsBackToSystem()
{
    const QSslConfiguration system = systemDefault_;
    const QString builtin = QDir::homePath() + QStringLiteral("/builtin");
    QVERIFY(QDir().mkpath(builtin));
    QVERIFY(QFile::copy(certificates("testca.crt"), builtin + "/a.crt"));
    QVERIFY(QFile::copy(certificates("selfsigned.crt"), builtin + "/b.crt"));

    // Missing: nothing is made.
    {
        CaCertificateStore store(directory(), builtin);
        QVERIFY(store.usesSystemCertificates());
        QVERIFY(QSslConfiguration::defaultConfiguration() == system);
        // With no directory at all, the store neither creates one nor copies the built-in
        // certificates.
        QVERIFY(!QFileInfo::exists(directory()));
    }
    // Only an unreadable file: filled, the unreadable file kept.
    QVERIFY(QDir().mkpath(directory()));
    TestFiles::write(directory() + "/garbage.crt", "garbage");
    {
        CaCertificateStore store(directory(), builtin);
        // The garbage file leaves no usable certificate, so this start keeps the system's
        // authorities while the directory is filled from the built-in ones.
        QVERIFY(store.usesSystemCertificates());
        QVERIFY(QSslConfiguration::defaultConfiguration() == system);
    }
    // Both built-in files were copied in next to the garbage file, which was kept.
    QCOMPARE(CaCertificateStore::certificateFiles(directory()),
             (QStringList { "a.crt", "b.crt", "garbage.crt" }));
    CaCertificateStore store(directory(), builtin);
    QVERIFY(!store.usesSystemCertificates());
    // The next store finds a.crt and b.crt readable and installs those two.
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().size(), 2);

    // Emptied later (the settings dialog closing): the system's again, and nothing copied.
    QVERIFY(QFile::remove(directory() + "/a.crt"));
    QVERIFY(QFile::remove(directory() + "/b.crt"));
    // With false, the emptied directory is not refilled, so only the garbage file remains and the
    // system's configuration comes back.
    store.load(directory(), false);
    QVERIFY(store.usesSystemCertificates());
    QVERIFY(QSslConfiguration::defaultConfiguration() == system);
    QCOMPARE(CaCertificateStore::certificateFiles(directory()), QStringList { "garbage.crt" });
}

// One tap picks a directory without entering it; "/" and up at the root stay at the root;
// "." and ".." never show, hidden directories only as QDir shows them.
void SecurityDialogsTest::directoryChooser()
{
    const QString root = QDir::homePath() + QStringLiteral("/tree");
    for (const char* path : { "/a/inner", "/b", "/.hidden" })
        QVERIFY(QDir().mkpath(root + QLatin1String(path)));
    TestFiles::write(root + "/file.txt", "x");

    SelectDirDialog dialog(root);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select download directory"));
    const int result = run(
        &dialog, [&] { return dialog.exec(); },
        [&] {
            auto* list = part<QListWidget>(&dialog, "listWidget");
            auto names = [list] {
                QStringList items;
                for (int i = 0; i < list->count(); ++i)
                    items << list->item(i)->text();
                return items;
            };
            // Only subdirectories are listed: .hidden, file.txt, "." and ".." do not show here.
            QCOMPARE(names(), (QStringList { "a", "b" }));
            QCOMPARE(part<QLabel>(&dialog, "labelPath")->text(), root);

            // Double tap enters, up comes back.
            doubleTap(list, names().indexOf(QStringLiteral("a")));
            // The list changes after the double click is handled, so the test polls for the
            // entries of a.
            QTRY_COMPARE(names(), QStringList { "inner" });
            tap(part<QPushButton>(&dialog, "pushButtonUp"));
            QCOMPARE(names(), (QStringList { "a", "b" }));

            tap(part<QPushButton>(&dialog, "pushButtonFS"));
            QCOMPARE(part<QLabel>(&dialog, "labelPath")->text(), QDir::rootPath());
            // Up at the filesystem root stays at the root.
            tap(part<QPushButton>(&dialog, "pushButtonUp"));
            QCOMPARE(dialog.directory().absolutePath(), QDir::rootPath());
            QVERIFY(!names().contains(QStringLiteral("."))
                    && !names().contains(QStringLiteral("..")));

            tap(part<QPushButton>(&dialog, "pushButtonHome"));
            QCOMPARE(dialog.directory().absolutePath(), QDir::homePath());
            doubleTap(list, names().indexOf(QStringLiteral("tree")));
            QTRY_COMPARE(names(), (QStringList { "a", "b" }));
            // A single tap on b sets the path label to b without entering it, so the list still
            // shows a and b.
            tapRow(list, list->model()->index(1, 0));
            QCOMPARE(part<QLabel>(&dialog, "labelPath")->text(), root + QStringLiteral("/b"));
            QCOMPARE(names(), (QStringList { "a", "b" }));
            tap(part<QPushButton>(&dialog, "pushButtonOK"));
        });
    QCOMPARE(result, int(QDialog::Accepted));
    // path() gives the directory that was tapped last, not the one being shown.
    QCOMPARE(dialog.path(), root + QStringLiteral("/b"));
}

// The file chooser offers the files its filters match and gives them with their full paths, the
// directory they were picked in whatever was tapped since.
void SecurityDialogsTest::fileChooser()
{
    const QString root = QDir::homePath() + QStringLiteral("/docs");
    QVERIFY(QDir().mkpath(root + "/sub"));
    for (const char* name : { "/one.crt", "/two.pem", "/three.txt" })
        TestFiles::write(root + QLatin1String(name), "x");

    // The filters match one.crt and two.pem; three.txt is left out.
    SelectFileDialog dialog(root, { QStringLiteral("*.crt"), QStringLiteral("*.pem") });
    int result = run(
        &dialog, [&] { return dialog.exec(); },
        [&] {
            auto* files = part<QListWidget>(&dialog, "listWidget_2");
            QCOMPARE(files->count(), 2);
            tapRow(files, files->model()->index(0, 0));
            // Each tap on a file row adds to the selection, so both files end up selected.
            tapRow(files, files->model()->index(1, 0));
            auto* dirs = part<QListWidget>(&dialog, "listWidget");
            // Tapping the sub directory does not move the selected files, which keep the directory
            // they were picked in.
            tapRow(dirs, dirs->model()->index(0, 0));
            tap(part<QPushButton>(&dialog, "pushButtonOK"));
        });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.selectedFiles(), (QStringList { root + "/one.crt", root + "/two.pem" }));

    result = run(
        &dialog, [&] { return dialog.exec(); },
        [&] { tap(part<QPushButton>(&dialog, "pushButtonCancel")); });
    QCOMPARE(result, int(QDialog::Rejected));
    // Cancel returns Rejected and clears the selection left from the first run.
    QVERIFY(dialog.selectedFiles().isEmpty());
}

LUMORA_TEST_MAIN(SecurityDialogsTest)
#include "tst_securitydialogs.moc"
