/*
 * Checks PrefixIndex::hasWordStartingWith against a plain scan of the inserted words. It uses a
 * table of chosen words and probes, a seeded run of random words checked after every insert, and
 * clear. Each table row checks its expected answer against the scan as well as against the index.
 */
#include "lumoratest.h"

#include "addressbar/prefixindex.h"

#include <QRandomGenerator>

class TestPrefixIndex : public QObject {
    Q_OBJECT
private slots:
    void answersLikeAScan_data();
    void answersLikeAScan();
    void randomWordsAgreeWithAScan();
    void clearForgetsEverything();
};

// Reference answer: true when any word starts with text, compared case-sensitively as
// QString::startsWith does by default. An empty text matches as soon as there is any word, even
// the empty word.
static bool scan(const QStringList& words, const QString& text)
{
    for (const QString& word : words) {
        if (word.startsWith(text))
            return true;
    }
    return false;
}

void TestPrefixIndex::answersLikeAScan_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    const QStringList urls { "http://a.org/x/y", "http://a.org/z", "http://b.org" };
    QTest::newRow("whole word") << urls << "http://b.org" << true;
    QTest::newRow("inside an edge") << urls << "http://a.o" << true;
    QTest::newRow("at a split") << urls << "http://a.org/" << true;
    QTest::newRow("past a split") << urls << "http://a.org/x/" << true;
    QTest::newRow("leaves the edge") << urls << "http://a.org/q" << false;
    QTest::newRow("longer than a word") << urls << "http://b.org/more" << false;
    QTest::newRow("no first character") << urls << "ftp://" << false;
    QTest::newRow("empty text, words") << urls << "" << true;
    QTest::newRow("empty text, no words") << QStringList() << "" << false;
    QTest::newRow("only the empty word") << QStringList { "" } << "" << true;
    // Inserting abc after abcdef must not lose the longer word, so abcd still matches.
    QTest::newRow("word inserted after its extension")
        << QStringList { "abcdef", "abc" } << "abcd" << true;
    QTest::newRow("split twice") << QStringList { "abcdef", "abcxyz", "abq" } << "abcx" << true;
    // abz matches nothing: after ab the stored words continue only with c or q.
    QTest::newRow("split twice, miss")
        << QStringList { "abcdef", "abcxyz", "abq" } << "abz" << false;
}

void TestPrefixIndex::answersLikeAScan()
{
    QFETCH(QStringList, words);
    QFETCH(QString, text);
    QFETCH(bool, found);
    PrefixIndex index;
    for (const QString& word : words)
        index.insert(word);
    QCOMPARE(index.hasWordStartingWith(text), found);
    QCOMPARE(scan(words, text), found);
}

void TestPrefixIndex::randomWordsAgreeWithAScan()
{
    // Words over a three-letter alphabet share many prefixes, so edges are split in every way.
    QRandomGenerator random(7);
    auto randomWord = [&](int maxLength) {
        QString word;
        // bounded(maxLength + 1) yields 0 to maxLength, so empty words and empty probes occur.
        // Probes of up to 9 letters can be longer than any word.
        const int length = random.bounded(maxLength + 1);
        for (int i = 0; i < length; ++i)
            word += QChar('a' + random.bounded(3));
        return word;
    };
    PrefixIndex index;
    QStringList words;
    for (int i = 0; i < 400; ++i) {
        const QString word = randomWord(8);
        index.insert(word);
        words.append(word);
        // Probing after each insert checks every intermediate state of the index, not just the
        // final one.
        for (int probe = 0; probe < 5; ++probe) {
            const QString text = randomWord(9);
            QVERIFY2(index.hasWordStartingWith(text) == scan(words, text), qPrintable(text));
        }
    }
}

void TestPrefixIndex::clearForgetsEverything()
{
    PrefixIndex index;
    index.insert(QStringLiteral("http://a.org"));
    index.clear();
    QVERIFY(!index.hasWordStartingWith(QStringLiteral("h")));
    // After clear even the empty text misses, though any stored word would match it. A later
    // insert must still work.
    QVERIFY(!index.hasWordStartingWith(QString()));
    index.insert(QStringLiteral("b"));
    QVERIFY(index.hasWordStartingWith(QStringLiteral("b")));
}

LUMORA_TEST_MAIN(TestPrefixIndex)
#include "tst_prefixindex.moc"
