#include "services/account/StudioAccountStore.h"

#include "platform/HttpClient.h"
#include "platform/JsonFile.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/WorkPool.h"
#include "services/account/DuziveServerStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/PrivateDataDestination.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <chrono>

namespace {

const QString kEmail = QStringLiteral("email");
const QString kTenantId = QStringLiteral("tenant_id");
const QString kToken = QStringLiteral("token");

// What one base answered.
struct Answer {
    bool replied = false; // false: no connection, time-out and the like
    bool http = false;    // a reply with an HTTP status line
    int status = 0;
    QJsonObject body;     // empty when the body is no JSON object
};

std::optional<QUrl> httpUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

Answer send(const QUrl& url, const QByteArray& body, std::chrono::seconds timeout)
{
    HttpClient::Request request;
    request.method = QStringLiteral("POST");
    request.url = url.toString(QUrl::FullyEncoded);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body;
    request.timeout = timeout;
    request.cancel = &WorkPool::shutdownToken();
    const HttpClient::Response response = HttpClient::send(request);
    Answer answer;
    if (response.error != HttpClient::TransportError::None)
        return answer;
    answer.replied = true;
    answer.http = response.status > 0;
    answer.status = response.status;
    answer.body = QJsonDocument::fromJson(response.body).object();
    return answer;
}

bool isSuccess(const Answer& answer)
{
    return answer.http && answer.status <= 399 && !answer.body.isEmpty()
        && answer.body.value(QStringLiteral("ok")) == QJsonValue(true) && answer.body.value(kToken).isString();
}

// The file keeps what is not secret; the token lives in the secret store only.
QJsonObject sessionFileJson(const StudioAccountStore::Session& session)
{
    return {{kEmail, session.email}, {kTenantId, session.tenantId}};
}

// The e-mail and tenant id required as texts; a token, which only a file of an earlier
// release holds, optional but a text when present.
std::optional<StudioAccountStore::Session> sessionFromJson(const QJsonObject& object)
{
    const QJsonValue email = object.value(kEmail);
    const QJsonValue tenant = object.value(kTenantId);
    const QJsonValue token = object.value(kToken);
    if (!email.isString() || !tenant.isString() || !(token.isString() || token.isUndefined()))
        return std::nullopt;
    return StudioAccountStore::Session{email.toString(), tenant.toString(), token.toString()};
}

// The earlier release's item: "token" required and not empty, the rest optional texts.
std::optional<StudioAccountStore::Session> legacySession(const QString& data)
{
    const QJsonObject object = QJsonDocument::fromJson(data.toUtf8()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
    }
    const QString token = object.value(kToken).toString();
    if (token.isEmpty())
        return std::nullopt;
    return StudioAccountStore::Session{object.value(kEmail).toString(), object.value(kTenantId).toString(), token};
}

} // namespace

SecretKey StudioAccountStore::tokenSecret()
{
    return {QStringLiteral("DUZIVE"), QStringLiteral("duzive.userToken")};
}

SecretKey StudioAccountStore::legacySecret()
{
    return {QStringLiteral("com.duzive.studio.account"), QStringLiteral("primary")};
}

StudioAccountStore& StudioAccountStore::shared()
{
    static StudioAccountStore* instance = new StudioAccountStore();
    return *instance;
}

StudioAccountStore::StudioAccountStore(QObject* parent)
    : StudioAccountStore(DuziveServerStore::shared(), parent)
{
}

StudioAccountStore::StudioAccountStore(DuziveServerStore& servers, QObject* parent)
    : QObject(parent)
    , m_servers(servers)
{
    load();
}

StudioAccountStore::~StudioAccountStore()
{
    waitForFileWrites();
}

QString StudioAccountStore::sessionFilePath()
{
    DuziveInstallLayout::loadIfNeeded();
    const auto layout = DuziveInstallLayout::cached();
    // A layout whose application or projects folder is gone is not trusted with the session.
    const QString data = DuziveInstallLayout::isUsable() && layout
        ? layout->dataPath
        : DuziveInstallLayout::plainPath(QStringLiteral("~/DUZIVE/Data"));
    return PathText::join(data, QStringLiteral("account/session.json"));
}

void StudioAccountStore::load()
{
    const JsonFile::ReadResult file = JsonFile::read(sessionFilePath(), JsonFile::Shape::Object);
    if (file.loaded()) {
        const auto session = sessionFromJson(file.document.object());
        if (session && !session->token.isEmpty()) {
            // A file of an earlier release: its token moves into the secret store, and
            // leaves the file only once the store has taken it, so that nothing is lost.
            apply(*session, [this] { persistSessionFile({m_email, m_tenantId, QString()}); });
            return;
        }
    }
    m_restoring = true;
    restoreFromSecrets();
}

QCoro::Task<> StudioAccountStore::restoreFromSecrets()
{
    const quint64 savesBefore = m_saves;
    struct Found {
        std::optional<QString> token;
        std::optional<QString> legacy;
    };
    const SecretKey tokenKey = tokenSecret();
    const SecretKey legacyKey = legacySecret();
    // Named, not a temporary inside the co_await: g++ 12 destroys a capturing temporary
    // lambda there twice.
    auto read = [tokenKey, legacyKey] {
        Found result;
        result.token = SecretCache::shared().read(tokenKey.service, tokenKey.account).value();
        if (!result.token || result.token->isEmpty())
            result.legacy = SecretCache::shared().read(legacyKey.service, legacyKey.account).value();
        return result;
    };
    const Found found = co_await runBlocking(this, std::move(read));
    m_restoring = false;
    if (m_saves != savesBefore) {
        Q_EMIT restoreFinished();
        co_return;
    }
    QString token = found.token.value_or(QString());
    if (token.isEmpty())
        token = defaultsTokenSetting.value();
    if (!token.isEmpty()) {
        apply({emailSetting.value(), tenantIdSetting.value(), token});
        persistSessionFile({m_email, m_tenantId, m_userToken});
    } else if (const auto legacy = legacySession(found.legacy.value_or(QString()))) {
        // The old item goes only once the token is safe in its new place.
        apply(*legacy, [legacyKey] { SecretCache::shared().remove(legacyKey.service, legacyKey.account); });
        persistSessionFile(*legacy);
    }
    Q_EMIT restoreFinished();
}

