// The web transfers over the toolkit's network library, in a library of
// their own that the program opens on its first download
// (platform/NetModule.h).
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "platform/NetModule.h"

namespace {

using tme::NetCalls;
using tme::NetError;
using tme::NetEvent;

// The one manager is made on the first call and then shared by all transfers. The application
// object owns and deletes it, so the first call must come after that object exists and no call may
// follow its end.
QNetworkAccessManager& Manager() {
    static QNetworkAccessManager* const m = [] {
        auto* n = new QNetworkAccessManager(QCoreApplication::instance());
        // Redirects are followed, except one that would lead from https down to http.
        n->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return n;
    }();
    return *m;
}

// The cast is unchecked, so each device passed to these calls must be one that Get returned.
QNetworkReply* Reply(QIODevice* d) { return static_cast<QNetworkReply*>(d); }

// Returns at once with a transfer that goes on in the event loop; Qt leaves it to the caller to
// delete the reply.
QIODevice* Get(const QUrl& url, int transferTimeoutMs, const QString& userAgent) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setTransferTimeout(transferTimeoutMs);
    return Manager().get(request);
}

void Abort(QIODevice* reply) { Reply(reply)->abort(); }

bool IsFinished(QIODevice* reply) { return Reply(reply)->isFinished(); }

// Gives -1 when the server named no length, so that an unknown size differs from an empty body of
// 0.
qint64 ContentLength(QIODevice* reply) {
    const QVariant length = Reply(reply)->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

// An absent status converts to 0, as when no HTTP answer has come yet.
int HttpStatus(QIODevice* reply) {
    return Reply(reply)->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

NetError Error(QIODevice* reply) {
    switch (Reply(reply)->error()) {
    case QNetworkReply::NoError: return NetError::None;
    case QNetworkReply::OperationCanceledError: return NetError::Cancelled;
    case QNetworkReply::TimeoutError: return NetError::Timeout;
    default: return NetError::Other;
    }
}

// The link ends when either the reply or the context is destroyed, so f never outlives its
// context.
QMetaObject::Connection On(QIODevice* reply, NetEvent event, QObject* context, std::function<void()> f) {
    if (event == NetEvent::Finished) return QObject::connect(Reply(reply), &QNetworkReply::finished, context, std::move(f));
    return QObject::connect(Reply(reply), &QNetworkReply::metaDataChanged, context, std::move(f));
}

// The entries are positional and must keep the order of the fields in NetCalls.
const NetCalls kCalls{Get, Abort, IsFinished, ContentLength, HttpStatus, Error, On};

} // namespace

extern "C" __attribute__((visibility("default"))) const NetCalls* ThreadmoorNetCalls() { return &kCalls; }
