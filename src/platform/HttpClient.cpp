/*
 * Runs one HTTP transfer on the calling thread, driving a pooled pair of libcurl handles until the
 * reply is complete, fails or is cancelled. send() takes the pair for the URL's origin, points
 * curl at buffers in its own stack frame, then alternates multi_perform and multi_poll while the
 * two append callbacks fill the Response. A finished transfer returns the pair to the pool; a
 * cancel or transport error closes it. An HTTP status such as 404 still counts as finished, since
 * the status does not feed into `error`.
 */
#include "platform/HttpClient.h"

#include "platform/CancelToken.h"
#include "platform/CurlLibrary.h"
#include "platform/HttpConnectionPool.h"

#include <QUrl>

#include <cstdlib>
#include <memory>

namespace HttpClient {

namespace {

// Loopback never goes through a proxy, whatever the environment says; the user's own
// exceptions are kept because setting the option replaces theirs.
QByteArray noProxyList()
{
    QByteArray list = "localhost,127.0.0.0/8,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const QByteArray own = qgetenv(name).trimmed();
        if (!own.isEmpty()) {
            list += ',' + own;
            break;
        }
    }
    return list;
}

TransportError classify(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return TransportError::None;
    case CURLE_COULDNT_CONNECT:
        return TransportError::ConnectionRefused;
    case CURLE_COULDNT_RESOLVE_HOST:
        return TransportError::HostNotFound;
    case CURLE_OPERATION_TIMEDOUT:
        return TransportError::TimedOut;
    // A connection that opened but broke before the full answer: a body shorter than its
    // Content-Length, for example, ends as CURLE_PARTIAL_FILE.
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return TransportError::ConnectionLost;
    default:
        return TransportError::Other;
    }
}

// curl calls this once per piece of the body, with `target` from CURLOPT_WRITEDATA. Returning less
// than it was given would make curl abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t appendHeader(char* data, size_t size, size_t count, void* target)
{
    auto* headers = static_cast<QList<QPair<QByteArray, QByteArray>>*>(target);
    // curl's data has no terminating zero, so the length is passed. Trimming removes the line end;
    // the blank line that closes a header block becomes empty and is skipped below.
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // A new status line starts a new header block (after "100 Continue" or a proxy's
    // CONNECT answer): only the final response's headers are kept.
    if (line.startsWith("HTTP/")) {
        headers->clear();
    } else {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers->append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

// The key under which a finished transfer's connection waits for the next request.
QByteArray originOf(const QString& url)
{
    const QUrl parsed(url);
    // Text without a usable host serves as its own key, which leaves it to curl to report what is
    // wrong with the URL.
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url.toUtf8();
    const QString scheme = parsed.scheme().toLower();
    const int port = parsed.port(scheme == QLatin1String("https") ? 443 : 80);
    return (scheme + QLatin1String("://") + parsed.host().toLower() + QLatin1Char(':')
            + QString::number(port))
        .toUtf8();
}
struct ListDeleter {
    void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};

// Builds the list that CURLOPT_HTTPHEADER reads during the transfer. The caller owns it and frees
// it afterwards.
curl_slist* headerList(const Request& request)
{
    curl_slist* list = nullptr;
    bool hasExpect = false;
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        if (name.compare("Expect", Qt::CaseInsensitive) == 0)
            hasExpect = true;
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            hasContentType = true;
        // "Name;" is curl's way of sending a header with an empty value.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        // curl copies the text, so `line` may go out of scope. The returned head has to replace
        // `list`, which starts as null.
        list = curl().slist_append(list, line.constData());
    }
    // No "Expect: 100-continue" round trip for large bodies unless asked for.
    if (!hasExpect)
        list = curl().slist_append(list, "Expect:");
    // curl would label every body as a form; a body is only what the caller says it is.
    if (!hasContentType)
        list = curl().slist_append(list, "Content-Type:");
    return list;
}

// curl keeps the pointers: `method` and `body` must outlive the transfer.
void setMethodAndBody(CURL* easy, const QByteArray& method, const QByteArray& body)
{
    // POST, PUT and PATCH take this path even without a body, so that they announce a length of 0.
    // Another method, such as DELETE, takes it only when it has a body.
    const bool sendsBody = !body.isEmpty() || method == "POST" || method == "PUT"
                        || method == "PATCH";
    if (sendsBody) {
        // An explicit size lets the body contain zero bytes; otherwise curl would measure it as a
        // C string.
        curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl().easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
        // CURLOPT_POSTFIELDS already selects POST; for other methods only the word in the request
        // line is replaced.
        if (method != "POST")
            curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method == "HEAD") {
        // Naming HEAD as a custom request would leave curl waiting for a body that does not come.
        curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET") {
        curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }
}

Response failed(TransportError error, const QString& text)
{
    Response response;
    response.error = error;
    response.errorText = text;
    return response;
}

} // namespace

QByteArray Response::header(const QByteArray& name) const
{
    // Overwriting on each match makes the last one win; an absent header returns an empty array.
    QByteArray found;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            found = value;
    }
    return found;
}

