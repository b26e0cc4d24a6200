/*
 * Text question with yes and back buttons: getText and getTextInScene build a dialog on the stack,
 * preset the echo mode and text, run it modally or through SceneDialog::exec, then read accepted_
 * and the field. The button slots set accepted_ and close; a close any other way leaves it false.
 */
#include "widgets/inputdialog.h"

#include "ui_inputdialog.h"
#include "widgets/scenedialog.h"

InputDialog::InputDialog(QWidget* parent, const QString& title, const QString& label)
    : QDialog(parent), ui_(new Ui::InputDialogClass)
{
    ui_->setupUi(this);
    ui_->buttonYes->setText(tr("Yes"));
    ui_->buttonNo->setText(tr("Back"));
    // Return in the field answers yes.
    ui_->buttonYes->setDefault(true);
    // A null title or label keeps the form's; an empty but non-null one replaces it.
    if (!title.isNull())
        setWindowTitle(title);
    if (!label.isNull())
        ui_->label->setText(label);
    connect(ui_->buttonYes, &QPushButton::clicked, this, &InputDialog::yesButtonClicked);
    connect(ui_->buttonNo, &QPushButton::clicked, this, &InputDialog::noButtonClicked);
}

InputDialog::~InputDialog()
{
    delete ui_;
}

QString InputDialog::getText(QWidget* parent, bool* ok, const QString& title, const QString& label,
                             QLineEdit::EchoMode mode, const QString& text, int x, int y)
{
    InputDialog dialog(parent, title, label);
    dialog.ui_->lineEdit->setEchoMode(mode);
    dialog.ui_->lineEdit->setText(text);
    // y is applied only when x is given: x -1 with y 50 leaves the dialog where it is.
    if (x != -1) {
        QRect rect = dialog.geometry();
        rect.setLeft(x);
        if (y != -1)
            rect.setTop(y);
        dialog.setGeometry(rect);
    }
    // The answer comes from accepted_, not from exec's result.
    dialog.exec();
    if (ok)
        *ok = dialog.accepted_;
    return dialog.ui_->lineEdit->text();
}

QString InputDialog::getTextInScene(QGraphicsScene* scene, bool* ok, const QString& title,
                                    const QString& label, QLineEdit::EchoMode mode,
                                    const QString& text)
{
    if (!scene)
        return getText(nullptr, ok, title, label, mode, text);

    // No parent: in the scene, SceneDialog places it.
    InputDialog dialog(nullptr, title, label);
    dialog.ui_->lineEdit->setEchoMode(mode);
    dialog.ui_->lineEdit->setText(text);
    SceneDialog::exec(scene, &dialog);
    if (ok)
        *ok = dialog.accepted_;
    return dialog.ui_->lineEdit->text();
}

void InputDialog::yesButtonClicked()
{
    accepted_ = true;
    close();
}

void InputDialog::noButtonClicked()
{
    accepted_ = false;
    close();
}
