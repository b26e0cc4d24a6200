#ifndef AUTHENTICATIONDIALOG_H
#define AUTHENTICATIONDIALOG_H

#include <QDialog>

namespace Ui {
class AuthenticationDialog;
}

// Asks for the user name and password a server wants (HTTP authentication). The keys alone
// answer it: the user name has the focus (the scene gives it), Tab moves on, Return is OK and
// Escape Cancel.
class AuthenticationDialog : public QDialog {
    Q_OBJECT
public:
    explicit AuthenticationDialog(QWidget* parent = nullptr);
    ~AuthenticationDialog() override;

    // A known user name is filled in.
    void setUserName(const QString& user);
    QString userName() const;
    QString password() const;

private:
    Ui::AuthenticationDialog* ui_;
};

#endif
