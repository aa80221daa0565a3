#pragma once
// The web transfers live in a small library of their own (netmodule/),
// opened on the first download: the program starts without loading the
// toolkit's network library and the libraries it brings (proxies, Kerberos,
// name resolution), which only a download needs. A transfer's reply is a
// device to read as it arrives; the calls below give what the device alone
// does not tell.
#include <functional>

#include <QByteArray>
#include <QIODevice>
#include <QMetaObject>
#include <QUrl>

namespace tme {

enum class NetEvent { MetaDataChanged, Finished };
enum class NetError { None, Cancelled, Timeout, Other };

struct NetCalls {
    // A GET of url that never answers from a cache and follows redirects only
    // as safely as the first address; each pause of the transfer longer than
    // transferTimeoutMs ends it. The reply belongs to the caller
    // (deleteLater).
    QIODevice* (*Get)(const QUrl& url, int transferTimeoutMs, const QString& userAgent);
    // Ends the transfer at once (its error then Cancelled, unless it ended
    // before); the reply finishes.
    void (*Abort)(QIODevice* reply);
    bool (*IsFinished)(QIODevice* reply);
    // The length the answer's header gives; -1 when it gives none.
    qint64 (*ContentLength)(QIODevice* reply);
    // The answer's status code (0 before the header or without one).
    int (*HttpStatus)(QIODevice* reply);
    NetError (*Error)(QIODevice* reply);
    // Calls f in context's thread at each such event of the reply.
    QMetaObject::Connection (*On)(QIODevice* reply, NetEvent event, QObject* context, std::function<void()> f);
};

// The calls of the transfers' library, opened on the first call; null when
// it cannot be opened.
const NetCalls* NetModule();

} // namespace tme
