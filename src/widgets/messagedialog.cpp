#include "widgets/messagedialog.h"

#include "ui_messagedialog.h"
#include "widgets/scenedialog.h"

#include <QMessageBox>

MessageDialog::MessageDialog(QWidget* parent) : QDialog(parent), ui_(new Ui::MessageDialogClass)
{
    ui_->setupUi(this);
}

MessageDialog::~MessageDialog()
{
    delete ui_;
}

int MessageDialog::showText(const QString& text)
{
    ui_->label->setText(text);
    return exec();
}

void MessageDialog::showInScene(QGraphicsScene* scene, QWidget* caller, const QString& text)
{
    if (!scene) {
        QMessageBox::information(caller, QString(), text, QMessageBox::Ok);
        return;
    }
    // Each message leaves the scene when answered; one shown while another is open goes on top
    // and is answered first.
    MessageDialog message;
    message.setMinimumSize(0, 0);
    // As it was: a message over a message must not enable the caller under the first one.
    const bool callerEnabled = caller && caller->isEnabled();
    if (caller)
        caller->setEnabled(false);
    SceneDialog::exec(scene, &message, [&] { return message.showText(text); });
    if (caller)
        caller->setEnabled(callerEnabled);
}
