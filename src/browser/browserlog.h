#ifndef BROWSERLOG_H
#define BROWSERLOG_H

#include <QLoggingCategory>

// The browsing surface's log category, "lumora.browser".
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)

#endif
