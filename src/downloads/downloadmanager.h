#ifndef DOWNLOADMANAGER_H
#define DOWNLOADMANAGER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Download;
class DownloadStrip;
class QGraphicsScene;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Saves what pages hand over (content they cannot show, links asked to be saved) into the
// download directory, through the pages' own network access manager, and shows each download
// in the strip at the bottom of the scene.
class DownloadManager : public QObject {
    Q_OBJECT
public:
    // The strip joins scene when one is given.
    DownloadManager(QNetworkAccessManager* manager, QGraphicsScene* scene,
                    QObject* parent = nullptr);
    ~DownloadManager() override;

    // Where files go: the settings' download directory where it exists, else the user's
    // download folder, else the home folder.
    static QString directory();

    // Saves the reply's body; takes the reply.
    Download* download(QNetworkReply* reply);
    // Requests url (with the page's cookies and credentials) and saves the answer.
    Download* download(const QNetworkRequest& request);

    QList<Download*> downloads() const { return downloads_; }
    DownloadStrip* strip() const;

signals:
    void downloadStarted(Download* download);

private:
    QNetworkAccessManager* manager_;
    // The scene may delete it first.
    QPointer<DownloadStrip> strip_;
    QList<Download*> downloads_;
};

#endif
