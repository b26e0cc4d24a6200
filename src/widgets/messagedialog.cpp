#include "widgets/messagedialog.h"

#include "ui_messagedialog.h"
#include "widgets/scenedialog.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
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
    // A message left over from an earlier call would otherwise stack under the new one.
    const auto items = scene->items();
    for (QGraphicsItem* item : items) {
        auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item);
        if (proxy && qobject_cast<MessageDialog*>(proxy->widget())) {
            scene->removeItem(proxy);
            proxy->deleteLater();
        }
    }

    MessageDialog message;
    message.setMinimumSize(0, 0);
    if (caller)
        caller->setEnabled(false);
    SceneDialog::exec(scene, &message, [&] { return message.showText(text); });
    if (caller)
        caller->setEnabled(true);
}
