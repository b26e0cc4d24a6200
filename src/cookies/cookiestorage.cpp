#include "cookies/cookiestorage.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcCookies, "lumora.cookies")

namespace {

const char cookiesKey[] = "cookies";
constexpr quint32 streamVersion = 23;

// Set by readCookies when the stored list could not be read whole; the stream operator has no
// other way to tell load() about it.
thread_local bool readIncomplete = false;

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
        const int id = qRegisterMetaType<QList<QNetworkCookie>>("QList<QNetworkCookie>");
        QMetaType::registerStreamOperators(id, saveOperator, loadOperator);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

CookieStorage::CookieStorage(const QString& dataDirectory)
{
    registerCookieListType();
    cookieSettings_
        = new QSettings(dataDirectory + QStringLiteral("/cookies.ini"), QSettings::IniFormat);
    cookieSettings_->setObjectName(QStringLiteral("cookieStorage_"));
}

CookieStorage::~CookieStorage()
{
    delete cookieSettings_;
}

QString CookieStorage::fileName() const
{
    return cookieSettings_->fileName();
}

QList<QNetworkCookie> CookieStorage::load()
{
    // The file is replaced behind this object's back by save(); look at it again.
    cookieSettings_->sync();
    readIncomplete = false;
    const QVariant value = cookieSettings_->value(QLatin1String(cookiesKey));
    const QList<QNetworkCookie> cookies = qvariant_cast<QList<QNetworkCookie>>(value);

    // The next save replaces the file with what this version understood of it: keep a copy of
    // what it could not read (another version's cookies, or a damaged file) beside it.
    const QString target = fileName();
    const bool understood = cookieSettings_->status() == QSettings::NoError
        && value.userType() == qMetaTypeId<QList<QNetworkCookie>>() && !readIncomplete;
    if (!understood && QFileInfo(target).size() > 0) {
        qCDebug(lcCookies) << "CookieStorage::load: cannot read all of" << target;
        const QString aside = target + QStringLiteral(".damaged");
        QFile::remove(aside);
        if (!QFile::copy(target, aside))
            qCDebug(lcCookies) << "CookieStorage::load: cannot keep a copy in" << aside;
        else
            QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return cookies;
}

bool CookieStorage::save(const QList<QNetworkCookie>& cookies)
{
    const QString target = fileName();
    QDir().mkpath(QFileInfo(target).absolutePath());

    // QSettings cannot write through QSaveFile, so it writes a private temporary file whose
    // bytes then replace the cookie file in one rename.
    QTemporaryFile temporary(target + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        qCDebug(lcCookies) << "CookieStorage::save: cannot create a temporary file next to"
                           << target;
        return false;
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
        return false;
    }
    const QByteArray bytes = written.readAll();
    written.close();

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCDebug(lcCookies) << "CookieStorage::save: cannot write" << target << file.errorString();
        return false;
    }
    // Cookies are credentials: keep them to their owner.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void CookieStorage::writeCookies(QDataStream& stream, const QList<QNetworkCookie>& cookies)
{
    stream << streamVersion << quint32(cookies.size());
    for (const QNetworkCookie& cookie : cookies)
        stream << cookie.toRawForm(QNetworkCookie::Full);
}

void CookieStorage::readCookies(QDataStream& stream, QList<QNetworkCookie>& cookies)
{
    cookies.clear();
    quint32 version = 0;
    quint32 count = 0;
    stream >> version;
    if (version != streamVersion) {
        readIncomplete = true;
        return;
    }
    stream >> count;
    // The count is not trusted for sizes: a damaged file ends the loop at the end of its data.
    quint32 i = 0;
    for (; i < count && !stream.atEnd(); ++i) {
        QByteArray raw;
        stream >> raw;
        if (stream.status() != QDataStream::Ok) {
            readIncomplete = true;
            break;
        }
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(raw);
        if (parsed.isEmpty() && !raw.isEmpty()) {
            // The raw text is the cookie's value: never logged.
            qCDebug(lcCookies) << "CookieJar: Unable to parse saved cookie:" << raw.size()
                               << "bytes";
            continue;
        }
        cookies += parsed;
    }
    if (i < count)
        readIncomplete = true;
    qCDebug(lcCookies) << "cookies parsed: " << cookies.size();
}
