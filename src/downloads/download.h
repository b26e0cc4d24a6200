#ifndef DOWNLOAD_H
#define DOWNLOAD_H

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

// One file being saved: the reply's bytes go to "<name>.part" as they arrive, and the file gets
// its name when it is whole. A failed or cancelled download leaves no file behind.
class Download : public QObject {
    Q_OBJECT
public:
    enum State { Waiting, Running, Done, Failed, Cancelled };

    // Takes the reply (and deletes it); saves into directory.
    Download(QNetworkReply* reply, const QString& directory, QObject* parent = nullptr);
    ~Download() override;

    // Starts reading; the reply may already have its headers and some bytes.
    void start();
    void cancel();

    State state() const { return state_; }
    // The name shown to the user: the suggested one until the file is made, then the file's.
    QString fileName() const { return fileName_; }
    // Where the whole file is, once done.
    QString path() const { return path_; }
    QString errorMessage() const { return error_; }
    qint64 received() const { return received_; }
    // -1 while the size is unknown.
    qint64 total() const { return total_; }

signals:
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    bool open();
    void fail(const QString& message);
    void end(State state);
    QString writeError() const;

    QPointer<QNetworkReply> reply_;
    QString directory_;
    QString fileName_;
    QString path_;
    QFile part_;
    QString error_;
    State state_ = Waiting;
    qint64 received_ = 0;
    qint64 total_ = -1;
};

#endif
