#ifndef LOCALHTTPSERVER_H
#define LOCALHTTPSERVER_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// Listens on 127.0.0.1; with a TLS configuration every connection is encrypted first.
class LocalTcpServer : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;
    QSslConfiguration tls;
    // Connections accepted so far, handshakes that failed included.
    int connections = 0;

protected:
    void incomingConnection(qintptr descriptor) override;
};

// A small HTTP/1.1 server on 127.0.0.1 (a free port) that serves fixed routes and records every
// request, for tests that load pages through the real network stack. startTls() serves HTTPS
// instead, with the certificate of tests/data/tls (trustTestCertificate() makes it trusted) or
// with one of tests/data/certificates.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path; // with query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };
    struct Response {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // extra headers, e.g. Set-Cookie
    };
    using Handler = std::function<Response(const Request&)>;
    // Answers on the socket itself: streams, stalls or hangs up as a test needs.
    using RawHandler = std::function<void(class QTcpSocket*, const Request&)>;

    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    bool start();
    bool startTls();
    // HTTPS with the certificate and key of these PEM files.
    bool startTls(const QString& certificateFile, const QString& keyFile);
    quint16 port() const;
    // "http://127.0.0.1:PORT" (https for a TLS server) followed by path; host replaces 127.0.0.1.
    QUrl url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;
    int connectionCount() const { return server_.connections; }

    // Adds the test certificate to the CA certificates every new request trusts.
    static void trustTestCertificate();

    // Unknown paths answer 404 with an empty body.
    void setRoute(const QByteArray& path, const QByteArray& body,
                  const QByteArray& contentType = "text/html; charset=utf-8");
    void setRoute(const QByteArray& path, const Response& response);
    void setHandler(const QByteArray& path, Handler handler);
    void setRawHandler(const QByteArray& path, RawHandler handler);

    QList<Request> requests() const { return requests_; }
    QList<Request> requestsFor(const QByteArray& path) const;
    void clearRequests() { requests_.clear(); }

signals:
    void requestReceived(const QByteArray& path);

private:
    void onNewConnection();
    void processBuffer(class QTcpSocket* socket);

    LocalTcpServer server_;
    QHash<QByteArray, Handler> handlers_;
    QHash<QByteArray, RawHandler> rawHandlers_;
    QList<Request> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

#endif
