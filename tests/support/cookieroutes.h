#ifndef COOKIEROUTES_H
#define COOKIEROUTES_H

#include "localhttpserver.h"

// The pages the cookie tests browse: "/set" sets a persistent cookie (persist=p1, one day) and a
// session cookie (session=s1), "/later" another persistent one (later=l1), "/check" sets none and
// shows in its request what the browser sent.
inline void serveCookieRoutes(LocalHttpServer& server)
{
    const auto page = [](const QByteArray& body, const QList<QByteArray>& cookies) {
        LocalHttpServer::Response response;
        response.body = "<html><body>" + body + "</body></html>";
        for (const QByteArray& cookie : cookies)
            response.headers << qMakePair(QByteArray("Set-Cookie"), cookie + "; Path=/");
        return response;
    };
    server.setRoute("/set", page("cookies", { "persist=p1; Max-Age=86400", "session=s1" }));
    server.setRoute("/later", page("later", { "later=l1; Max-Age=86400" }));
    server.setRoute("/check", page("check", {}));
}

#endif
