#ifndef TYPEDTEXT_H
#define TYPEDTEXT_H

#include <QString>

// Typed text made fit to guess an address from and to complete: a lone UTF-16 surrogate (half a
// character, which a keyboard or a paste can deliver) becomes U+FFFD. Left in, it reaches a file
// name as nothing at all ("/" and U+DD31 named the root directory) and case folding takes it
// with the next character as one, so folded words no longer match as they read.
class TypedText {
public:
    static QString withoutLoneSurrogates(const QString& text);
};

#endif
