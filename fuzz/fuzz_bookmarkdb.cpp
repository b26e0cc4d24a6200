// The bookmark database ".bookmarkdb" as raw bytes: whatever SQLite file (or none) it is.
#include "bookmarktree.h"
#include "fuzzsupport.h"

#include "bookmarks/bookmarkstore.h"

#include <QPixmap>

#include <memory>

// Two seeds: the file as a model that made no changes leaves it, and a file holding a bookmark, a
// folder with a child and a home page.
QVector<QByteArray> Fuzz::seeds()
{
    const QString file = BookmarkStore::defaultFileName();
    QVector<QByteArray> seeds;
    {
        // The model only lives for this block, so anything it writes reaches the file before the
        // file is read.
        TreeModel model;
    }
    seeds << readFile(file);
    {
        TreeModel model;
        model.addItem(
            { 0, QStringLiteral("Local"), QStringLiteral("http://127.0.0.1:8801/"), 0, false },
            QPixmap());
        const QModelIndex folder
            = model.addItem({ 0, QStringLiteral("News"), QString(), 0, true }, QPixmap());
        model.addItem(
            { 1, QStringLiteral("Paper"), QStringLiteral("https://paper.example/"), 0, false },
            QPixmap(), folder);
        // The home page is set last, after the rows it must come before at the top.
        model.setHomePage(QStringLiteral("Home"), QStringLiteral("http://home.example/"));
    }
    seeds << readFile(file);
    return seeds;
}

// The input bytes become the bookmark file; a model then reads them and must come out in a valid
// shape.
void Fuzz::run(const QByteArray& data)
{
    const QString file = BookmarkStore::defaultFileName();
    writeFile(file, data);

    auto model = std::make_unique<TreeModel>();
    BookmarkTree::checkShape(*model);
    const QStringList before = BookmarkTree::rows(*model);
    // A file the model will not write to must show no rows and stay byte for byte as it was, even
    // after edits are tried.
    if (!model->isWritable()) {
        // Refused: nothing shown, nothing written, the file left as it was.
        FUZZ_CHECK(before.isEmpty(), before.join(QLatin1Char('\n')));
        model->addItem({ 0, QStringLiteral("A"), QStringLiteral("http://a/"), 0, false },
                       QPixmap());
        model->setHomePage(QStringLiteral("Home"), QStringLiteral("http://home/"));
        model->clearAll();
        BookmarkTree::checkShape(*model);
        FUZZ_CHECK(BookmarkTree::rows(*model).isEmpty(), QStringLiteral("a refused file grew"));
        // The model is destroyed before the file is read, so anything written as it ends is also
        // caught.
        model.reset();
        FUZZ_CHECK(readFile(file) == data, QStringLiteral("a refused file was changed"));
        // No other file may appear in the working area.
        FUZZ_CHECK(allFiles() == QStringList { QStringLiteral("work/.bookmarkdb") },
                   allFiles().join(QLatin1Char(' ')));
        return;
    }

    // Every row read is there at the next start, with the one added.
    const bool added = model
                           ->addItem({ 0, QStringLiteral("Added"),
                                       QStringLiteral("http://added.example/"), 0, false },
                                     QPixmap())
                           .isValid();
    // Expected rows are taken after the add, which may be refused; the flag goes into the message
    // for that case.
    BookmarkTree::checkShape(*model);
    const QStringList expected = BookmarkTree::rows(*model);
    // The old model is destroyed before the new one opens the file, so the new one reads only what
    // was stored.
    model.reset();
    model = std::make_unique<TreeModel>();
    BookmarkTree::checkShape(*model);
    const QStringList after = BookmarkTree::rows(*model);
    FUZZ_CHECK(after == expected,
               after.join(QLatin1Char('\n')) + QStringLiteral("\nexpected:\n")
                   + expected.join(QLatin1Char('\n')) + QStringLiteral("\nadded: ")
                   + QString::number(added));
}
