// Bookmark model edits: the input is a stream of additions, removals, renames, moves, home page
// changes and uses on a new database, whatever the dialogs would allow.
#include "bookmarktree.h"
#include "fuzzsupport.h"

#include <QPixmap>

#include <memory>

namespace {

// The empty name and the empty location stand for input a dialog would pass through unchecked; the
// checks require that no empty row is kept.
const QStringList names = { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("F"),
                            QStringLiteral("Help page"), QString() };
const QStringList locations = { QStringLiteral("http://a/"), QStringLiteral("http://b/"),
                                QStringLiteral("help"), QString() };

// Chooses among every row of both levels plus the invalid index, so an edit can also be aimed at
// no row.
QModelIndex anyRow(const TreeModel& model, Fuzz::Input& input)
{
    QModelIndexList rows { QModelIndex() };
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex top = model.index(row, 0);
        rows << top;
        for (int child = 0; child < model.rowCount(top); ++child)
            rows << model.index(child, 0, top);
    }
    // value() gives an invalid index for a position outside the list.
    return rows.value(input.pick(rows.size()));
}

// Replaces the caller's model with one built from the file and requires the same sorted rows; the
// edits so far go into the message.
void compareWithFile(std::unique_ptr<TreeModel>& model, const QString& edits)
{
    const QStringList shown = BookmarkTree::rows(*model);
    model = std::make_unique<TreeModel>();
    BookmarkTree::checkShape(*model);
    const QStringList stored = BookmarkTree::rows(*model);
    FUZZ_CHECK(stored == shown,
               QStringLiteral("edits:\n") + edits + QStringLiteral("\nshown:\n")
                   + shown.join(QLatin1Char('\n')) + QStringLiteral("\nafter a restart:\n")
                   + stored.join(QLatin1Char('\n')));
}

} // namespace

QVector<QByteArray> Fuzz::seeds()
{
    // Add a folder F, a bookmark into it, a top-level bookmark; rename; delete the folder.
    return { QByteArray("\x02\x02", 2), QByteArray("\x02\x02\x01\x01\x00\x00\x00\x00\x01\x01", 10),
             QByteArray("\x02\x02\x01\x01\x00\x00\x00\x00\x01\x01\x03\x01", 12),
             QByteArray("\x05\x00\x00\x00\x00\x00\x04\x01\x01\x01\x04", 11) };
}

// At most 64 steps, each choosing one of nine operations from the input; every step is logged in
// edits, noted, and followed by a shape check.
void Fuzz::run(const QByteArray& data)
{
    Input input(data);
    auto model = std::make_unique<TreeModel>();
    QStringList edits;
    for (int step = 0; step < 64 && !input.atEnd(); ++step) {
        const int op = input.pick(9);
        switch (op) {
        case 0:
        case 1: {
            // Operation 0 adds at the top level; operation 1 adds under any row, which may be a
            // bookmark, a child or none.
            const QModelIndex parent = op == 0 ? QModelIndex() : anyRow(*model, input);
            const QString name = input.oneOf(names);
            const QString location = input.oneOf(locations);
            // One pick in four marks the new bookmark as the home page with priority -1.
            const int priority = input.pick(4) == 0 ? -1 : 0;
            edits << QStringLiteral("add %1=%2 under %3 priority %4")
                         .arg(name, location, parent.data().toString())
                         .arg(priority);
            // The first field is 1 for a row added under a parent and 0 for the top level.
            model->addItem({ parent.isValid() ? 1 : 0, name, location, priority, false }, QPixmap(),
                           parent);
            break;
        }
        case 2: {
            const QString name = input.oneOf(names);
            edits << QStringLiteral("add folder ") + name;
            model->addItem({ 0, name, QString(), 0, true }, QPixmap());
            break;
        }
        case 3: {
            const QModelIndex row = anyRow(*model, input);
            edits << QStringLiteral("remove ") + row.data().toString();
            model->removeItem(row);
            break;
        }
        case 4: {
            const QModelIndex row = anyRow(*model, input);
            const QString name = input.oneOf(names);
            const QString location = input.oneOf(locations);
            // The destination is one of the names or "root".
            QStringList places = names;
            places << QStringLiteral("root");
            const QString saveTo = input.oneOf(places);
            edits << QStringLiteral("edit %1 to %2=%3 in %4")
                         .arg(row.data().toString(), name, location, saveTo);
            model->updateItem(row, { name, location }, saveTo);
            break;
        }
        case 5: {
            const QString name = input.oneOf(names);
            const QString location = input.oneOf(locations);
            edits << QStringLiteral("home page %1=%2").arg(name, location);
            model->setHomePage(name, location);
            break;
        }
        case 6: {
            const QModelIndex row = anyRow(*model, input);
            edits << QStringLiteral("open ") + row.data().toString();
            // Opening a bookmark raises its priority, which can change the model's order in memory
            // but not the sorted rows.
            model->increasePriority(row);
            break;
        }
        case 7:
            edits << QStringLiteral("restart");
            compareWithFile(model, edits.join(QLatin1Char('\n')));
            break;
        case 8:
            // Rare: clearing everything leaves little to find.
            if (input.pick(8) == 0) {
                edits << QStringLiteral("clear");
                model->clearAll();
            } else {
                edits << QStringLiteral("nothing");
            }
            break;
        }
        // Noted before the shape check, so a failing check comes with the edit that caused it.
        note(edits.last());
        BookmarkTree::checkShape(*model);
    }
    // A last comparison after the loop, so a run with no restart step still checks the file.
    compareWithFile(model, edits.join(QLatin1Char('\n')));
}
