#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// Decides whether a server base may be sent what is private to the user: a password, the
// account token, the chats, the agent's live state, the pairing code. An https base may,
// so may this machine (localhost, 127.0.0.0/8, ::1) and a base the user chose; a plain
// http base that no one picked on purpose may not, since anyone on the way can read what
// goes there. Callable from any thread.
class PrivateDataDestination {
public:
    // `userChosenBases`: the bases the user entered or picked, compared as exact texts.
    explicit PrivateDataDestination(QStringList userChosenBases);

    bool allows(const QString& base) const;

    // `bases` without the refused ones, in order. Each refusal is logged as a warning,
    // "[component] " first and naming `what` was held back and from which base (its
    // credentials masked); once per component, base and kind of data in a process, so
    // that a push every second does not fill the log.
    QStringList allowedOf(const QStringList& bases, const QString& component, const QString& what) const;

    // localhost, a 127.x.y.z address or ::1, written as such (no name is looked up).
    static bool isLoopback(const QUrl& url);

private:
    QStringList m_userChosenBases;
};
