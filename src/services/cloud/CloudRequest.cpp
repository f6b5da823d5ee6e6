#include "services/cloud/CloudRequest.h"

#include "platform/UrlText.h"
#include "services/account/DuziveServerStore.h"
#include "services/foundation/PrivateDataDestination.h"

#include <QJsonDocument>

namespace CloudRequest {

QStringList privateDataBases(const QString& component, const QString& what)
{
    return privateDataBases(DuziveServerStore::shared().apiBases(), component, what);
}

QStringList privateDataBases(const QStringList& bases, const QString& component, const QString& what)
{
    return PrivateDataDestination(DuziveServerStore::shared().userChosenBases()).allowedOf(bases, component, what);
}

QString endpoint(const QString& base, const QString& path)
{
    return UrlText::httpEndpoint(base, path).value_or(QString());
}

HttpClient::Response postJson(const QString& url, const QJsonObject& body, std::chrono::milliseconds timeout,
                              const CancelToken* cancel)
{
    HttpClient::Request request;
    request.method = QStringLiteral("POST");
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.timeout = timeout;
    request.cancel = cancel;
    return HttpClient::send(request);
}

HttpClient::Response get(const QString& url, std::chrono::milliseconds timeout, const CancelToken* cancel)
{
    HttpClient::Request request;
    request.url = url;
    request.timeout = timeout;
    request.cancel = cancel;
    return HttpClient::send(request);
}

QJsonObject objectOf(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError && document.isObject() ? document.object() : QJsonObject();
}

} // namespace CloudRequest
