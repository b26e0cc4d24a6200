/*
 * A network access manager that keeps the last page handed to it: each setHtmlForm overwrites the
 * stored address and HTML and raises formCount_. Owner window and scene are held through QPointer,
 * so they read null once deleted.
 */
#include "passwords/passwordmanager.h"

#include "passwords/loginstore.h"

#include <QGraphicsScene>
#include <QGraphicsWidget>

PasswordManager::PasswordManager(QGraphicsWidget* ownerWindow, QObject* parent)
    : QNetworkAccessManager(parent), ownerWindow_(ownerWindow)
{
    // Saved logins of older formats become current tokens bound to this device.
    LoginStore::CheckCryptoVersionOfCurrentPasswords();
}

PasswordManager::~PasswordManager() = default;

void PasswordManager::setHtmlForm(const QUrl& url, const QString& html)
{
    lastFormUrl_ = url;
    lastFormHtml_ = html;
    ++formCount_;
}

void PasswordManager::setScene(QGraphicsScene* scene)
{
    scene_ = scene;
}

QGraphicsScene* PasswordManager::scene() const
{
    return scene_;
}

QGraphicsWidget* PasswordManager::ownerWindow() const
{
    return ownerWindow_;
}

void PasswordManager::privateBrowsing(bool state)
{
    // Both slots accept their argument and do nothing with it.
    Q_UNUSED(state)
}

void PasswordManager::rotateDialogs(int orientation)
{
    Q_UNUSED(orientation)
}
