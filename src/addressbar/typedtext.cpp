/*
 * Replaces each unpaired UTF-16 surrogate with U+FFFD and keeps matched high-low pairs and all
 * other code units as they are, so the length never changes.
 */
#include "addressbar/typedtext.h"

QString TypedText::withoutLoneSurrogates(const QString& text)
{
    QString result = text;
    const int size = result.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = result.at(i);
        if (c.isHighSurrogate() && i + 1 < size && result.at(i + 1).isLowSurrogate()) {
            ++i; // a whole character
        } else if (c.isSurrogate()) {
            result[i] = QChar::ReplacementCharacter;
        }
    }
    return result;
}
