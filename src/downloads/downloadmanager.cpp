/*
 * Creates a Download for each reply or request, keeps it in a list until it is destroyed, and
 * shows it in the strip when there is one. download(request) sends a GET through the shared
 * manager and passes the reply to download(reply). The destructor deletes the strip, then the
 * downloads still listed.
 */
#include "downloads/downloadmanager.h"

#include "downloads/download.h"
#include "downloads/downloadstrip.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

DownloadManager::DownloadManager(QNetworkAccessManager* manager, QGraphicsScene* scene,
                                 QObject* parent)
    : QObject(parent), manager_(manager)
{
    if (scene) {
        strip_ = new DownloadStrip(scene);
        scene->addItem(strip_);
    }
}

DownloadManager::~DownloadManager()
{
    delete strip_.data();
    // Unfinished downloads remove their partial files as they go.
    const QList<Download*> downloads = downloads_;
    downloads_.clear();
    qDeleteAll(downloads);
}

DownloadStrip* DownloadManager::strip() const
{
    return strip_;
}

QString DownloadManager::directory()
{
    const QString configured = Settings().downloadDirectory();
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return configured;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    return QDir::homePath();
}

Download* DownloadManager::download(QNetworkReply* reply)
{
    if (!reply)
        return nullptr;
    auto* item = new Download(reply, directory(), this);
    downloads_.append(item);
    connect(item, &QObject::destroyed, this, [this, item] { downloads_.removeOne(item); });
    if (strip_)
        strip_->addDownload(item);
    // Emitted before start(), so listeners are connected before a reply that is already complete
    // signals progress or finished.
    emit downloadStarted(item);
    item->start();
    return item;
}

Download* DownloadManager::download(const QNetworkRequest& request)
{
    if (!manager_ || !request.url().isValid())
        return nullptr;
    QNetworkRequest saving(request);
    // Refuses redirects from https to http; past 5 redirects the reply ends in an error and the
    // download fails.
    saving.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::NoLessSafeRedirectPolicy);
    saving.setMaximumRedirectsAllowed(5);
    return download(manager_->get(saving));
}
