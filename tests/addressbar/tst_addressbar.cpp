/*
 * Tests the address bar. The cases cover which words its completer keeps, how lone surrogates are
 * stored, what a reset forgets, when a tap selects all the text, when Down asks for the completion
 * popup, how about:blank is shown and that hiding closes the popup. Most cases build an AddressBar
 * from a starting word list and read the completer's string list back. The tap test swaps in a
 * clock it sets by hand, so tap timing is exact.
 */
#include "addressbar/addressbar.h"
#include "lumoratest.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QSignalSpy>
#include <QStringListModel>

class TestAddressBar : public QObject {
    Q_OBJECT
private slots:
    void addWord_data();
    void addWord();
    void addWordSeesWordsAddedEarlier();
    void loneSurrogatesAreReplaced();
    void resetDropsWordsAndTheirPrefixes();
    void taps_data();
    void taps();
    void downKeyAsksForPopupOnlyWithCandidates();
    void aboutBlankShowsEmpty();
    void hidingClosesPopup();
};

// Reads the completer's words back; this holds only while the completer's model is a
// QStringListModel.
static QStringList modelWords(AddressBar& bar)
{
    return qobject_cast<QStringListModel*>(bar.completer()->model())->stringList();
}

// Each row starts the bar with words, adds word and says whether it gets appended. Together the
// rows show that the check ignores letter case and refuses a word equal to, or a prefix of, any
// stored word, not only the last one. A word that extends a stored word, or shares only its start,
// is kept.
void TestAddressBar::addWord_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("added");

    const QStringList one { QStringLiteral("http://www.example.com/news/today") };
    QTest::newRow("empty completer") << QStringList() << "http://a.org" << true;
    QTest::newRow("prefix") << one << "http://www.example.com" << false;
    QTest::newRow("prefix, other case") << one << "HTTP://WWW.Example.COM/News" << false;
    QTest::newRow("same word, other case") << one << "http://www.EXAMPLE.com/news/today" << false;
    QTest::newRow("extension") << one << "http://www.example.com/news/today/sport" << true;
    QTest::newRow("unrelated") << one << "http://www.example.org" << true;
    QTest::newRow("shares a start only") << one << "http://www.example.com/old" << true;
    QTest::newRow("prefix of a later word")
        << QStringList { "b.org", "a.org/x/y", "c.org" } << "A.ORG/X" << false;
}

void TestAddressBar::addWord()
{
    QFETCH(QStringList, words);
    QFETCH(QString, word);
    QFETCH(bool, added);

    AddressBar bar(words);
    bar.addWordToCompleter(word);
    // An added word is expected at the end, after the starting words in their order.
    const QStringList expected = added ? words + QStringList { word } : words;
    QCOMPARE(modelWords(bar), expected);
}

// Trace: Start is kept. LUMORA.example/st folds to a prefix of it and is dropped. start/more
// extends it and is kept. START/MO folds to a prefix of start/more and is dropped, leaving two
// words.
void TestAddressBar::addWordSeesWordsAddedEarlier()
{
    AddressBar bar({});
    bar.addWordToCompleter(QStringLiteral("lumora.example/Start"));
    bar.addWordToCompleter(QStringLiteral("LUMORA.example/st"));
    bar.addWordToCompleter(QStringLiteral("lumora.example/start/more"));
    bar.addWordToCompleter(QStringLiteral("lumora.example/START/MO"));
    QCOMPARE(modelWords(bar),
             (QStringList { "lumora.example/Start", "lumora.example/start/more" }));
}

// Case folding takes a lone high surrogate and the next character as one, so "A" after it was
// not folded and a prefix in other letter case slipped past the check.
void TestAddressBar::loneSurrogatesAreReplaced()
{
    // The starting word goes through the same replacement, as the expected list shows. After
    // replacement the second word is new and is kept; the third then folds to a prefix of it and
    // is dropped.
    AddressBar bar({ QStringLiteral("x\xdc00.org/") });
    bar.addWordToCompleter(QStringLiteral("\xd801"
                                          "A.org/x"));
    bar.addWordToCompleter(QStringLiteral("\xd801"
                                          "a.org"));
    QCOMPARE(modelWords(bar),
             (QStringList { QStringLiteral("x\xfffd.org/"),
                            QStringLiteral("\xfffd"
                                           "A.org/x") }));
}

// The reset must also forget the removed word for the prefix check. Otherwise example.com, a
// prefix of the dropped word, would be refused.
void TestAddressBar::resetDropsWordsAndTheirPrefixes()
{
    AddressBar bar({ QStringLiteral("example.com/page") });
    bar.resetCompleter();
    QVERIFY(modelWords(bar).isEmpty());
    bar.addWordToCompleter(QStringLiteral("example.com"));
    QCOMPARE(modelWords(bar), QStringList { "example.com" });
}