Response send(const Request& request)
{
    // Checked before a pair is taken, so a request cancelled early costs no handle.
    if (request.cancel && request.cancel->isCancelled())
        return failed(TransportError::Cancelled, describe(TransportError::Cancelled));

    if (!CurlLibrary::get())
        return failed(TransportError::Other, CurlLibrary::loadError());
    const QByteArray origin = originOf(request.url);
    const HttpConnectionPool::Handles handles = HttpConnectionPool::take(origin);
    if (!handles)
        return failed(TransportError::Other, QStringLiteral("could not start libcurl"));

    // curl writes into `response` and `errorBuffer` through raw pointers, so both stay in place
    // until the pair is reset or closed.
    Response response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    // The option copies only the pointer: these must outlive the transfer.
    const QByteArray method = request.method.toUpper().toLatin1();
    const QByteArray noProxy = noProxyList();
    std::unique_ptr<curl_slist, ListDeleter> headers(headerList(request));

    CURL* handle = handles.easy;
    CURLM* multi = handles.multi;
    curl().easy_setopt(handle, CURLOPT_URL, url.constData());
    // Keeps curl from using signals, which act on the whole process and are unsuitable with
    // several threads.
    curl().easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(handle, CURLOPT_NOPROXY, noProxy.constData());
    curl().easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl().easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendBody);
    curl().easy_setopt(handle, CURLOPT_WRITEDATA, &response.body);
    curl().easy_setopt(handle, CURLOPT_HEADERFUNCTION, &appendHeader);
    curl().easy_setopt(handle, CURLOPT_HEADERDATA, &response.headers);
    // curl reads 0 as no limit, so the total time limit holds only for a positive `timeout`.
    curl().easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    if (request.connectTimeout.count() > 0)
        curl().easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeout.count()));
    setMethodAndBody(handle, method, request.body);

    curl().multi_add_handle(multi, handle);
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    // A failure of the multi interface has no CURLcode. CURLE_FAILED_INIT makes classify() answer
    // Other, and the text placed in `errorBuffer` becomes the errorText.
    const auto multiFailed = [&](CURLMcode code) {
        result = CURLE_FAILED_INIT;
        qstrncpy(errorBuffer, curl().multi_strerror(code), CURL_ERROR_SIZE);
    };
    {
        // cancel() wakes the poll below at once; removing the callback when the scope
        // ends waits for a running one, so the multi handle is still alive for it.
        CancelCallbackScope wake(request.cancel, [multi] { curl().multi_wakeup(multi); });
        while (true) {
            // Tested after the callback is registered, which catches a cancel that came before it.
            // One that arrives between this test and the poll is not lost either: curl remembers
            // the wakeup and the next poll returns at once.
            if (request.cancel && request.cancel->isCancelled()) {
                cancelled = true;
                break;
            }
            int running = 0;
            const CURLMcode performed = curl().multi_perform(multi, &running);
            if (performed != CURLM_OK) {
                multiFailed(performed);
                break;
            }
            // The multi handle drives a single transfer, so zero running means this one has ended,
            // well or badly; its message tells which.
            if (running == 0) {
                int left = 0;
                while (CURLMsg* message = curl().multi_info_read(multi, &left)) {
                    if (message->msg == CURLMSG_DONE)
                        result = message->data.result;
                }
                break;
            }
            // curl shortens this wait to its own next deadline (the time-outs).
            const CURLMcode polled = curl().multi_poll(multi, nullptr, 0, 1000, nullptr);
            if (polled != CURLM_OK) {
                multiFailed(polled);
                break;
            }
        }
    }
    // Every way out of the loop passes here: the easy handle must leave the multi handle before it
    // is cleaned up, or reset and added again by a later request.
    curl().multi_remove_handle(multi, handle);

    // Drops whatever part of the answer had arrived, and closes the connection because unread data
    // may still be on it.
    if (cancelled) {
        HttpConnectionPool::close(handles);
        return failed(TransportError::Cancelled, describe(TransportError::Cancelled));
    }

    long status = 0;
    // Read even after a failure: a body cut off after "200 OK" gives status 200 with
    // ConnectionLost, and ok() is false. Headers and body received so far stay in the response.
    curl().easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    response.error = classify(result);
    if (response.error != TransportError::None) {
        // The buffer holds curl's detailed message when there is one; the general text for the
        // code stands in when it is empty.
        response.errorText = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                            : QString::fromUtf8(curl().easy_strerror(result));
        HttpConnectionPool::close(handles);
    } else {
        // curl keeps the connection open only when the server allows it.
        HttpConnectionPool::giveBack(origin, handles);
    }
    return response;
}

QString describe(TransportError error)
{
    switch (error) {
    case TransportError::None:
        return QStringLiteral("No error.");
    case TransportError::ConnectionRefused:
        return QStringLiteral("The connection was refused.");
    case TransportError::HostNotFound:
        return QStringLiteral("The server's host name could not be found.");
    case TransportError::TimedOut:
        return QStringLiteral("The request timed out.");
    case TransportError::ConnectionLost:
        return QStringLiteral("The connection was lost.");
    case TransportError::Cancelled:
        return QStringLiteral("The request was cancelled.");
    // Falls to the general sentence below, which also answers a value outside the enum.
    case TransportError::Other:
        break;
    }
    return QStringLiteral("A network error occurred.");
}

} // namespace HttpClient
