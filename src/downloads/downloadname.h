#ifndef DOWNLOADNAME_H
#define DOWNLOADNAME_H

#include <QByteArray>
#include <QString>
#include <QUrl>

// The file name a download is saved under: what the server or the address suggests, made safe
// so that nothing is ever written outside the download directory or over an existing file.
class DownloadName {
public:
    // The name a Content-Disposition header gives ("filename*" over "filename"), or empty.
    static QString fromContentDisposition(const QByteArray& header);
    // Whether a Content-Disposition header asks for the body to be saved, not shown.
    static bool isAttachment(const QByteArray& header);
    // The header's name, else the address's last path segment, else "download"; made safe.
    static QString suggested(const QByteArray& contentDisposition, const QUrl& url);
    // Folders, "..", control characters and leading dots stripped; empty when nothing is left.
    static QString sanitized(const QString& name);
    // The first of "name.ext", "name (1).ext", "name (2).ext", ... in directory that is neither
    // a file nor a download in progress (".part"); empty when thousands of them are taken.
    static QString uniquePath(const QString& directory, const QString& name);

    static constexpr const char* partSuffix = ".part";
};

#endif
