#include "lumoratest.h"

#include "history/history.h"
#include "history/historytreemodel.h"
#include "historyrecords.h"

using namespace HistoryRecords;

class TestHistoryTreeModel : public QObject {
    Q_OBJECT

private slots:
    void daysNewestFirst();
    void indexOutOfRange_data();
    void indexOutOfRange();
    void clearedWithHistory();

private:
    // Three days; within the middle day "b" was visited last; "a" visited two days ago and today.
    void writeThreeDays();
};

static QString dayText(int ago)
{
    return daysAgo(ago).toString(Qt::TextDate);
}

void TestHistoryTreeModel::writeThreeDays()
{
    writeHistoryFile(record(QStringLiteral("http://a.example/"), daysAgo(2), 9000)
                     + record(QStringLiteral("http://c.example/"), daysAgo(1), 1000)
                     + record(QStringLiteral("http://b.example/"), daysAgo(1), 5000)
                     + record(QStringLiteral("http://d.example/"), daysAgo(1), 3000));
}

void TestHistoryTreeModel::daysNewestFirst()
{
    writeThreeDays();
    QObject owner;
    History* history = new History(&owner);
    history->load();
    history->addHistoryEntry(QStringLiteral("http://a.example/"));

    HistoryTreeModel model(history);

    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("URL"));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("URL"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    const QList<QPair<QString, QStringList>> expected = {
        { dayText(0), { QStringLiteral("http://a.example/") } },
        { dayText(1),
          { QStringLiteral("http://b.example/"), QStringLiteral("http://d.example/"),
            QStringLiteral("http://c.example/") } },
        { dayText(2), { QStringLiteral("http://a.example/") } },
    };
    QCOMPARE(model.rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        const QModelIndex day = model.index(row, 0);
        QCOMPARE(day.data().toString(), expected[row].first);
        QVERIFY(!model.parent(day).isValid());
        QCOMPARE(model.flags(day), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QStringList urls;
        for (int child = 0; child < model.rowCount(day); ++child) {
            const QModelIndex address = model.index(child, 0, day);
            QCOMPARE(model.parent(address), day);
            QCOMPARE(model.rowCount(address), 0);
            urls.append(address.data().toString());
        }
        QCOMPARE(urls, expected[row].second);
    }
    QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
    QCOMPARE(model.flags(QModelIndex()), Qt::ItemIsEnabled);
}

void TestHistoryTreeModel::indexOutOfRange_data()
{
    QTest::addColumn<int>("dayRow");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("valid");

    // dayRow -1 asks under the root; otherwise under that day.
    QTest::newRow("last day") << -1 << 2 << true;
    QTest::newRow("row equal to the day count") << -1 << 3 << false;
    QTest::newRow("negative row") << -1 << -1 << false;
    QTest::newRow("last address of a day") << 1 << 2 << true;
    QTest::newRow("row equal to the address count") << 1 << 3 << false;
}

void TestHistoryTreeModel::indexOutOfRange()
{
    QFETCH(int, dayRow);
    QFETCH(int, row);
    QFETCH(bool, valid);

    writeThreeDays();
    QObject owner;
    History* history = new History(&owner);
    history->load();
    history->addHistoryEntry(QStringLiteral("http://today.example/"));
    HistoryTreeModel model(history);

    const QModelIndex parent = dayRow < 0 ? QModelIndex() : model.index(dayRow, 0);
    QCOMPARE(model.index(row, 0, parent).isValid(), valid);
}

void TestHistoryTreeModel::clearedWithHistory()
{
    writeThreeDays();
    QObject owner;
    History* history = new History(&owner);
    history->load();
    HistoryTreeModel model(history);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    history->clear();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);

    // A snapshot: visits after the model was built do not appear in it.
    history->addHistoryEntry(QStringLiteral("http://later.example/"));
    QCOMPARE(model.rowCount(), 0);
}

LUMORA_TEST_MAIN(TestHistoryTreeModel)
#include "tst_historytreemodel.moc"
