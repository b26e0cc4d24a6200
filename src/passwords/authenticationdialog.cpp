/*
 * Wraps the Designer form. The constructor builds the form, sets the prompt and makes OK the
 * default button, and the accessors read the two line edits. The form is held through a raw
 * pointer that the destructor deletes.
 */
#include "passwords/authenticationdialog.h"

#include "ui_authenticationdialog.h"

#include <QPushButton>

AuthenticationDialog::AuthenticationDialog(QWidget* parent)
    : QDialog(parent), ui_(new Ui::AuthenticationDialog)
{
    ui_->setupUi(this);
    ui_->loginLabel->setWordWrap(true);
    ui_->loginLabel->setText(tr("<qt>Enter username and password</qt>"));
    // Return in either line is OK.
    if (QPushButton* ok = ui_->buttonBox->button(QDialogButtonBox::Ok))
        ok->setDefault(true);
}

AuthenticationDialog::~AuthenticationDialog()
{
    delete ui_;
}

void AuthenticationDialog::setUserName(const QString& user)
{
    // Shown selected: Tab keeps it, typing replaces it.
    ui_->userNameLineEdit->setText(user);
}

QString AuthenticationDialog::userName() const
{
    return ui_->userNameLineEdit->text();
}

QString AuthenticationDialog::password() const
{
    return ui_->passwordLineEdit->text();
}