void StudioAccountStore::publish(const Session& session)
{
    if (m_email != session.email) {
        m_email = session.email;
        Q_EMIT emailChanged(m_email);
    }
    if (m_tenantId != session.tenantId) {
        m_tenantId = session.tenantId;
        Q_EMIT tenantIdChanged(m_tenantId);
    }
    if (m_userToken != session.token) {
        m_userToken = session.token;
        Q_EMIT userTokenChanged(m_userToken);
    }
}

void StudioAccountStore::writeDefaults(const Session& session, std::function<void()> tokenStored)
{
    const SecretKey key = tokenSecret();
    auto done = [tokenStored = std::move(tokenStored)](bool stored) {
        if (!stored)
            return;
        // The defaults file is no place for a token, also not one an older release left
        // there; it goes once the secret store holds the session's token.
        defaultsTokenSetting.remove();
        if (tokenStored)
            tokenStored();
    };
    if (session.token.isEmpty())
        SecretCache::shared().remove(key.service, key.account, this, std::move(done));
    else
        SecretCache::shared().set(key.service, key.account, session.token, this, std::move(done));
    emailSetting.set(session.email);
    tenantIdSetting.set(session.tenantId);
}

void StudioAccountStore::apply(const Session& session, std::function<void()> tokenStored)
{
    publish(session);
    writeDefaults(session, std::move(tokenStored));
}

void StudioAccountStore::save(const QString& email, const QString& tenantId, const QString& token)
{
    ++m_saves;
    const Session session{email, tenantId, token};
    publish(session);
    persistSessionFile(session);
    writeDefaults(session);
}

void StudioAccountStore::persistSessionFile(const Session& session)
{
    const QString path = sessionFilePath();
    const QByteArray bytes = QJsonDocument(sessionFileJson(session)).toJson(QJsonDocument::Compact);
    // The writes go one after another, so the last session saved is the one on disk. The
    // file is private from its first byte; a failure leaves the values in memory and in
    // the defaults, and the next save tries again.
    QFuture<void> previous = m_lastWrite;
    m_lastWrite = WorkPool::run([previous, path, bytes]() mutable {
        previous.waitForFinished();
        JsonFile::write(path, bytes, JsonFile::Mode::Private);
    });
}

void StudioAccountStore::waitForFileWrites()
{
    m_lastWrite.waitForFinished();
}

bool StudioAccountStore::mayCarryPassword(const QString& base, const QStringList& userChosenBases)
{
    return PrivateDataDestination(userChosenBases).allows(base);
}

QCoro::Task<std::optional<QString>> StudioAccountStore::login(QString email, QString password)
{
    return authenticate(Endpoint::login, std::move(email), std::move(password), QString());
}

QCoro::Task<std::optional<QString>> StudioAccountStore::signUp(QString email, QString password, QString name)
{
    return authenticate(Endpoint::signUp, std::move(email), std::move(password), std::move(name));
}

QCoro::Task<std::optional<QString>> StudioAccountStore::authenticate(Endpoint endpoint, QString email,
                                                                     QString password, QString name)
{
    const bool isLogin = endpoint == Endpoint::login;
    const QString path = isLogin ? QStringLiteral("/api/auth/desktop-login") : QStringLiteral("/api/auth/desktop-signup");
    const std::chrono::seconds timeout = isLogin ? std::chrono::seconds(20) : std::chrono::seconds(60);
    QJsonObject fields{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    if (!isLogin)
        fields.insert(QStringLiteral("name"), name);
    const QByteArray body = QJsonDocument(fields).toJson(QJsonDocument::Compact);

    // A password goes nowhere that a base no one picked could read it on the way.
    const PrivateDataDestination destination(m_servers.userChosenBases());
    const QStringList bases =
        destination.allowedOf(m_servers.apiBases(), QStringLiteral("Account"), QStringLiteral("the password"));
    QString lastMessage;
    for (const QString& base : bases) {
        const auto url = httpUrl(base + path);
        if (!url)
            continue;
        auto request = [url = *url, body, timeout] { return send(url, body, timeout); }; // named: see above
        const Answer answer = co_await runBlocking(this, std::move(request));
        if (isSuccess(answer)) {
            const QJsonValue tenant = answer.body.value(kTenantId);
            save(email, tenant.isString() ? tenant.toString() : QString(), answer.body.value(kToken).toString());
            co_return std::nullopt;
        }
        const QJsonValue error = answer.body.value(QStringLiteral("error"));
        if (!isLogin) {
            // A sign-up ends at the first server that says why it refused, even silently.
            if (answer.http && error.isString())
                co_return error.toString();
            continue;
        }
        if (!answer.replied)
            lastMessage = networkErrorText;
        else if (!answer.http)
            continue;
        else if (error.isString() && !error.toString().isEmpty())
            lastMessage = error.toString();
        else if (answer.status >= 400)
            lastMessage = QStringLiteral("Server error (%1) at %2").arg(answer.status).arg(base);
    }
    if (isLogin && !lastMessage.isEmpty())
        co_return lastMessage;
    co_return unreachableText;
}
