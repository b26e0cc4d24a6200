#ifndef PASSWORDSLOG_H
#define PASSWORDSLOG_H

#include <QLoggingCategory>

// The password manager's log category, "lumora.passwords". Never given a user name or a password.
Q_DECLARE_LOGGING_CATEGORY(lcPasswords)

#endif
