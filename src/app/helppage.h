#ifndef HELPPAGE_H
#define HELPPAGE_H

#include <QString>
#include <QUrl>

// The built-in help page: its HTML with the chrome's images inlined, the file it is shown from
// and the address the user types for it.
class HelpPage {
public:
    // The address that stands for the help page ("help").
    static QUrl address();
    static bool isHelpAddress(const QString& text);
    // The file the page is written to and loaded from.
    static QUrl fileUrl();

    // The page's HTML, built once from the compiled-in source with every image inlined; empty
    // when the source cannot be read.
    static QString html();

    // Writes the page as the engine serialised it to the help file, atomically. False when the
    // file cannot be written.
    static bool write(const QString& renderedHtml);
};

#endif
