/*
 * Yes/back question box built from a ui form and centred on the primary screen when constructed.
 * ask and askInScene build one on the stack, set its icon and details, run it modally or through
 * SceneDialog::exec, and return result_, which only the two button slots set before closing; a
 * close any other way leaves it 0.
 */
#include "widgets/messagebox.h"

#include "ui_messagebox.h"
#include "widgets/scenedialog.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

MessageBox::MessageBox(QWidget* parent, const QString& title, const QString& text,
                       const QString& details)
    : QDialog(parent), ui_(new Ui::MessageBoxClass)
{
    ui_->setupUi(this);
    ui_->buttonYes->setText(tr("Yes"));
    ui_->buttonNo->setText(tr("Back"));
    ui_->buttonYes->setDefault(true);
    ui_->label->setText(text);
    setWindowTitle(title);
    // With no details the message area is hidden, so the box shows only the question.
    if (details.isEmpty())
        ui_->message->hide();
    else
        ui_->message->setText(details);
    connect(ui_->buttonYes, &QPushButton::clicked, this, &MessageBox::yesButtonClicked);
    connect(ui_->buttonNo, &QPushButton::clicked, this, &MessageBox::noButtonClicked);
    result_ = 0;

    // Centres by the size the dialog has right after setupUi; without a primary screen it stays
    // where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint centre = screen->geometry().center();
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
}

MessageBox::~MessageBox()
{
    delete ui_;
}

void MessageBox::setIcon(int icon)
{
    // Outside 1 to 4 no pixmap is set.
    if (icon < Information || icon > Question)
        return;
    static const QStyle::StandardPixmap pixmaps[]
        = { QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
            QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion };
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    // The table is indexed from icon minus one: Warning (2) takes index 1, SP_MessageBoxWarning,
    // drawn at the style's message box icon size.
    ui_->icon->setPixmap(style()->standardIcon(pixmaps[icon - 1], nullptr, this).pixmap(size));
}

int MessageBox::ask(QWidget* parent, const QString& title, const QString& text,
                    const QString& details, int icon)
{
    MessageBox box(parent, title, text, details);
    box.setIcon(icon);
    box.ui_->message->setVisible(!details.isEmpty());
    box.exec();
    return box.result_;
}

int MessageBox::askInScene(QGraphicsScene* scene, const QString& title, const QString& text,
                           const QString& details, int icon)
{
    // Without a scene the box has no parent.
    if (!scene)
        return ask(nullptr, title, text, details, icon);

    MessageBox box(nullptr, title, text, details);
    box.setIcon(icon);
    box.ui_->message->setVisible(!details.isEmpty());
    SceneDialog::exec(scene, &box);
    return box.result_;
}

void MessageBox::yesButtonClicked()
{
    // QMessageBox::Yes is 16384 and No is 65536, the values ask returns.
    result_ = QMessageBox::Yes;
    close();
}

void MessageBox::noButtonClicked()
{
    result_ = QMessageBox::No;
    close();
}
