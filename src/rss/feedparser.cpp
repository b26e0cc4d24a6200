/*
 * Reads a feed in one pass of QXmlStreamReader, keeping the names of the open elements so a title
 * or link is credited to the channel or to the current item only when it is a direct child of it.
 * Declared non-UTF-8 encodings are decoded up front, image and textinput blocks are skipped whole,
 * extension elements are ignored, and the first title and link of each item win. Entity
 * declarations stop the parse, and the article count and text lengths are capped.
 */
#include "rss/feedparser.h"

#include <QLoggingCategory>
#include <QTextCodec>
#include <QVector>
#include <QXmlStreamReader>

Q_DECLARE_LOGGING_CATEGORY(lcRss)

namespace {

const QString atomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");
const QString rss10Namespace = QStringLiteral("http://purl.org/rss/1.0/");
const QString rss09Namespace = QStringLiteral("http://my.netscape.com/rdf/simple/0.9/");

// Elements of the feed formats themselves, not of an extension (media:title, itunes:image, ...).
bool isFeedElement(const QXmlStreamReader& xml)
{
    const QStringRef ns = xml.namespaceUri();
    return ns.isEmpty() || ns == atomNamespace || ns == rss10Namespace || ns == rss09Namespace;
}

bool isItem(const QString& name)
{
    return name == QLatin1String("item") || name == QLatin1String("entry");
}

bool isChannel(const QString& name)
{
    return name == QLatin1String("channel") || name == QLatin1String("feed");
}

// A document that declares entities could expand a few bytes into gigabytes: no feed needs that.
bool declaresEntities(const QXmlStreamReader& xml)
{
    return xml.tokenType() == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty();
}

// Adds only as much of more as keeps text within maxTextLength; with 4090 characters held, a
// 20-character chunk adds 6 and later chunks add nothing.
void appendBounded(QString& text, const QStringRef& more)
{
    if (text.size() < FeedParser::maxTextLength)
        text += more.left(FeedParser::maxTextLength - text.size());
}

} // namespace

