#ifndef APPLOG_H
#define APPLOG_H

#include <QLoggingCategory>

// The application shell's log category, "lumora.app".
Q_DECLARE_LOGGING_CATEGORY(lcApp)

#endif
