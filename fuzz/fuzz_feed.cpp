// A feed document as a server sends it: RSS or Atom, any encoding, broken or hostile.
#include "fuzzsupport.h"

#include "rss/feedparser.h"

QVector<QByteArray> Fuzz::seeds()
{
    // Five seeds: RSS 2.0 with image and textInput titles beside item titles and a relative link
    // holding an entity; Latin-1 bytes under an ISO-8859-1 declaration; Atom with an XHTML title
    // and an edit link before the plain link; RDF with its item outside the channel; and a doctype
    // whose entities refer to each other.
    return {
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title><image><title>"
        "Logo</title></image><item><title>One</title><link>/one?a=1&amp;b=2</link></item><item>"
        "<title><![CDATA[Two <b>bold</b>]]></title><link>http://news.example/2</link></item>"
        "<textInput><title>Search</title></textInput></channel></rss>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><title>Caf\xe9</title><item>"
        "<title>\xc9t\xe9</title><link>http://news.example/\xe9</link></item></channel></rss>",
        "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Atom</title><entry><title type=\"xhtml"
        "\"><div xmlns=\"http://www.w3.org/1999/xhtml\">E <i>1</i></div></title><link rel=\"edit"
        "\" href=\"e\"/><link href=\"http://news.example/e1\"/></entry></feed>",
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl."
        "org/rss/1.0/\"><channel><title>Rdf</title></channel><item><title>R</title><link>http://"
        "news.example/r</link></item></rdf:RDF>",
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;\">]><rss>"
        "<channel><title>&b;</title></channel></rss>",
    };
}

void Fuzz::run(const QByteArray& data)
{
    // This base, which has a directory in its path, is passed to every parse so that relative
    // links have an address to resolve against.
    const QUrl base(QStringLiteral("http://feed.example/dir/rss.xml"));
    // Each input is parsed twice, once as a whole document and once as a document that may still
    // be arriving, and both results must keep the same limits.
    for (const bool complete : { true, false }) {
        const FeedParser::Result result = FeedParser::parse(data, base, complete);
        // Whatever the bytes, the article count stays within maxItems and titles within
        // maxTextLength, and no article has both an empty title and an empty link.
        FUZZ_CHECK(result.articles.size() <= FeedParser::maxItems,
                   QString::number(result.articles.size()));
        FUZZ_CHECK(result.title.size() <= FeedParser::maxTextLength,
                   QString::number(result.title.size()));
        for (const FeedParser::Article& article : result.articles) {
            FUZZ_CHECK(article.title.size() <= FeedParser::maxTextLength,
                       QString::number(article.title.size()));
            FUZZ_CHECK(!article.title.isEmpty() || !article.link.isEmpty(),
                       QStringLiteral("an empty article"));
        }
        // A document cut on purpose is no fault for having ended early.
        if (!complete && result.error)
            FUZZ_CHECK(!result.errorString.contains(QLatin1String("Premature")),
                       result.errorString);
    }
    // Only crashes or hangs count here: the answer from isFeed is not checked.
    FeedParser::isFeed(QString::fromUtf8(data));
}
