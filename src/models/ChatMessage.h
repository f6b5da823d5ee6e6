#pragma once

#include "models/AgentWorkItem.h"
#include "models/ChatAttachment.h"
#include "models/PlanChoicePayload.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// What kind of row of the live chat a message is. The cases have no raw values; the
// chat files keep the case name.
enum class ChatMessageRole {
    user,
    assistant,
    toolLog,
    streaming, // a placeholder while a reply is being produced; never stored
    canvas,
    media,
    jobComplete,
    jobProgress,
    planChoice,
    workTrace,
};

QString caseName(ChatMessageRole role);
// Exact, case-sensitive match of a case name.
std::optional<ChatMessageRole> chatMessageRoleFromCaseName(const QString& name);
const std::array<ChatMessageRole, 10>& allChatMessageRoles();

// What failure an assistant row reports, decided by the engine when it writes the row,
// so that the views and a reopened chat never read its wording. The session files keep
// the raw name; a row without one is no failure.
enum class ChatFailureKind {
    none,
    // A failure handed to the silent fixer and not drawn (a reply beginning "Error:").
    quiet,
    // Something a run stumbled over and worked around (a slow model, a retry, a missing
    // scheme): shown, and dropped when the chat is opened again.
    recoverable,
    // A failure the chat shows and keeps.
    failed,
};

QString toRaw(ChatFailureKind kind); // "none", "quiet", "recoverable", "failed"
std::optional<ChatFailureKind> chatFailureKindFromRaw(const QString& raw);

// One row of the live chat transcript.
struct ChatMessage {
    using Role = ChatMessageRole;

    QUuid id;
    Role role = Role::user;
    QString text;
    QList<ChatAttachment> attachments;
    std::optional<QString> canvasPath;
    std::optional<QString> canvasContent;
    std::optional<QString> mediaPath;
    std::optional<QUuid> jobID; // the AgentJob of a job row
    std::optional<PlanChoicePayload> planChoice;
    bool planChoiceResolved = false;
    std::optional<QString> planChoiceSelectionLabel;
    std::optional<AgentWorkItem> workItem;
    QDateTime date;
    // DUZIVE's own words (a reply it composed, not the model's): its Markdown emphasis
    // and code marks are shown rendered, where a model's text is shown as written.
    bool appWritten = false;
    ChatFailureKind failure = ChatFailureKind::none;

    // The texts the row shows (each a QString or a std::optional<QString>; `self` is a
    // message or a const one): what the live state masks on the way in and what the sink
    // test fills with secrets, so a text field added here is masked and tested. The paths
    // name files; the attachments are the user's files, not shown as text.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.text);
        visit(self.canvasContent);
        visit(self.planChoiceSelectionLabel);
        if (self.planChoice)
            PlanChoicePayload::forEachText(*self.planChoice, visit);
        if (self.workItem)
            AgentWorkItem::forEachText(*self.workItem, visit);
    }

    bool operator==(const ChatMessage&) const = default;
};
// Every member is a Qt value or an optional one, and none points into the message itself:
// a list of messages may move them as bytes when it grows. (A long chat is restored a
// slice at a time in front of what is shown, and each time its list grows every message
// in it moves.)
Q_DECLARE_TYPEINFO(ChatMessage, Q_RELOCATABLE_TYPE);
