#pragma once

#include "models/ChatMessage.h"

#include <QList>
#include <QString>
#include <optional>

// After a crash users write "continue where you left off" rather than repeating their
// request; those words must never become the agent's task. The router tells such a
// meta-resume prompt apart from a real request, remembers the last real request with
// its project folder in the user defaults, and finds the request to resume. Main thread
// only; its only state is the two user-defaults values.
namespace CrashResumeRouter {

// The request to resume and the project folder it belongs to.
struct ResumeTask {
    QString prompt;
    std::optional<QString> projectPath;

    bool operator==(const ResumeTask&) const = default;
};

// The text only asks to resume earlier work.
bool isMetaResumePrompt(const QString& text);

// Remembers a real request (at least 12 characters once trimmed, not a meta prompt)
// and, when it came with a usable folder, that folder; a request without a usable
// folder keeps the folder remembered before.
void rememberActionable(const QString& prompt, const std::optional<QString>& projectPath);

// The request to resume for a meta prompt, from the first source that has one: the
// remembered request, the current chat (newest first), the engine's last prompt, the
// newest stored chat of the registered ChatDirectory. Nothing when none of them holds a real request.
std::optional<ResumeTask> resolve(const QList<ChatMessage>& chatMessages, const QString& lastUserPrompt,
                                  const std::optional<QString>& sessionProjectPath);

} // namespace CrashResumeRouter
