#include "downloads/download.h"

#include "downloads/downloadname.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkReply>

#include <cerrno>

Q_LOGGING_CATEGORY(lcDownloads, "lumora.downloads")

namespace {
// Bytes the network may hold for us before it waits for the disk: a fast link and a slow card
// must not fill the memory with a large file.
constexpr qint64 readBufferSize = 1024 * 1024;
} // namespace

Download::Download(QNetworkReply* reply, const QString& directory, QObject* parent)
    : QObject(parent), reply_(reply), directory_(directory)
{
    reply->setParent(this);
    reply->setReadBufferSize(readBufferSize);
    fileName_ = DownloadName::suggested(reply->rawHeader("Content-Disposition"), reply->url());
}

Download::~Download()
{
    // Nobody hears of a download that ends with its owner, but its partial file still goes.
    blockSignals(true);
    if (state_ == Waiting || state_ == Running)
        cancel();
}

void Download::start()
{
    if (state_ != Waiting || !reply_)
        return;
    state_ = Running;
    connect(reply_, &QNetworkReply::metaDataChanged, this, &Download::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &Download::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &Download::onFinished);
    // A reply handed over by the page already has its headers, maybe its first bytes, maybe all.
    if (reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        || reply_->bytesAvailable() > 0)
        onMetaData();
    if (state_ == Running && reply_->bytesAvailable() > 0)
        onReadyRead();
    if (state_ == Running && reply_->isFinished())
        onFinished();
}

void Download::onMetaData()
{
    if (state_ != Running || !reply_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Redirects are followed by the manager; only the last answer counts.
    if (status.isValid() && status.toInt() >= 300 && status.toInt() < 400)
        return;
    if (status.isValid() && status.toInt() >= 400) {
        const QString reason
            = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(tr("The server refused to send %1: %2 %3.")
                 .arg(fileName_)
                 .arg(status.toInt())
                 .arg(reason)
                 .trimmed());
        return;
    }
    const QByteArray disposition = reply_->rawHeader("Content-Disposition");
    if (!part_.isOpen())
        fileName_ = DownloadName::suggested(disposition, reply_->url());
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() >= 0)
        total_ = length.toLongLong();
    emit progress(received_, total_);
}

bool Download::open()
{
    if (part_.isOpen())
        return true;
    const QFileInfo directory(directory_);
    if (!directory.isDir()) {
        fail(tr("Cannot save %1: the folder %2 does not exist.").arg(fileName_, directory_));
        return false;
    }
    // Claims the name: opening fails if another download or file took it meanwhile.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = DownloadName::uniquePath(directory_, fileName_);
        if (path.isEmpty())
            break;
        part_.setFileName(path + QLatin1String(DownloadName::partSuffix));
        if (part_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path_ = path;
            fileName_ = QFileInfo(path).fileName();
            return true;
        }
        if (part_.error() != QFileDevice::OpenError || errno != EEXIST)
            break;
    }
    fail(tr("Cannot save %1: the folder %2 is not writable.").arg(fileName_, directory_));
    return false;
}

void Download::onReadyRead()
{
    if (state_ != Running || !reply_)
        return;
    if (!part_.isOpen()) {
        onMetaData();
        if (state_ != Running || !open())
            return;
    }
    // Straight to the disk, in pieces: the whole file never sits in memory.
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = reply_->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        if (part_.write(buffer, n) != n) {
            fail(writeError());
            return;
        }
        received_ += n;
    }
    emit progress(received_, total_);
}

void Download::onFinished()
{
    if (state_ != Running || !reply_)
        return;
    onReadyRead();
    if (state_ != Running)
        return;
    if (reply_->error() != QNetworkReply::NoError) {
        fail(tr("The connection was lost before %1 was complete.").arg(fileName_));
        return;
    }
    // A server that closed early without saying so: the size it promised was not reached.
    if (total_ >= 0 && received_ < total_) {
        fail(tr("The connection was lost before %1 was complete.").arg(fileName_));
        return;
    }
    if (!open())
        return;
    if (!part_.flush()) {
        fail(writeError());
        return;
    }
    part_.close();
    // The name never replaces a file that appeared meanwhile: rename refuses, the next is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (QFile::rename(part_.fileName(), path_)) {
            fileName_ = QFileInfo(path_).fileName();
            qCDebug(lcDownloads) << "saved" << received_ << "bytes";
            end(Done);
            return;
        }
        const QString next = DownloadName::uniquePath(directory_, fileName_);
        if (next.isEmpty() || next == path_)
            break;
        path_ = next;
    }
    fail(tr("Cannot save %1: the folder %2 is not writable.").arg(fileName_, directory_));
}

QString Download::writeError() const
{
    if (part_.error() == QFileDevice::ResourceError || errno == ENOSPC)
        return tr("Cannot save %1: the disk is full.").arg(fileName_);
    return tr("Cannot save %1: %2.").arg(fileName_, part_.errorString());
}

void Download::cancel()
{
    if (state_ != Waiting && state_ != Running)
        return;
    end(Cancelled);
}

void Download::fail(const QString& message)
{
    error_ = message;
    qCWarning(lcDownloads).noquote() << message;
    end(Failed);
}

void Download::end(State state)
{
    state_ = state;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    if (part_.isOpen())
        part_.close();
    if (state != Done && !part_.fileName().isEmpty())
        QFile::remove(part_.fileName());
    emit finished();
}
