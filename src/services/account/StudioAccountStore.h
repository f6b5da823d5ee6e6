#pragma once

#include "platform/SecretCache.h"
#include "platform/Setting.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DuziveServerStore;

// The one account session of the vendor cloud on this machine: the e-mail, the tenant id
// the server assigned and the account token (empty: nobody is signed in). It signs in and
// signs up over the API bases of DuziveServerStore, and keeps the session in its
// properties and, for the token, in the secret store only; the e-mail and tenant id also
// go to two user defaults and to the file "account/session.json" (mode 0600) under the
// data folder. A token that an earlier release left in that file moves into the secret
// store on the first read and then leaves the file.
//
// Lives on the main thread. The requests, the keyring and the file writes run on the
// work pool; the session file is read at creation, the keyring afterwards, so a session
// kept only in the keyring appears shortly after start (userTokenChanged tells).
class StudioAccountStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(QString tenantId READ tenantId NOTIFY tenantIdChanged)
    Q_PROPERTY(QString userToken READ userToken NOTIFY userTokenChanged)

public:
    static inline const Setting<QString> emailSetting{"duzive.userEmail", QString()};
    static inline const Setting<QString> tenantIdSetting{"duzive.userTenantId", QString()};
    // Where an older defaults file kept the token; moved into the secret store on sight.
    static inline const Setting<QString> defaultsTokenSetting{"duzive.userToken", QString()};

    // The token in the secret store: the device envelope reads it from there.
    static SecretKey tokenSecret();
    // The item of an earlier release, moved into the session once and then deleted.
    static SecretKey legacySecret();

    static inline const QString networkErrorText =
        QStringLiteral("Network error — check Wi\u2011Fi and try Local Server in Settings.");
    static inline const QString unreachableText =
        QStringLiteral("Could not reach server — check network or server settings.");

    static StudioAccountStore& shared();
    // Restores the session (the file at once, the secret store on the pool). The
    // application uses shared(); tests make their own over servers of their own.
    explicit StudioAccountStore(QObject* parent = nullptr);
    explicit StudioAccountStore(DuziveServerStore& servers, QObject* parent = nullptr);
    ~StudioAccountStore() override;

    QString email() const { return m_email; }
    QString tenantId() const { return m_tenantId; }
    QString userToken() const { return m_userToken; }

    // Nothing on success (the session is saved), else the text to show.
    QCoro::Task<std::optional<QString>> login(QString email, QString password);
    QCoro::Task<std::optional<QString>> signUp(QString email, QString password, QString name);

    void save(const QString& email, const QString& tenantId, const QString& token);

    // The data folder of a usable install, else ~/DUZIVE/Data, then "account/session.json".
    static QString sessionFilePath();

    // Whether `base` may be sent a credential (the password, the account token): https,
    // this machine, or one of `userChosenBases`; a plain-http base no one picked may
    // not, since anyone on the way reads it. Any thread.
    static bool mayCarryPassword(const QString& base, const QStringList& userChosenBases);

    // True while the restore still waits for the secret store.
    bool isRestoring() const { return m_restoring; }
    // Blocks until the session-file writes queued so far are on disk (tests, shutdown).
    void waitForFileWrites();

Q_SIGNALS:
    void emailChanged(const QString& email);
    void tenantIdChanged(const QString& tenantId);
    void userTokenChanged(const QString& token);
    // The restore at creation has finished, whatever it found.
    void restoreFinished();

public:
    struct Session {
        QString email;
        QString tenantId;
        QString token;
    };

private:
    enum class Endpoint { login, signUp };

    void load();
    QCoro::Task<> restoreFromSecrets();
    // `tokenStored` runs once the secret store has taken the token.
    void apply(const Session& session, std::function<void()> tokenStored = {});
    void publish(const Session& session);
    void writeDefaults(const Session& session, std::function<void()> tokenStored = {});
    void persistSessionFile(const Session& session);
    QCoro::Task<std::optional<QString>> authenticate(Endpoint endpoint, QString email, QString password, QString name);

    DuziveServerStore& m_servers;
    QString m_email;
    QString m_tenantId;
    QString m_userToken;
    bool m_restoring = false;
    quint64 m_saves = 0; // a restore that finishes after a sign-in must not undo it
    QFuture<void> m_lastWrite;
};