FeedParser::Result FeedParser::parse(const QByteArray& bytes, const QUrl& base, bool complete)
{
    Result result;
    QXmlStreamReader xml(bytes);
    // The first token carries the XML declaration, so its encoding is known before any element is
    // read.
    xml.readNext();
    const QString encoding = xml.documentEncoding().toString();
    QTextCodec* codec
        = encoding.isEmpty() ? nullptr : QTextCodec::codecForName(encoding.toLatin1());
    if (codec) {
        qCDebug(lcRss) << "RssReader::parseRss(): QTextCodec found for name!";
        // The reader reads UTF-8 itself; decoding it first would only copy the document.
        if (codec->mibEnum() != 106) {
            // Restarts the reader on the decoded text, so parsing begins again from its start.
            xml.clear();
            xml.addData(codec->toUnicode(bytes));
        }
    } else {
        qCDebug(lcRss) << "RssReader::parseRss(): QTextCodec not found!";
    }
    qCDebug(lcRss) << "RssReader::parseRss(): encoding" << encoding;

    enum Field { None, Title, Link };
    // Local names of the open elements, the innermost last.
    QVector<QString> open;
    int skipped = 0; // depth inside an image or a text input block
    // field is the title or link being collected, fieldDepth the size of open when it started, so
    // only its own end tag closes it, and fieldInItem whether it belongs to an item or the
    // channel.
    Field field = None;
    int fieldDepth = 0;
    bool fieldInItem = false;
    QString text;
    bool inItem = false;
    Article article;

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (declaresEntities(xml)) {
                xml.raiseError(QStringLiteral("entity declarations are not read"));
                qCDebug(lcRss) << "RssReader::parseRss: a document declaring entities is not read";
            }
            break;
        case QXmlStreamReader::StartElement: {
            const QString name = xml.name().toString();
            const QString parent = open.isEmpty() ? QString() : open.last();
            open.append(name);
            if (skipped > 0) {
                ++skipped;
                break;
            }
            if (name.compare(QLatin1String("image"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("textinput"), Qt::CaseInsensitive) == 0) {
                skipped = 1;
                break;
            }
            // While a field is open, nested elements start nothing new but their text still joins
            // it; extension elements never start a field.
            if (field != None || !isFeedElement(xml))
                break;
            if (isItem(name)) {
                inItem = true;
                article = Article();
                break;
            }
            // channel > title gives the feed title and channel > item > title the article's, while
            // item > source > title matches neither test and is ignored.
            const bool inChannel = !inItem && isChannel(parent);
            if (!(inItem && isItem(parent)) && !inChannel)
                break;
            if (name == QLatin1String("title")) {
                field = Title;
            } else if (name == QLatin1String("link")) {
                // Atom names the address in an attribute; RSS in the element's text.
                const QXmlStreamAttributes attributes = xml.attributes();
                if (attributes.hasAttribute(QLatin1String("href"))) {
                    const QStringRef rel = attributes.value(QLatin1String("rel"));
                    // Only the first link with no rel or rel="alternate" is taken, so Atom's self
                    // and enclosure links are passed over.
                    if (inItem && article.link.isEmpty()
                        && (rel.isEmpty() || rel == QLatin1String("alternate"))) {
                        QString href;
                        appendBounded(href, attributes.value(QLatin1String("href")));
                        article.link = base.resolved(QUrl(href.trimmed()));
                    }
                    break;
                }
                field = Link;
            } else {
                break;
            }
            fieldDepth = open.size();
            fieldInItem = inItem;
            text.clear();
            break;
        }
        case QXmlStreamReader::Characters:
            if (field != None && skipped == 0)
                appendBounded(text, xml.text());
            break;
        case QXmlStreamReader::EndElement: {
            const QString name = open.isEmpty() ? QString() : open.takeLast();
            if (skipped > 0) {
                --skipped;
                break;
            }
            // A title opened with three names open has fieldDepth 3 and ends when its end tag
            // leaves 2.
            if (field != None && open.size() + 1 == fieldDepth) {
                // Whitespace alone says nothing.
                if (field == Title) {
                    const QString title = text.simplified();
                    if (fieldInItem) {
                        if (article.title.isEmpty())
                            article.title = title;
                    } else if (result.title.isEmpty()) {
                        result.title = title;
                    }
                } else if (fieldInItem && article.link.isEmpty() && !text.trimmed().isEmpty()) {
                    article.link = base.resolved(QUrl(text.trimmed()));
                }
                field = None;
                break;
            }
            if (inItem && isItem(name) && field == None) {
                inItem = false;
                // An item with neither title nor link is dropped; one with only a link is listed
                // under its address.
                if (article.title.isEmpty() && article.link.isEmpty())
                    break;
                if (article.title.isEmpty())
                    article.title = article.link.toString();
                // Tested before appending, so exactly maxItems are kept; the next complete item
                // sets cut and returns at once, skipping the error check below.
                if (result.articles.size() >= maxItems) {
                    result.cut = true;
                    qCDebug(lcRss) << "RssReader::parseRss: more than" << maxItems
                                   << "items; the rest are not read";
                    return result;
                }
                result.articles.append(article);
            }
            break;
        }
        default:
            break;
        }
    }
    // For a document cut short on purpose the premature end is expected; any other error, the
    // entity refusal included, is still reported.
    if (xml.hasError()
        && (complete || xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)) {
        qCDebug(lcRss) << "RssReader::parseRss: There was an error" << xml.errorString();
        result.error = true;
        result.errorString = xml.errorString();
    }
    return result;
}

// Looks at start tags until an rss element appears anywhere, an Atom feed is the first element, or
// an RSS 1.0 channel appears; an entity declaration makes it false first.
bool FeedParser::isFeed(const QString& document)
{
    QXmlStreamReader xml(document);
    bool first = true;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (declaresEntities(xml))
            return false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        if (name == QLatin1String("rss"))
            return true;
        if (first && name == QLatin1String("feed") && xml.namespaceUri() == atomNamespace)
            return true;
        if (name == QLatin1String("channel") && xml.namespaceUri() == rss10Namespace)
            return true;
        first = false;
    }
    return false;
}
