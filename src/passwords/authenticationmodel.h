#ifndef AUTHENTICATIONMODEL_H
#define AUTHENTICATIONMODEL_H

#include "passwords/logintablemodel.h"

// The saved-logins table of the passwords dialog: site, user name and password (masked by
// default), one row per readable record of the saved-logins file.
class AuthenticationModel : public LoginTableModel {
    Q_OBJECT
public:
    explicit AuthenticationModel(QObject* parent = nullptr);

    void load() override;
    // Flips the mask and shows the table again with it.
    void toggleMask();
    bool isMasked() const { return masked_; }

    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    bool masked_ = true;
};

#endif
