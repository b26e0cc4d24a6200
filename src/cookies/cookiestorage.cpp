#include "cookies/cookiestorage.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcCookies, "lumora.cookies")

namespace {

const char cookiesKey[] = "cookies";
constexpr quint32 streamVersion = 23;
// How QSettings stores the list: a QVariant of a user type, streamed at Qt 4.0's version, so
// the type's name follows the type number and no null flag comes after it.
constexpr quint32 userTypeNumber = 127;
const char cookieListTypeName[] = "QList<QNetworkCookie>";

void saveOperator(QDataStream& stream, const void* list)
{
    CookieStorage::writeCookies(stream, *static_cast<const QList<QNetworkCookie>*>(list));
}

void loadOperator(QDataStream& stream, void* list)
{
    CookieStorage::readCookies(stream, *static_cast<QList<QNetworkCookie>*>(list));
}

void registerCookieListType()
{
    static const bool registered = [] {
        const int id = qRegisterMetaType<QList<QNetworkCookie>>(cookieListTypeName);
        QMetaType::registerStreamOperators(id, saveOperator, loadOperator);
        return true;
    }();
    Q_UNUSED(registered);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The bytes of one INI value as QSettings reads them back: quotes dropped, backslash escapes
// decoded, characters past Latin-1 as '?'. False for a list of values (a comma outside quotes),
// which this file never holds.
bool unescapeValue(const QByteArray& raw, QByteArray* value)
{
    static const char named[][2] = { { 'a', '\a' }, { 'b', '\b' },  { 'f', '\f' }, { 'n', '\n' },
                                     { 'r', '\r' }, { 't', '\t' },  { 'v', '\v' }, { '"', '"' },
                                     { '?', '?' },  { '\'', '\'' }, { '\\', '\\' } };
    const auto appendCode = [value](uint code) { value->append(code > 0xff ? '?' : char(code)); };
    value->clear();
    bool inQuotes = false;
    bool quoted = false;
    int i = 0;
    const int end = raw.size();
    while (i < end && (raw.at(i) == ' ' || raw.at(i) == '\t'))
        ++i;
    while (i < end) {
        const char c = raw.at(i++);
        if (c == '"') {
            inQuotes = !inQuotes;
            quoted = true;
        } else if (c == ',' && !inQuotes) {
            return false;
        } else if (c != '\\') {
            value->append(c);
        } else if (i < end) {
            const char e = raw.at(i++);
            bool done = false;
            for (const auto& pair : named) {
                if (e == pair[0]) {
                    value->append(pair[1]);
                    done = true;
                    break;
                }
            }
            if (done)
                continue;
            uint code = 0;
            if (e == 'x' && i < end && isHexDigit(raw.at(i))) {
                for (; i < end && isHexDigit(raw.at(i)); ++i)
                    code = (code << 4) + uint(QByteArray(1, raw.at(i)).toUInt(nullptr, 16));
                appendCode(code & 0xffff);
            } else if (e >= '0' && e <= '7') {
                code = uint(e - '0');
                for (; i < end && raw.at(i) >= '0' && raw.at(i) <= '7'; ++i)
                    code = (code << 3) + uint(raw.at(i) - '0');
                appendCode(code & 0xffff);
            }
            // Any other escaped character is dropped, as QSettings does.
        }
    }
    if (!quoted) {
        while (value->endsWith(' ') || value->endsWith('\t'))
            value->chop(1);
    }
    return true;
}

// The cookie list in one "@Variant(...)" value. Only the cookie list's own type is read: any
// other type named by the file, whatever QVariant could build from it, is damage.
QList<QNetworkCookie> parseVariant(const QByteArray& value, bool* complete)
{
    const QByteArray prefix("@Variant(");
    if (!value.startsWith(prefix) || !value.endsWith(')')) {
        *complete = false;
        return {};
    }
    QDataStream stream(value.mid(prefix.size(), value.size() - prefix.size() - 1));
    stream.setVersion(QDataStream::Qt_4_0);
    const QByteArray name(cookieListTypeName, sizeof(cookieListTypeName));
    quint32 type = 0;
    quint32 nameLength = 0;
    stream >> type >> nameLength;
    if (type != userTypeNumber || nameLength != quint32(name.size())) {
        *complete = false;
        return {};
    }
    QByteArray storedName(name.size(), Qt::Uninitialized);
    if (stream.readRawData(storedName.data(), storedName.size()) != storedName.size()
        || storedName != name) {
        *complete = false;
        return {};
    }
    QList<QNetworkCookie> cookies;
    if (!CookieStorage::readCookies(stream, cookies) || !stream.atEnd())
        *complete = false;
    return cookies;
}

} // namespace

CookieStorage::CookieStorage(const QString& dataDirectory, Source source)
    : source_(std::move(source)),
      saver_(dataDirectory + QStringLiteral("/cookies.ini"), [this] { return snapshot(); })
{
    registerCookieListType();
    saver_.setObjectName(QStringLiteral("cookieStorage_"));
    // Cookies are credentials: the file and any copy of it are kept to their owner.
    saver_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QObject::connect(&saver_, &DelayedSaver::saved, &saver_, [this] { stored_ = writing_; });
}

CookieStorage::~CookieStorage() = default;

QList<QNetworkCookie> CookieStorage::load()
{
    stored_.clear();
    QByteArray bytes;
    if (!saver_.read(&bytes))
        return {};
    bool complete = true;
    const QList<QNetworkCookie> cookies = parseFile(bytes, &complete);
    // The next save replaces the file with what this version understood of it: keep the rest
    // (another version's cookies, or a damaged file).
    if (!complete && !bytes.isEmpty()) {
        qCDebug(lcCookies) << "CookieStorage::load: cannot read all of" << fileName();
        saver_.keepDamaged(bytes);
    }
    stored_ = cookies;
    return cookies;
}

QList<QNetworkCookie> CookieStorage::parseFile(const QByteArray& bytes, bool* complete)
{
    // Only what this version writes is understood: "[General]" and the one "cookies" line.
    QList<QNetworkCookie> cookies;
    bool general = true;
    bool found = false;
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('[')) {
            general = line == "[General]";
            *complete = *complete && general;
            continue;
        }
        const int equals = line.indexOf('=');
        QByteArray value;
        if (!general || found || equals < 0 || line.left(equals).trimmed() != cookiesKey
            || !unescapeValue(line.mid(equals + 1), &value)) {
            *complete = false;
            continue;
        }
        found = true;
        cookies = parseVariant(value, complete);
    }
    return cookies;
}

