#ifndef SECURITYLOG_H
#define SECURITYLOG_H

#include <QLoggingCategory>

// Trusted hosts and certificates log under "lumora.security".
Q_DECLARE_LOGGING_CATEGORY(lcSecurity)

#endif
