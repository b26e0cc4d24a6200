// Opens the bookmarks dialog of the real main window over a small sample of bookmarks and saves
// what the screen shows, in landscape and in portrait (turned upright).
#include "app/application.h"
#include "app/lumora.h"
#include "bookmarks/bookmarksdialog.h"
#include "bookmarks/treemodel.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QTransform>
#include <QTreeView>

#include <cstdio>

static void fillSample(TreeModel* model)
{
    // The icons come from Qt resources, so main must call initLumoraResources before this runs.
    const QPixmap page(QStringLiteral(":/buttons/data/png/default/favicon.png"));
    const QPixmap folder(QStringLiteral(":/buttons/data/png/folder_close.png"));
    const QString lumora = QStringLiteral("Lumora");
    model->addItem(
        { 0, QStringLiteral("Debian"), QStringLiteral("https://www.debian.org/"), 0, false }, page);
    model->addItem(
        { 0, QStringLiteral("Qt documentation"), QStringLiteral("https://doc.qt.io/"), 0, false },
        page);
    // The returned index is kept so the next three bookmarks go inside "News"; Travel and
    // Reference stay empty.
    const QModelIndex news
        = model->addItem({ 0, QStringLiteral("News"), QString(), 0, true }, folder);
    model->addItem({ 1, QStringLiteral("LWN.net"), QStringLiteral("https://lwn.net/"), 0, false },
                   page, news);
    model->addItem(
        { 1, QStringLiteral("BBC News"), QStringLiteral("https://www.bbc.co.uk/news"), 0, false },
        page, news);
    model->addItem({ 1, QStringLiteral("Hacker News"),
                     QStringLiteral("https://news.ycombinator.com/"), 0, false },
                   page, news);
    model->addItem({ 0, QStringLiteral("Travel"), QString(), 0, true }, folder);
    model->addItem({ 0, QStringLiteral("Reference"), QString(), 0, true }, folder);
}

// Opens the dialog, expands "News", selects a bookmark in it and saves the screen to file.
static bool shoot(Lumora* window, const QString& file, bool portrait)
{
    // Both timers are armed before the button push so they fire while the dialog is up; parenting
    // them to the dialog drops them if the dialog is destroyed first.
    BookmarksDialog* dialog = window->bookmarksDialog();
    bool saved = false;
    QTimer::singleShot(300, dialog, [&] {
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        TreeModel* model = dialog->treeModel();
        const QModelIndex news = model->indexesForNames({ QStringLiteral("News") }).value(0);
        tree->expand(news);
        // Row 0 under "News" is LWN.net, the first child fillSample adds there.
        const QModelIndex lwn = model->index(0, 0, news);
        tree->setCurrentIndex(lwn);
        // setCurrentIndex alone does not emit clicked, so it is emitted by hand to run whatever
        // the dialog hangs on a tap.
        emit tree->clicked(lwn);
        // The second delay lets the expanded, selected tree paint before the grab.
        QTimer::singleShot(300, dialog, [&, dialog] {
            QPixmap shot = window->view()->grab();
            if (portrait)
                shot = shot.transformed(QTransform().rotate(90));
            saved = shot.save(file);
            std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
            // Closing the dialog lets the button push return and lets the portrait shot open it
            // again.
            dialog->reject();
        });
    });
    // saved is read only after this call returns, so it is true only if both timers fired and the
    // save worked by then.
    window->bookmarksButtonPushed();
    return saved;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir home;
    // HOME and the working directory point at a throw-away directory before the window starts, so
    // its settings and files stay there.
    qputenv("HOME", home.path().toLocal8Bit());
    QDir::setCurrent(home.path());
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    Lumora window;
    fillSample(window.bookmarksDialog()->treeModel());
    bool ok = shoot(&window, out + QStringLiteral("/bookmarks-landscape.png"), false);
    window.rotate(0);
    // shoot comes first in the && so the portrait shot is still taken when the landscape one
    // failed.
    ok = shoot(&window, out + QStringLiteral("/bookmarks-portrait.png"), true) && ok;
    return ok ? 0 : 1;
}
