/*
 * Asks whether to save a submitted login and records the choice in answer_: each button sets its
 * value, then closes. A single-shot timer accepts after timeoutMs, and leaving the dialog with the
 * pointer closes it. Neither of these touches answer_, so both leave the initial 1.
 */
#include "passwords/savepassworddialog.h"

#include "passwords/passwordslog.h"

#include "ui_savepassworddialog.h"

#include <QEvent>
#include <QTimer>

SavePasswordDialog::SavePasswordDialog(QWidget* parent)
    : QDialog(parent), ui_(new Ui::savePasswordDialog), timer_(new QTimer(this))
{
    ui_->setupUi(this);
    // The dialog filters its own events so that eventFilter sees the pointer leave it.
    installEventFilter(this);
    timer_->setObjectName(QStringLiteral("timeout"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QDialog::accept);
    timer_->start(timeoutMs);
    connect(ui_->exceptionButton, &QPushButton::clicked, this,
            &SavePasswordDialog::exceptionButtonClicked);
    connect(ui_->noButton, &QPushButton::clicked, this, &SavePasswordDialog::noButtonClicked);
    connect(ui_->saveButton, &QPushButton::clicked, this, &SavePasswordDialog::saveButtonClicked);
    ui_->saveButton->setFocus(Qt::OtherFocusReason);
}

SavePasswordDialog::~SavePasswordDialog()
{
    delete ui_;
}

void SavePasswordDialog::exceptionButtonClicked()
{
    answer_ = 0;
    qCDebug(lcPasswords) << "Save to exceptions!";
    close();
}

void SavePasswordDialog::noButtonClicked()
{
    answer_ = 1;
    qCDebug(lcPasswords) << "Don't save anything";
    close();
}

void SavePasswordDialog::saveButtonClicked()
{
    answer_ = 2;
    qCDebug(lcPasswords) << "Save to password manager";
    close();
}

bool SavePasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Moving the pointer away is a way of saying no.
    if (watched == this && event->type() == QEvent::Leave && isVisible())
        close();
    // The isVisible check keeps a Leave after closing from closing the dialog again; the event is
    // always passed on, never swallowed.
    return QDialog::eventFilter(watched, event);
}

void SavePasswordDialog::mousePressEvent(QMouseEvent* event)
{
    qCDebug(lcPasswords) << "SavePasswordDialog::mousePressEvent";
    QDialog::mousePressEvent(event);
}
