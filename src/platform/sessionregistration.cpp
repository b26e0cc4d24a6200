/*
 * Claims the service name on the D-Bus session bus in initialize() and gives it back in
 * deinitialize(), which the destructor also calls, so an instance never leaves the name registered
 * behind it. A missing bus or bus interface counts as success with nothing registered; only a
 * refused request, or the test flag, makes initialize() fail.
 */
#include "platform/sessionregistration.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSession, "lumora.platform")

static bool forceFailure = false;

SessionRegistration::SessionRegistration(const QString& serviceName, const QString& version)
    : serviceName_(serviceName), version_(version)
{
}

SessionRegistration::~SessionRegistration()
{
    deinitialize();
}

void SessionRegistration::setForceFailure(bool fail)
{
    // The flag is file-wide, so it holds for every instance until it is reset with false.
    forceFailure = fail;
}

bool SessionRegistration::initialize()
{
    if (forceFailure)
        return false;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(lcSession) << "no session bus, running without registration";
        return true;
    }
    QDBusConnectionInterface* iface = bus.interface();
    if (!iface)
        return true;
    // Another instance may own the name already; the browser still runs, as the launcher
    // only uses the name to find a running instance.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = iface->registerService(serviceName_, QDBusConnectionInterface::QueueService,
                                 QDBusConnectionInterface::AllowReplacement);
    if (!reply.isValid()) {
        qCDebug(lcSession) << "registration of" << serviceName_
                           << "failed:" << reply.error().message();
        return false;
    }
    // Any valid reply counts, including one saying the request was only queued behind the current
    // owner.
    registered_ = true;
    qCDebug(lcSession) << "registered" << serviceName_ << version_;
    return true;
}

void SessionRegistration::deinitialize()
{
    if (!registered_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface())
        bus.interface()->unregisterService(serviceName_);
    registered_ = false;
}
