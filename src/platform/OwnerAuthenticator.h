#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

class QObject;

// Proves that the person at the screen is the owner of this account before a stored
// secret is shown in clear. Every call asks again: nothing is remembered between calls.
class OwnerAuthenticator {
public:
    virtual ~OwnerAuthenticator() = default;

    // Asks on the main thread without blocking it; true only when the owner proved it,
    // false when the question was cancelled or the proof failed. `context` is the object
    // the awaiting coroutine works on (see runBlocking).
    virtual QCoro::Task<bool> authenticate(QObject* context) = 0;

    // The installed authenticator, else the login password checked through PAM.
    static std::shared_ptr<OwnerAuthenticator> shared();
    // Replaces it (tests); nullptr restores the default.
    static void install(std::shared_ptr<OwnerAuthenticator> authenticator);
};

// The user's own login password, typed into a password dialog ("Reveal vault
// credential") and checked through PAM on the pool: the dialog is window-modal on the
// main thread, the check (which may take seconds after a wrong password) runs off it.
class PamOwnerAuthenticator final : public OwnerAuthenticator {
public:
    // The account this process runs as, checked with the "login" service.
    PamOwnerAuthenticator();
    // Another account or service (tests).
    PamOwnerAuthenticator(QString user, QString service);

    QCoro::Task<bool> authenticate(QObject* context) override;

    // Blocking: whether `password` is `user`'s password for the PAM `service`.
    static bool checkPassword(const QString& service, const QString& user, const QString& password);
    // The login name of the account this process runs as; empty when it has none.
    static QString currentUser();

private:
    QString m_user;
    QString m_service;
};
