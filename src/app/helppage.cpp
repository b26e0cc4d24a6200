#include "app/helppage.h"

#include "app/applog.h"
#include "app/paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPixmap>
#include <QSaveFile>
#include <QVector>

// Image placeholders of the help page and the images that replace them.
static const struct {
    const char* placeholder;
    const char* image;
} helpImages[] = {
    { "MENU_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/showbutton.png" },
    { "RELOAD_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/reload.png" },
    { "STOP_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/alternate_stop.png" },
    { "SETTINGS_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/settings.png" },
    { "BACK_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/back.png" },
    { "FORWARD_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/forward.png" },
    { "RSS_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/rss.png" },
    { "BOOKMARKS_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/bookmarks.png" },
    { "ROTATE_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/portrait.png" },
    { "APPICON_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/appicon.png" },
    { "VELKO_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/velko_logo.png" },
    { "ADDBOOKMARK_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/addbookmark.png" },
    { "CLOSE_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/close.png" },
    { "HELP_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/help.png" },
    { "MULTIWINDOW_IMAGE_BINARY_DATA_HERE", ":/buttons/data/png/icon_multiwindow.png" },
};

static const char helpWord[] = "help";

QUrl HelpPage::address()
{
    return QUrl(QString::fromLatin1(helpWord));
}

bool HelpPage::isHelpAddress(const QString& text)
{
    return text == QLatin1String(helpWord);
}

QUrl HelpPage::fileUrl()
{
    return QUrl::fromLocalFile(Paths::helpPageFile());
}

static QString buildHtml()
{
    QFile source(QStringLiteral(":/data/htmls/ReadMe.html"));
    if (!source.open(QIODevice::ReadOnly)) {
        qCDebug(lcApp) << "HelpPage: cannot open the help page source";
        return QString();
    }
    QString html = QString::fromLatin1(source.readAll());
    for (const auto& entry : helpImages) {
        const QPixmap pixmap(QString::fromLatin1(entry.image));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // An image that fails to encode leaves its placeholder in place.
        if (!pixmap.isNull() && pixmap.save(&buffer, "PNG"))
            html.replace(QString::fromLatin1(entry.placeholder),
                         QString::fromLatin1(bytes.toBase64()));
    }
    return html;
}

QString HelpPage::html()
{
    static const QString built = buildHtml();
    return built;
}

// The help source is read byte for byte as Latin-1, so writing Latin-1 gives its bytes back
// whatever charset it declares. Characters beyond Latin-1 (from entities) go out as entities.
static QByteArray helpFileBytes(const QString& html)
{
    QByteArray bytes;
    bytes.reserve(html.size());
    const QVector<uint> codePoints = html.toUcs4();
    for (uint codePoint : codePoints) {
        if (codePoint <= 0xFF)
            bytes += char(codePoint);
        else
            bytes += "&#" + QByteArray::number(codePoint) + ';';
    }
    return bytes;
}

bool HelpPage::write(const QString& renderedHtml)
{
    // The data directory may not exist yet on the first run.
    QDir().mkpath(Paths::dataDirectory());
    QSaveFile file(Paths::helpPageFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(helpFileBytes(renderedHtml));
    return file.commit();
}
