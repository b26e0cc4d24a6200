#ifndef FEEDPARSER_H
#define FEEDPARSER_H

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVector>

// Reads a feed document, RSS (0.9x, 1.0, 2.0) or Atom: the channel's title and each item's title
// and link. Bounded: at most maxItems articles, and a document that declares its own entities is
// refused before any of them could be expanded.
class FeedParser {
public:
    struct Article {
        QString title;
        QUrl link;
    };
    struct Result {
        QString title;
        QVector<Article> articles;
        // The document is not well-formed (the articles before the fault are kept), or refused.
        bool error = false;
        QString errorString;
        // More items than maxItems: the rest were dropped.
        bool cut = false;
    };

    static constexpr int maxItems = 5000;
    // Longest title or link kept; a longer one is shortened.
    static constexpr int maxTextLength = 4096;

    // bytes: the document as fetched from base, which relative links are resolved against.
    // complete: false when the document was cut short on purpose; its end is then not a fault.
    static Result parse(const QByteArray& bytes, const QUrl& base = QUrl(), bool complete = true);

    // Whether a page's document is a feed: it holds an element named "rss", or its document
    // element is an Atom "feed".
    static bool isFeed(const QString& document);
};

#endif