// Taps 300 ms or less after the last tap passed on select everything, and taps 600 ms apart do
// not. The first row shows that a tap 200 ms after construction selects everything as well.
void TestAddressBar::taps_data()
{
    // Milliseconds since construction of each tap and whether it selects everything.
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QList<bool>>("selectsAll");

    QTest::newRow("right after construction") << QList<int> { 200 } << QList<bool> { true };
    QTest::newRow("two taps 300 ms apart")
        << QList<int> { 1000, 1300 } << QList<bool> { false, true };
    QTest::newRow("three taps 150 ms apart")
        << QList<int> { 1000, 1150, 1300 } << QList<bool> { false, true, true };
    // A select-all tap is not passed on, so the next one is timed from the first.
    QTest::newRow("three taps 300 ms apart")
        << QList<int> { 1000, 1300, 1600 } << QList<bool> { false, true, false };
    QTest::newRow("two taps 600 ms apart")
        << QList<int> { 1000, 1600 } << QList<bool> { false, false };
}

void TestAddressBar::taps()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<bool>, selectsAll);

    // Captured by reference, so setting now before each tap sets the time the bar reads.
    qint64 now = 0;
    AddressBar bar({});
    bar.setClock([&now] { return now; });
    bar.resize(600, 50);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The qualified call uses QLineEdit's own setText, so no AddressBar override changes the text
    // first.
    bar.QLineEdit::setText(QStringLiteral("http://example.com/"));

    for (int i = 0; i < times.size(); ++i) {
        // Every tap starts from the same state: nothing selected and the caret at 3.
        bar.deselect();
        bar.setCursorPosition(3);
        now = times.at(i);
        // The press places the caret; only the release decides about selecting everything.
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(590, 25));
        const int caretAfterPress = bar.cursorPosition();
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(590, 25));
        // Selecting all means the selection is the whole text; the caret then goes to the end.
        QCOMPARE(bar.hasSelectedText() && bar.selectedText() == bar.text(), selectsAll.at(i));
        if (selectsAll.at(i))
            QCOMPARE(bar.cursorPosition(), bar.text().size());
        else
            QCOMPARE(bar.cursorPosition(), caretAfterPress);
    }
}

// zzz matches no stored word, so Down must not emit completerPopup. EXA matches both words
// regardless of case, so it emits once.
void TestAddressBar::downKeyAsksForPopupOnlyWithCandidates()
{
    AddressBar bar({ QStringLiteral("example.com/one"), QStringLiteral("example.com/two") });
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setFocus();
    QSignalSpy spy(&bar, &AddressBar::completerPopup);

    QTest::keyClicks(&bar, QStringLiteral("zzz"));
    QTest::keyClick(&bar, Qt::Key_Down);
    QCOMPARE(spy.count(), 0);

    // Empties the line so the next prefix is typed from the start.
    bar.clear();
    QTest::keyClicks(&bar, QStringLiteral("EXA"));
    QCOMPARE(bar.completer()->completionCount(), 2);
    QTest::keyClick(&bar, Qt::Key_Down);
    QCOMPARE(spy.count(), 1);
}

// about:blank reads as an empty line, whether it is set directly or highlighted in the completer.
void TestAddressBar::aboutBlankShowsEmpty()
{
    AddressBar bar({ QStringLiteral("about:blank") });
    bar.setText(QStringLiteral("about:blank"));
    QCOMPARE(bar.text(), QString());
    bar.setText(QStringLiteral("http://example.com/"));
    QCOMPARE(bar.text(), QStringLiteral("http://example.com/"));
    emit bar.completer()->highlighted(QStringLiteral("about:blank"));
    QCOMPARE(bar.text(), QString());
}

void TestAddressBar::hidingClosesPopup()
{
    AddressBar bar({ QStringLiteral("example.com/one"), QStringLiteral("example.com/two") });
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.completer()->setCompletionPrefix(QStringLiteral("ex"));
    bar.completer()->complete();
    // QTRY_VERIFY retries until the popup shows, while the check after hide() must already hold.
    QTRY_VERIFY(bar.popup()->isVisible());
    bar.hide();
    QVERIFY(!bar.popup()->isVisible());
}

// The test class is declared here with Q_OBJECT, so this file's moc output is included after the
// main.
LUMORA_TEST_MAIN(TestAddressBar)
#include "tst_addressbar.moc"
