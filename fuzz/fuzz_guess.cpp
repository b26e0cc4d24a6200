// The address guesser: typed text, lone surrogates and all, to the address that is loaded.
#include "fuzzsupport.h"

#include "browser/webview.h"

#include <QUrl>

QVector<QByteArray> Fuzz::seeds()
{
    QVector<QByteArray> seeds;
    for (const char* typed : { "127.0.0.1:8805/nope.html", "example.org", "ftp.example.org/pub",
                               "https://a.example/x?y=1#z", "help", "/", "file:///etc/hostname",
                               "  spaced.example  " }) {
        const QString text = QString::fromLatin1(typed);
        seeds << QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    return seeds;
}

void Fuzz::run(const QByteArray& data)
{
    // Typed text is UTF-16: two bytes a code unit, so half characters come as they may.
    const QString typed(reinterpret_cast<const QChar*>(data.constData()), data.size() / 2);
    const QUrl guessed = WebView::guessUrlFromString(typed);
    if (!guessed.isValid())
        return;
    // Loading the guess guesses again from its text: it must lead to the same place.
    const QUrl again = WebView::guessUrlFromString(guessed.toString());
    FUZZ_CHECK(again.isValid(), guessed.toString());
    FUZZ_CHECK(again == guessed, guessed.toString() + QStringLiteral(" -> ") + again.toString());
}
