#include "lumoratest.h"
#include "rss/feedparser.h"

#include <QTextCodec>

// Feed documents as servers send them: RSS 0.91 to 2.0, RSS 1.0 and Atom, in several encodings,
// and documents that are broken or hostile.
class TestFeedParser : public QObject {
    Q_OBJECT

    using Articles = QList<QPair<QString, QString>>;

    static Articles articlesOf(const FeedParser::Result& result)
    {
        Articles articles;
        for (const FeedParser::Article& article : result.articles)
            articles << qMakePair(article.title, article.link.toString());
        return articles;
    }

    // Wraps the items in an RSS 2.0 channel whose title defaults to News.
    static QByteArray rss(const QByteArray& items,
                          const QByteArray& channel = "<title>News</title>")
    {
        return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>" + channel + items
            + "</channel></rss>";
    }

    static QByteArray item(int n)
    {
        return "<item><title>Item " + QByteArray::number(n) + "</title><link>http://news.test/"
            + QByteArray::number(n) + "</link><description>Text of item " + QByteArray::number(n)
            + "</description></item>";
    }

private slots:
    void readsTitlesAndLinks_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Articles>("articles");

        // Whitespace in title and link is collapsed and trimmed: "  Second\n line " gives "Second
        // line".
        QTest::newRow("rss 2.0") << rss(
            "<item><title>First</title><link>http://news.test/1</link></item>"
            "<item><title>  Second\n line </title><link>\n http://news.test/2 \n</link>"
            "</item>") << "News"
                                 << Articles { { "First", "http://news.test/1" },
                                               { "Second line", "http://news.test/2" } };
        // Titles of image and textInput, in either case spelling, give no articles. The channel
        // title is still News though the image title comes first.
        QTest::newRow("image and text input blocks are no articles")
            << rss("<image><title>Logo</title><link>http://news.test/logo</link></image>"
                   "<item><title>Story</title><link>http://news.test/s</link></item>"
                   "<textInput><title>Search</title><link>http://news.test/q</link></textInput>"
                   "<textinput><title>Find</title><link>http://news.test/f</link></textinput>",
                   "<image><title>Channel logo</title></image><title>News</title>")
            << "News" << Articles { { "Story", "http://news.test/s" } };
        // Titles in another namespace, or nested inside an extension element, are not taken for
        // the item's own.
        QTest::newRow("extension elements are not the item's own")
            << rss("<item "
                   "xmlns:media='http://search.yahoo.com/mrss/'><media:title>Media</media:title>"
                   "<title>Own</title><media:group><title>Nested</title></media:group>"
                   "<link>http://news.test/own</link></item>")
            << "News" << Articles { { "Own", "http://news.test/own" } };
        // CDATA keeps its tags as text, and /a?x=1&amp;y=2 resolves against the feed URL. An item
        // without a title takes its link as title, and an empty item gives no article.
        QTest::newRow("cdata, relative link, item without title or without anything")
            << rss("<item><title><![CDATA[A <b>bold</b> move]]></title><link>/a?x=1&amp;y=2</link>"
                   "</item><item><link>http://news.test/untitled</link></item><item></item>")
            << "News"
            << Articles { { "A <b>bold</b> move", "http://feed.test/a?x=1&y=2" },
                          { "http://news.test/untitled", "http://news.test/untitled" } };
        // In RSS 1.0 the image and items sit beside the channel rather than inside it.
        QTest::newRow("rss 1.0") << QByteArray(
            "<?xml version=\"1.0\"?><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
            "xmlns=\"http://purl.org/rss/1.0/\"><channel><title>Rdf news</title>"
            "<link>http://news.test/</link></channel><image><title>Logo</title>"
            "</image><item><title>One</title><link>http://news.test/one</link>"
            "</item></rdf:RDF>") << "Rdf news"
                                 << Articles { { "One", "http://news.test/one" } };
        QTest::newRow("atom") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Atom news</title>"
            "<link href=\"http://news.test/\"/><link rel=\"self\" "
            "href=\"http://news.test/atom\"/><entry><title>Entry one</title>"
            "<link rel=\"edit\" href=\"http://news.test/edit/1\"/>"
            "<link rel=\"alternate\" href=\"http://news.test/e/1\"/>"
            "<source><title>Elsewhere</title></source></entry>"
            "<entry><title type=\"xhtml\"><div "
            "xmlns=\"http://www.w3.org/1999/xhtml\">Entry <b>two</b></div></title>"
            "<link href=\"e/2\"/></entry></feed>")
                              << "Atom news"
                              << Articles { { "Entry one", "http://news.test/e/1" },
                                            { "Entry two", "http://feed.test/e/2" } };
        // Declared encodings are honoured here and in the next row; without a declaration the
        // bytes are read as UTF-8.
        QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel>"
                            "<title>Caf\xe9 news</title><item><title>\xc9t\xe9 \xe0 "
                            "Z\xfcrich</title><link>http://news.test/\xe9</link></item>"
                            "</channel></rss>";
        QTest::newRow("iso-8859-1") << latin1 << QString::fromUtf8("Café news")
                                    << Articles { { QString::fromUtf8("Été à Zürich"),
                                                    QString::fromUtf8("http://news.test/é") } };
        QTest::newRow("windows-1251")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><rss><channel>"
                          "<title>\xcd\xee\xe2\xee\xf1\xf2\xe8</title></channel></rss>")
            << QString::fromUtf8("Новости") << Articles();
        QTest::newRow("utf-8 without declaration")
            << QByteArray("<rss><channel><title>Gr\xc3\xbc\xc3\x9f"
                          "e</title></channel></rss>")
            << QString::fromUtf8("Grüße") << Articles();
    }

    void readsTitlesAndLinks()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, title);
        QFETCH(Articles, articles);
        const FeedParser::Result result
            = FeedParser::parse(document, QUrl(QStringLiteral("http://feed.test/rss.xml")));
        // On an error the parser's errorString is printed with the failure.
        QVERIFY2(!result.error, qPrintable(result.errorString));
        QCOMPARE(result.title, title);
        QCOMPARE(articlesOf(result), articles);
    }

    // What was read before a fault is kept, and the fault is told.
    void brokenDocuments_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("articles");
        QTest::addColumn<bool>("error");

        const QByteArray two = item(1) + item(2);
        QTest::newRow("unclosed element")
            << rss(two + "<item><title>Three</wrong></item>") << true << 2 << true;
        // The rss() header is 68 bytes and each item 106, so 300 bytes end 20 bytes into item 3.
        // Items 1 and 2 are kept, and only a document marked complete reports the cut as an error.
        QTest::newRow("cut in the middle") << rss(two + item(3)).left(300) << true << 2 << true;
        QTest::newRow("cut on purpose") << rss(two + item(3)).left(300) << false << 2 << false;
        QTest::newRow("not xml") << QByteArray("<html><body><p>Hello<br></body></html>") << true
                                 << 0 << true;
        QTest::newRow("empty") << QByteArray() << true << 0 << true;
        // The length 10 keeps the bytes after the leading NUL.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe<rss>\x01\x02", 10) << true << 0 << true;
    }

    void brokenDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, complete);
        QFETCH(int, articles);
        QFETCH(bool, error);
        const FeedParser::Result result = FeedParser::parse(document, QUrl(), complete);
        QCOMPARE(result.articles.size(), articles);
        QCOMPARE(result.error, error);
    }

    // Entities declared by the document are never expanded: a few hundred bytes could otherwise
    // become gigabytes (nested: billions of characters; flat: one big entity referred to often).
    void declaredEntitiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("document");
        // Each of b to j holds ten references to the one before, so j stands for 10^10 characters.
        QByteArray nested = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">";
        for (char name = 'b'; name <= 'j'; ++name)
            nested += "<!ENTITY " + QByteArray(1, name) + " \""
                + QByteArray(1, char(name - 1)).prepend('&').append(';').repeated(10) + "\">";
        nested
            += "]><rss><channel><title>&j;</title><item><title>&j;</title></item></channel></rss>";
        QTest::newRow("nested") << nested;

        // One 4000-character entity referred to 100000 times would make 400 million characters.
        QByteArray flat = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \""
            + QByteArray(4000, 'x') + "\">]><rss><channel><item><title>"
            + QByteArray("&a;").repeated(100000) + "</title></item></channel></rss>";
        QTest::newRow("flat") << flat;
    }

    void declaredEntitiesAreRefused()
    {
        QFETCH(QByteArray, document);
        const FeedParser::Result result = FeedParser::parse(document);
        // Refusal means an error with no title and no articles, and isFeed rejects the document
        // too.
        QVERIFY(result.error);
        QVERIFY(result.articles.isEmpty());
        QVERIFY(result.title.isEmpty());
        QVERIFY(!FeedParser::isFeed(QString::fromLatin1(document)));
    }

    // An entity of an external DTD (RSS 0.91) is not known: the text around it stays.
    void undeclaredEntitiesOfAnExternalDtd()
    {
        // Parsing continues without error, both items are kept, and &eacute; is dropped from the
        // text.
        const QByteArray document
            = "<?xml version=\"1.0\"?><!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS "
              "0.91//EN\" \"http://my.netscape.com/publish/formats/rss-0.91.dtd\"><rss "
              "version=\"0.91\"><channel><title>Old</title>"
            + item(1) + "<item><title>Caf&eacute; open</title></item></channel></rss>";
        const FeedParser::Result result = FeedParser::parse(document);
        QVERIFY2(!result.error, qPrintable(result.errorString));
        QCOMPARE(result.articles.size(), 2);
        QCOMPARE(result.articles.at(1).title, QStringLiteral("Caf open"));
    }

    void itemsAreCutAtTheLimit()
    {
        // There are maxItems + 10 items numbered from 0. The first maxItems are kept, the last
        // being Item maxItems - 1, and the cut is flagged without an error.
        QByteArray items;
        for (int n = 0; n < FeedParser::maxItems + 10; ++n)
            items += item(n);
        const FeedParser::Result result = FeedParser::parse(rss(items));
        QCOMPARE(result.articles.size(), FeedParser::maxItems);
        QVERIFY(result.cut);
        QVERIFY(!result.error);
        QCOMPARE(result.articles.last().title,
                 QStringLiteral("Item %1").arg(FeedParser::maxItems - 1));
    }

    void longTextsAreShortened()
    {
        // A 100000-character title, for channel and item alike, is cut to exactly maxTextLength;
        // value(0) gives an empty article if none was read.
        const QByteArray longTitle(100000, 't');
        const FeedParser::Result result = FeedParser::parse(
            rss("<item><title>" + longTitle + "</title><link>http://a.test/</link></item>",
                "<title>" + longTitle + "</title>"));
        QCOMPARE(result.title.size(), FeedParser::maxTextLength);
        QCOMPARE(result.articles.value(0).title.size(), FeedParser::maxTextLength);
    }

    void detection_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("feed");
        QTest::newRow("rss") << QString::fromLatin1(rss(item(1))) << true;
        // An rss element counts even when it is not the root.
        QTest::newRow("rss element inside another")
            << QStringLiteral("<doc><rss><channel/></rss></doc>") << true;
        QTest::newRow("atom") << QStringLiteral(
            "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>"
            "A</title></feed>")
                              << true;
        QTest::newRow("rss 1.0") << QStringLiteral(
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
            "xmlns=\"http://purl.org/rss/1.0/\"><channel/></rdf:RDF>")
                                 << true;
        // A feed element counts only in the Atom namespace.
        QTest::newRow("feed of another namespace")
            << QStringLiteral("<feed xmlns=\"urn:other\"><title>A</title></feed>") << false;
        // The word rss as a title or as text makes no feed.
        QTest::newRow("html page")
            << QStringLiteral("<html><head><title>rss</title></head><body><p>rss<br></body></html>")
            << false;
        QTest::newRow("empty") << QString() << false;
    }

    void detection()
    {
        QFETCH(QString, document);
        QFETCH(bool, feed);
        QCOMPARE(FeedParser::isFeed(document), feed);
    }
};

LUMORA_TEST_MAIN(TestFeedParser)
#include "tst_feedparser.moc"
