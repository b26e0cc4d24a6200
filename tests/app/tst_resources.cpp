/*
 * Qt Test checks on the resource files compiled into the program: the help page source, the error
 * and empty pages, and the button images. initTestCase registers the lumora resource so the ":/"
 * paths resolve, and readResource reads each file whole. The tests check the help page's section
 * headings and image placeholders, that the pages are pure ASCII, the error page's four fields,
 * the empty page's markup, and that images swapped in one slot share a size.
 */
#include "lumoratest.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

// The compiled-in pages and images: what the help writer, the error page and the buttons rely on.
class TestResources : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(lumora); }

    void helpSourceHasSectionsAndPlaceholders();
    void pagesAreAscii_data();
    void pagesAreAscii();
    void errorPageFillsItsFourFields();
    void emptyPageIsBlankWhite();
    void imagesThatSwapInOneSlotShareASize_data();
    void imagesThatSwapInOneSlotShareASize();
};

// Returns an empty array when the file can't be opened, which the callers' emptiness checks or
// later matches turn into a failure.
static QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TestResources::helpSourceHasSectionsAndPlaceholders()
{
    // Latin-1 maps each byte to one character, matching how the pages are read.
    const QString html = QString::fromLatin1(readResource(":/data/htmls/ReadMe.html"));
    QVERIFY(!html.isEmpty());

    const QStringList sections { "Address bar",
                                 "Menu bar",
                                 "Zooming",
                                 "Bookmarks",
                                 "Multiple Windows",
                                 "Quickmenu",
                                 "Settings",
                                 "Browser modes",
                                 "Copy/Paste text",
                                 "Getting Help",
                                 "Closing the browser",
                                 "Internet Connection" };
    // Collects the text of every h2 in document order; the comparison needs the same names, in the
    // same order, with none extra.
    const QRegularExpression heading(QStringLiteral("<h2>([^<]*)</h2>"));
    QStringList found;
    for (auto it = heading.globalMatch(html); it.hasNext();)
        found << it.next().captured(1);
    QCOMPARE(found, sections);

    // The start-up code replaces exactly these words; a misspelt one would show a broken image.
    const char* placeholders[]
        = { "MENU",    "RELOAD",      "STOP",      "SETTINGS", "BACK",
            "FORWARD", "RSS",         "BOOKMARKS", "ROTATE",   "APPICON",
            "VELKO",   "ADDBOOKMARK", "CLOSE",     "HELP",     "MULTIWINDOW" };
    for (const char* word : placeholders) {
        // Each listed word must appear as a whole data URI image source.
        const QString src
            = QStringLiteral("src=\"data:image/png;base64,%1_IMAGE_BINARY_DATA_HERE\"")
                  .arg(QLatin1String(word));
        QVERIFY2(html.contains(src), word);
    }
    // The reverse check: every word written in placeholder form must be in the list above.
    const QRegularExpression anyPlaceholder(
        QStringLiteral("base64,([A-Z]+)_IMAGE_BINARY_DATA_HERE"));
    for (auto it = anyPlaceholder.globalMatch(html); it.hasNext();) {
        const QString word = it.next().captured(1);
        QVERIFY2(std::find_if(std::begin(placeholders), std::end(placeholders),
                              [&](const char* w) { return word == QLatin1String(w); })
                     != std::end(placeholders),
                 qPrintable(word + " is not replaced at start-up"));
    }

    QVERIFY(html.contains(QStringLiteral("<b>help</b> in the address bar")));
}

void TestResources::pagesAreAscii_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("help") << ":/data/htmls/ReadMe.html";
    QTest::newRow("error") << ":/data/htmls/notfound.html";
    QTest::newRow("empty") << ":/data/htmls/empty.html";
}

// The pages are read as Latin-1 and the help page is written back out through a text stream
// in the locale's encoding: plain ASCII (entities included) reads the same either way.
void TestResources::pagesAreAscii()
{
    QFETCH(QString, path);
    const QByteArray bytes = readResource(path);
    QVERIFY(!bytes.isEmpty());
    // Every byte must be below 0x80, and the failure message names its offset.
    for (int i = 0; i < bytes.size(); ++i)
        QVERIFY2(uchar(bytes.at(i)) < 0x80, qPrintable(QString("byte %1").arg(i)));
    QVERIFY2(!bytes.contains("&nbsp;"), "an entity that toHtml() turns into a non-ASCII character");
}

void TestResources::errorPageFillsItsFourFields()
{
    const QString page = QString::fromLatin1(readResource(":/data/htmls/notfound.html"));
    // Exactly four %digit markers; QString::arg with four strings fills %1 to %4 in order.
    QCOMPARE(page.count(QRegularExpression(QStringLiteral("%\\d"))), 4);

    // The hint is passed with markup, so it must go into the page as given.
    const QString filled = page.arg(QStringLiteral("TITLE-X"), QStringLiteral("HEADING-Y"),
                                    QStringLiteral("ADDRESS-Z"), QStringLiteral("<p>HINT-W</p>"));
    QVERIFY(filled.contains(QStringLiteral("<title>TITLE-X</title>")));
    QVERIFY(filled.contains(QRegularExpression(QStringLiteral("<h1>HEADING-Y</h1>"))));
    QVERIFY(filled.contains(QStringLiteral(">ADDRESS-Z<")));
    QVERIFY(filled.contains(QStringLiteral("<p>HINT-W</p>")));
    // No marker is left once all four are filled.
    QVERIFY(!filled.contains(QRegularExpression(QStringLiteral("%\\d"))));
}

void TestResources::emptyPageIsBlankWhite()
{
    const QString page = QString::fromLatin1(readResource(":/data/htmls/empty.html"));
    QVERIFY(page.startsWith(
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"")));
    QVERIFY(page.contains(QStringLiteral("<title></title>")));
    // The body has a white bgcolor and holds nothing but whitespace, in either letter case.
    QVERIFY(
        page.contains(QRegularExpression(QStringLiteral("<body bgcolor=\"#FFFFFF\">\\s*</body>"),
                                         QRegularExpression::CaseInsensitiveOption)));
}

void TestResources::imagesThatSwapInOneSlotShareASize_data()
{
    QTest::addColumn<QStringList>("names");
    // The address bar's right button cycles through these in one layout cell.
    QTest::newRow("go/stop/reload")
        << QStringList { "reload.png",     "alternate_stop.png", "icon_go_73.png", "progress_1.png",
                         "progress_2.png", "progress_3.png",     "progress_4.png" };
    // Back and forward switch to their grey versions in place.
    QTest::newRow("back") << QStringList { "back.png", "back_dimmed.png" };
    // back.png sits in the forward row too, so the back and forward images must also match each
    // other.
    QTest::newRow("forward") << QStringList { "forward.png", "forward_dimmed.png", "back.png" };
    // The menu entry for the two modes swaps its icon.
    QTest::newRow("modes") << QStringList { "icon_settings_textmode.png",
                                            "icon_settings_hand.png" };
}

void TestResources::imagesThatSwapInOneSlotShareASize()
{
    QFETCH(QStringList, names);
    QSize first;
    // The first image sets the reference size, and every image must match it and have an alpha
    // channel.
    for (const QString& name : names) {
        const QImage image(QStringLiteral(":/buttons/data/png/") + name, "PNG");
        QVERIFY2(!image.isNull(), qPrintable(name));
        QVERIFY2(image.hasAlphaChannel(), qPrintable(name));
        if (first.isEmpty())
            first = image.size();
        QVERIFY2(image.size() == first, qPrintable(name));
    }
}

LUMORA_TEST_MAIN(TestResources)
#include "tst_resources.moc"
