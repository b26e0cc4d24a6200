#ifndef EXCEPTIONSAUTHENTICATIONMODEL_H
#define EXCEPTIONSAUTHENTICATIONMODEL_H

#include "passwords/logintablemodel.h"

// The exceptions table: the sites for which the user chose never to save a login. It reports
// three columns like the saved-logins table; only the first has a title and values.
class ExceptionsAuthenticationModel : public LoginTableModel {
    Q_OBJECT
public:
    explicit ExceptionsAuthenticationModel(QObject* parent = nullptr);

    void load() override;
};

#endif
