#include "downloads/downloadname.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Longest name kept, in characters: file systems allow 255 bytes, and the ".part" suffix and a
// " (NN)" counter need room too.
constexpr int maximumNameLength = 200;
// Copies of one name tried before giving up.
constexpr int maximumCopies = 10000;

// The value of one parameter of a header like `attachment; filename="a b.txt"`, or a null array.
QByteArray parameter(const QByteArray& header, const QByteArray& wanted)
{
    int i = header.indexOf(';');
    while (i >= 0 && i < header.size()) {
        ++i;
        while (i < header.size() && (header[i] == ' ' || header[i] == '\t'))
            ++i;
        const int equals = header.indexOf('=', i);
        if (equals < 0)
            return QByteArray();
        const QByteArray name = header.mid(i, equals - i).trimmed().toLower();
        int j = equals + 1;
        while (j < header.size() && header[j] == ' ')
            ++j;
        QByteArray value;
        if (j < header.size() && header[j] == '"') {
            // Quoted string: backslash escapes the next character.
            ++j;
            while (j < header.size() && header[j] != '"') {
                if (header[j] == '\\' && j + 1 < header.size())
                    ++j;
                value += header[j++];
            }
            i = header.indexOf(';', j);
        } else {
            const int end = header.indexOf(';', j);
            value = header.mid(j, end < 0 ? -1 : end - j).trimmed();
            i = end;
        }
        if (name == wanted)
            return value.isNull() ? QByteArray("") : value;
    }
    return QByteArray();
}

// RFC 5987: charset'language'percent-encoded. UTF-8 and ISO-8859-1 are the charsets in use.
QString extendedValue(const QByteArray& value)
{
    const int first = value.indexOf('\'');
    const int second = first < 0 ? -1 : value.indexOf('\'', first + 1);
    if (second < 0)
        return QString();
    const QByteArray charset = value.left(first).toLower();
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.mid(second + 1));
    if (charset == "utf-8")
        return QString::fromUtf8(bytes);
    if (charset == "iso-8859-1")
        return QString::fromLatin1(bytes);
    return QString();
}
} // namespace

QString DownloadName::fromContentDisposition(const QByteArray& header)
{
    const QByteArray extended = parameter(header, "filename*");
    if (!extended.isNull()) {
        const QString name = extendedValue(extended);
        if (!name.isEmpty())
            return name;
    }
    const QByteArray plain = parameter(header, "filename");
    if (plain.isNull())
        return QString();
    // Servers send UTF-8 here more often than the Latin-1 the grammar names.
    const QString utf8 = QString::fromUtf8(plain);
    return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(plain) : utf8;
}

bool DownloadName::isAttachment(const QByteArray& header)
{
    const int semicolon = header.indexOf(';');
    return header.left(semicolon < 0 ? -1 : semicolon).trimmed().toLower() == "attachment";
}

QString DownloadName::sanitized(const QString& name)
{
    // Only the last part of anything that looks like a path, with either separator.
    QString result = name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    QString clean;
    for (const QChar c : qAsConst(result)) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || c == QLatin1Char(':'))
            continue;
        clean += c;
    }
    clean = clean.trimmed();
    // No hidden files, and no "." or "..".
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    clean = clean.trimmed();
    if (clean.size() > maximumNameLength) {
        const int dot = clean.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
        clean = clean.left(maximumNameLength - extension.size()) + extension;
    }
    return clean;
}

QString DownloadName::suggested(const QByteArray& contentDisposition, const QUrl& url)
{
    QString name = sanitized(fromContentDisposition(contentDisposition));
    if (name.isEmpty())
        name = sanitized(url.fileName(QUrl::FullyDecoded));
    if (name.isEmpty())
        name = QStringLiteral("download");
    return name;
}

QString DownloadName::uniquePath(const QString& directory, const QString& name)
{
    const QDir dir(directory);
    // "archive.tar.gz" counts as "archive (1).tar.gz", as people expect.
    int dot = name.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        dot = name.size();
    const QString base = name.left(dot);
    const QString extension = name.mid(dot);
    for (int n = 0; n < maximumCopies; ++n) {
        const QString candidate
            = n == 0 ? name : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
        const QString path = dir.filePath(candidate);
        if (!QFileInfo::exists(path) && !QFileInfo::exists(path + QLatin1String(partSuffix)))
            return path;
    }
    return QString();
}
