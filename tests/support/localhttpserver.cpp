/*
 * Runs an HTTP/1.1 server on the loopback interface for tests. LocalTcpServer accepts each
 * connection; when a TLS configuration is set, it wraps the connection in a QSslSocket that starts
 * the server handshake. LocalHttpServer takes the pending sockets and appends their bytes to a
 * per-socket buffer. processBuffer() then parses each complete request, records it, and answers it
 * either through a raw handler given the socket or through a route handler whose Response is
 * written as a full reply. Handlers are keyed by the path without its query.
 */
#include "localhttpserver.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

namespace {
// Returns an empty array for a missing file, which callers see as a null certificate or key.
QByteArray tlsFile(const char* name)
{
    QFile file(QStringLiteral(LUMORA_TEST_DATA_DIR "/data/tls/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void LocalTcpServer::incomingConnection(qintptr descriptor)
{
    // Counted before any handshake, so connections whose TLS setup fails are included.
    ++connections;
    if (tls.isNull()) {
        // Without TLS, the base class queues a plain QTcpSocket.
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        // A descriptor the socket cannot take is dropped without being queued, though it was
        // already counted.
        delete socket;
        return;
    }
    socket->setSslConfiguration(tls);
    socket->startServerEncryption();
    // Queued before the handshake completes. QSslSocket only emits readyRead for decrypted data,
    // so processBuffer reads plain HTTP either way.
    addPendingConnection(socket);
}

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    // Sockets still open (a client's kept-alive connections) die after our members; their
    // disconnected() must not reach the handlers that use those members.
    const QList<QTcpSocket*> sockets = server_.findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets)
        disconnect(socket, nullptr, this, nullptr);
}

bool LocalHttpServer::start()
{
    // Port 0 lets the system choose a free port, which port() then reports.
    return server_.listen(QHostAddress::LocalHost, 0);
}

bool LocalHttpServer::startTls()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(tlsFile("localhost.crt")));
    tls.setPrivateKey(QSslKey(tlsFile("localhost.key"), QSsl::Rsa));
    // An unreadable file gives a null certificate or key, and the server is not started.
    if (tls.localCertificate().isNull() || tls.privateKey().isNull())
        return false;
    server_.tls = tls;
    return start();
}

bool LocalHttpServer::startTls(const QString& certificateFile, const QString& keyFile)
{
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
    tls.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
    if (tls.localCertificate().isNull() || tls.privateKey().isNull())
        return false;
    server_.tls = tls;
    return start();
}

void LocalHttpServer::trustTestCertificate()
{
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    trusted.addCaCertificate(QSslCertificate(tlsFile("localhost.crt")));
    // This replaces the process-wide default, so only configurations taken from the default
    // afterwards trust the certificate.
    QSslConfiguration::setDefaultConfiguration(trusted);
}

quint16 LocalHttpServer::port() const
{
    return server_.serverPort();
}

QUrl LocalHttpServer::url(const QString& path, const QString& host) const
{
    const QString scheme = server_.tls.isNull() ? QStringLiteral("http") : QStringLiteral("https");
    return QUrl(QStringLiteral("%1://%2:%3%4").arg(scheme, host).arg(port()).arg(path));
}

void LocalHttpServer::setRoute(const QByteArray& path, const QByteArray& body,
                               const QByteArray& contentType)
{
    Response response;
    response.body = body;
    response.contentType = contentType;
    setRoute(path, response);
}

void LocalHttpServer::setRoute(const QByteArray& path, const Response& response)
{
    // The response is captured by value, so later changes to the caller's object do not reach the
    // route. Setting the same path again replaces its handler.
    handlers_.insert(path, [response](const Request&) { return response; });
}

void LocalHttpServer::setHandler(const QByteArray& path, Handler handler)
{
    handlers_.insert(path, std::move(handler));
}

void LocalHttpServer::setRawHandler(const QByteArray& path, RawHandler handler)
{
    // Raw handlers are looked up first, so a path that has both kinds is served raw.
    rawHandlers_.insert(path, std::move(handler));
}

QList<LocalHttpServer::Request> LocalHttpServer::requestsFor(const QByteArray& path) const
{
    QList<Request> result;
    for (const Request& request : requests_) {
        if (request.path == path)
            result.append(request);
    }
    return result;
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // A single readyRead may carry part of a request or several requests; the per-socket
        // buffer keeps whatever is left over.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { processBuffer(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Drops any unfinished request bytes. deleteLater is used because the signal may come
            // from inside the socket's own call stack.
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

static QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

void LocalHttpServer::processBuffer(QTcpSocket* socket)
{
    // operator[] creates an empty buffer on a socket's first data.
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();

    // Serve every complete request in the buffer (clients may pipeline on a kept-alive socket).
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // The header block is split on LF only, and trimmed() later removes each line's trailing
        // CR.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            // A colon at position 0 or no colon skips the line. A repeated header keeps its last
            // value, since the headers are stored in a map.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const int length = request.header("content-length").toInt();
        // Waits for more data until the whole body is buffered. For example, headers ending at 100
        // with a length of 20 need 124 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);

        requests_.append(request);
        // Routing ignores the query: /page?x=1 looks up /page, while the recorded request keeps
        // the full path.
        const QByteArray path = request.path.split('?').value(0);
        const auto raw = rawHandlers_.constFind(path);
        if (raw != rawHandlers_.constEnd()) {
            emit requestReceived(path);
            (*raw)(socket, request);
            // Stops after a raw handler even if more requests are buffered; those are parsed on
            // the socket's next readyRead.
            return;
        }
        Response response;
        const auto handler = handlers_.constFind(path);
        if (handler != handlers_.constEnd()) {
            response = (*handler)(request);
        } else {
            response.status = 404;
            response.body.clear();
        }

        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + reasonPhrase(response.status) + "\r\n";
        reply += "Content-Type: " + response.contentType + "\r\n";
        // The length counts the body even for HEAD, whose body is then left out below.
        reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        reply += "Cache-Control: no-store\r\n";
        for (const auto& header : response.headers)
            reply += header.first + ": " + header.second + "\r\n";
        reply += "\r\n";
        if (request.method != "HEAD")
            reply += response.body;
        socket->write(reply);
        // Emitted after the write, so a listener sees the reply already queued on the socket.
        emit requestReceived(path);
    }
}
