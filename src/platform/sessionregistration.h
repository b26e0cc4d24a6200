#ifndef SESSIONREGISTRATION_H
#define SESSIONREGISTRATION_H

#include <QString>

// Registers the browser's service name with the desktop session, standing in for the handheld's
// application framework. Without a reachable session bus registration is skipped and start-up goes
// on.
class SessionRegistration {
public:
    SessionRegistration(const QString& serviceName, const QString& version);
    ~SessionRegistration();

    // False only when registration was attempted and refused (or forced to fail by a test).
    bool initialize();
    void deinitialize();

    bool isRegistered() const { return registered_; }

    // Test seam: makes every following initialize() fail.
    static void setForceFailure(bool fail);

private:
    QString serviceName_;
    QString version_;
    bool registered_ = false;
};

#endif
