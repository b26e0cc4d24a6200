// The completer's prefix index, checked against a plain scan of the same words, as the address
// line uses it: words made whole and case-folded.
#include "fuzzsupport.h"

#include "addressbar/prefixindex.h"
#include "addressbar/typedtext.h"

namespace {

// Words from a small alphabet share prefixes; now and then any code unit at all.
QString word(Fuzz::Input& input)
{
    static const QString letters = QStringLiteral("ab.:/h\u00e9\xD801\xDC37");
    if (input.pick(8) == 0)
        return input.utf16(6);
    QString text;
    for (int length = input.pick(7); length > 0; --length)
        text += letters.at(input.pick(letters.size()));
    return text;
}

} // namespace

QVector<QByteArray> Fuzz::seeds()
{
    return { QByteArray("\x00\x03\x00\x01\x02\x01\x02\x00", 8),
             QByteArray("\x00\x05\x04\x04\x02\x05\x06\x01\x02\x04\x04\x00\x03\x06\x06\x07", 16) };
}

void Fuzz::run(const QByteArray& data)
{
    Input input(data);
    PrefixIndex index;
    QStringList words;
    while (!input.atEnd()) {
        switch (input.pick(4)) {
        case 0: {
            // As the address line stores them: made whole, then case-folded.
            const QString added = TypedText::withoutLoneSurrogates(word(input));
            index.insert(added.toCaseFolded());
            words << added;
            break;
        }
        case 1:
            if (input.pick(16) == 0) {
                index.clear();
                words.clear();
            }
            break;
        default: {
            const QString text = TypedText::withoutLoneSurrogates(word(input));
            // The completer offers words without regard to case.
            bool expected = false;
            for (const QString& stored : qAsConst(words))
                expected = expected || stored.startsWith(text, Qt::CaseInsensitive);
            FUZZ_CHECK(index.hasWordStartingWith(text.toCaseFolded()) == expected,
                       text + QStringLiteral(" among ") + words.join(QLatin1Char('|')));
        }
        }
    }
}
