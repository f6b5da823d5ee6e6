#pragma once

#include <QProcessEnvironment>
#include <QString>

// A fresh HOME for one child of the agent-run benchmark: the XDG folders, and a
// defaults file that points every model endpoint and the vendor's sync servers at the
// scripted server on 127.0.0.1, with one agent loop per request (no hyper army, a team
// of one) and the agent CPU cap lifted (the throttle counts the application itself).
class BenchHome {
public:
    // Creates the folders of `root` and seeds its defaults (kept: what is there already).
    BenchHome(const QString& root, int modelPort);

    QString root() const { return m_root; }
    // Points this process's environment at the home, before the application starts:
    // offscreen, the install gate skipped (as the installed copy runs), no session bus.
    void enter() const;
    // The same environment for a child program (the shipped one), on `platform`
    // ("offscreen", or "xcb" with `display`).
    QProcessEnvironment environment(const QString& platform, const QString& display = {}) const;
    bool ok() const { return m_ok; }

    // Writes `chats` chats of two messages each and then one chat of `longChat`
    // messages, which is left as the chat to reopen at the next start, through the
    // application's own store, in the home entered.
    static bool seedHistory(int chats, int longChat);

private:
    QString m_root;
    bool m_ok = false;
};