bool CookieStorage::save(const QList<QNetworkCookie>& cookies)
{
    explicit_ = cookies;
    const bool written = saver_.saveNow();
    explicit_.reset();
    return written;
}

DelayedSaver::Writer CookieStorage::snapshot()
{
    if (explicit_) {
        writing_ = *explicit_;
    } else {
        writing_ = source_ ? source_() : QList<QNetworkCookie>();
        // Session cookies come and go on most pages: the file is rewritten only when the
        // persistent ones really changed.
        if (writing_ == stored_)
            return nullptr;
    }
    const QByteArray bytes = fileBytes(writing_);
    if (bytes.isEmpty())
        return [](QIODevice&) { return false; };
    return DelayedSaver::bytesWriter(bytes);
}

QByteArray CookieStorage::fileBytes(const QList<QNetworkCookie>& cookies) const
{
    // QSettings writes its INI form only to a file: a private temporary one gives the bytes.
    QDir().mkpath(QFileInfo(fileName()).absolutePath());
    QTemporaryFile temporary(fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        qCDebug(lcCookies) << "CookieStorage::save: cannot create a temporary file next to"
                           << fileName();
        return QByteArray();
    }
    temporary.close();
    QSettings::Status status;
    {
        QSettings writer(temporary.fileName(), QSettings::IniFormat);
        writer.setValue(QLatin1String(cookiesKey), QVariant::fromValue(cookies));
        writer.sync();
        status = writer.status();
    }
    QFile written(temporary.fileName());
    if (status != QSettings::NoError || !written.open(QIODevice::ReadOnly)) {
        qCDebug(lcCookies) << "CookieStorage::save: cannot write" << temporary.fileName();
        return QByteArray();
    }
    return written.readAll();
}

void CookieStorage::writeCookies(QDataStream& stream, const QList<QNetworkCookie>& cookies)
{
    stream << streamVersion << quint32(cookies.size());
    for (const QNetworkCookie& cookie : cookies)
        stream << cookie.toRawForm(QNetworkCookie::Full);
}

bool CookieStorage::readCookies(QDataStream& stream, QList<QNetworkCookie>& cookies)
{
    cookies.clear();
    quint32 version = 0;
    quint32 count = 0;
    stream >> version;
    if (version != streamVersion)
        return false;
    stream >> count;
    // The count is not trusted for sizes: a damaged file ends the loop at the end of its data.
    quint32 i = 0;
    bool whole = true;
    for (; i < count && !stream.atEnd(); ++i) {
        QByteArray raw;
        stream >> raw;
        if (stream.status() != QDataStream::Ok) {
            whole = false;
            break;
        }
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(raw);
        // One cookie a line is what this version writes; a line that gave none would be lost
        // at the next save, so the file counts as damaged and is kept aside.
        int lines = 0;
        for (const QByteArray& line : raw.split('\n'))
            lines += line.trimmed().isEmpty() ? 0 : 1;
        if (parsed.size() < lines) {
            // The raw text is the cookie's value: never logged.
            qCDebug(lcCookies) << "CookieJar: Unable to parse saved cookie:" << raw.size()
                               << "bytes";
            whole = false;
        }
        cookies += parsed;
    }
    qCDebug(lcCookies) << "cookies parsed: " << cookies.size();
    return whole && i == count && stream.status() == QDataStream::Ok;
}
