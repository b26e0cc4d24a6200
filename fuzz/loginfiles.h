#ifndef LOGINFILES_H
#define LOGINFILES_H

#include "fuzzsupport.h"

#include "passwords/loginstore.h"
#include "passwords/logintablemodel.h"

#include <QFile>
#include <QSettings>

#include <functional>

// What the saved-logins and exceptions targets share: the rows a table shows of a login file,
// and the promises kept whatever the file holds.
namespace LoginFiles {

inline QStringList rows(const LoginTableModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList values;
        for (int column = 0; column < model.columnCount(); ++column)
            values << model.index(row, column).data().toString();
        rows << values.join(QLatin1Char('\t'));
    }
    return rows;
}

// Runs the start-up upkeep and a deletion of the first row over data as fileName. makeModel
// builds the table over the file as it is now.
inline void check(const QString& fileName, const QByteArray& data,
                  const std::function<void()>& upkeep,
                  const std::function<std::unique_ptr<LoginTableModel>()>& makeModel)
{
    Fuzz::writeFile(fileName, data);
    // What QSettings cannot read whole, nothing may write: the lines it dropped would be lost.
    // Read from a name of its own: QSettings reuses its reading of a file it has seen before.
    static int copies = 0;
    const QString copy = QStringLiteral("check-%1.ini").arg(++copies);
    Fuzz::writeFile(copy, data);
    bool damaged = false;
    {
        QSettings settings(copy, QSettings::IniFormat);
        damaged = settings.status() != QSettings::NoError;
    }
    QFile::remove(copy);
    damaged = damaged || !LoginStore::open(fileName);
    const bool writable = LoginStore::openForWriting(fileName) != nullptr;
    FUZZ_CHECK(!(damaged && writable), QStringLiteral("a damaged store is open for changes"));

    const std::unique_ptr<LoginTableModel> first = makeModel();
    const QStringList before = rows(*first);
    Fuzz::note(QStringLiteral("shown:\n") + before.join(QLatin1Char('\n')));
    upkeep();
    const QStringList kept = rows(*makeModel());
    FUZZ_CHECK(kept == before,
               QStringLiteral("the upkeep changed what is shown:\n")
                   + kept.join(QLatin1Char('\n')));

    if (!before.isEmpty()) {
        // A row goes with its site from the file, or stays with it.
        const QByteArray unchanged = Fuzz::readFile(fileName);
        first->removeEntry(first->index(0, 0));
        QStringList expected = before;
        if (writable)
            expected.removeFirst();
        const QStringList after = rows(*makeModel());
        FUZZ_CHECK(after == expected && rows(*first) == expected,
                   after.join(QLatin1Char('\n')) + QStringLiteral("\nexpected:\n")
                       + expected.join(QLatin1Char('\n')));
        FUZZ_CHECK(writable || Fuzz::readFile(fileName) == unchanged,
                   QStringLiteral("a store closed to changes was changed"));
    }
    if (damaged)
        FUZZ_CHECK(Fuzz::readFile(fileName) == data,
                   QStringLiteral("a damaged store was rewritten"));
}

} // namespace LoginFiles

#endif
