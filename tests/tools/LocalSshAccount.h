#pragma once

#include <QString>

// A local account with a password, for password logins against LocalSshServer (needs
// root). Each one has a name of its own ("duzivessh-<pid>-<random>", or with "_"), so that two test
// runs on one machine never share or delete each other's account. It is removed when the
// object goes away, which a failed assertion does not prevent, at process exit if the
// object never went away, and by the next run when a crashed run left it behind.
class LocalSshAccount {
public:
    // `any`: a password with a quote and a blank inside, so that nothing along the way may
    // re-split it. `words`: a name and a password of word characters only, as a chat
    // message names them ("password is … for name@host").
    enum class Spelling { any, words };

    explicit LocalSshAccount(const QString& home, Spelling spelling = Spelling::any);
    ~LocalSshAccount();
    LocalSshAccount(const LocalSshAccount&) = delete;
    LocalSshAccount& operator=(const LocalSshAccount&) = delete;

    bool ok() const { return m_ok; }
    QString name() const { return m_name; }
    QString password() const { return m_password; }

    // Removes the accounts of runs whose process has ended.
    static void removeLeftovers();

private:
    QString m_name;
    QString m_password;
    bool m_ok = false;
};
