#pragma once

#include "models/ChatMessage.h"
#include "models/StatusKind.h"
#include "views/chat/ChatFailureScan.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// Hands the newest failure the chat shows to the silent fixer, quietly: nothing is
// drawn for it. The panel calls observe() whenever the transcript or the status line
// changes; each distinct failure text in each folder reaches the fixer once, so a
// redraw never repeats a repair that may build or launch a project.
class ChatFailureWatch {
public:
    // Takes the failure text and the project folder. The default runs the silent fix
    // engine on the work pool and drops its result.
    using Fixer = std::function<void(const QString& errorDetail, const QString& projectRoot)>;

    ChatFailureWatch();
    explicit ChatFailureWatch(Fixer fixer);

    // The newest assistant message that reads as a failure, else the status line when its
    // poster said it reports a failure (StatusKind::failed); none otherwise. User messages
    // never count.
    static std::optional<QString> newestFailure(const QList<ChatMessage>& messages, const QString& statusLine,
                                                StatusKind statusKind);
    // An assistant row the engine wrote as a quiet failure (ChatMessage::failure), or one
    // whose words say so (saysFailure). Other roles never count.
    static bool readsAsFailure(const ChatMessage& message);
    // What a reply says in its own words, the model's or a program's it quotes: it
    // begins "error" in any case, or says something does not exist (either apostrophe).
    static bool saysFailure(const QString& text);

    // Calls the fixer with the newest failure and `projectRoot` unless that pair was
    // handed over before. Its answer is newestFailure()'s, though only the rows changed
    // since the last call are read.
    void observe(const QList<ChatMessage>& messages, const QString& statusLine, StatusKind statusKind,
                 const QString& projectRoot);

private:
    // The status line's part of newestFailure().
    static std::optional<QString> statusFailure(const QString& statusLine, StatusKind statusKind);

    // How many handed-over pairs are remembered; the oldest is forgotten first.
    static constexpr int kRememberedFailures = 64;

    Fixer m_fixer;
    ChatFailureScan m_scan;
    QSet<QString> m_seen;
    QList<QString> m_seenOrder;
};
