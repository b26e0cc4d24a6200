#include "widgets/messagebox.h"

#include "ui_messagebox.h"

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
    ui_->label->setText(text);
    setWindowTitle(title);
    if (details.isEmpty())
        ui_->message->hide();
    else
        ui_->message->setText(details);
    connect(ui_->buttonYes, &QPushButton::clicked, this, &MessageBox::yesButtonClicked);
    connect(ui_->buttonNo, &QPushButton::clicked, this, &MessageBox::noButtonClicked);
    result_ = 0;

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint centre = screen->geometry().center();
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
}

MessageBox::~MessageBox()
{
    delete ui_;
}

int MessageBox::ask(QWidget* parent, const QString& title, const QString& text,
                    const QString& details, int icon)
{
    MessageBox box(parent, title, text, details);
    if (icon >= Information && icon <= Question) {
        static const QStyle::StandardPixmap pixmaps[]
            = { QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion };
        QStyle* style = box.style();
        const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        box.ui_->icon->setPixmap(
            style->standardIcon(pixmaps[icon - 1], nullptr, &box).pixmap(size));
    }
    box.ui_->message->setVisible(!details.isEmpty());
    box.exec();
    return box.result_;
}

void MessageBox::yesButtonClicked()
{
    result_ = QMessageBox::Yes;
    close();
}

void MessageBox::noButtonClicked()
{
    result_ = QMessageBox::No;
    close();
}
