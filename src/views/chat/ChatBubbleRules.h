#pragma once

#include "models/ChatMessage.h"
#include "services/jobs/AgentTaskManager.h"
#include "views/agent/DerozuLiveChatPanelViewModel.h"

#include <QString>
#include <optional>

// What a chat row shows, decided without pixels: which messages draw nothing, the tool
// log's title and symbol, the canvas chip's language and the live task a user message
// carries. Every function here reads model or tool text in linear time.
namespace ChatBubbleRules {

inline constexpr int kToolLogTitleLength = 56;

// An agent reply that is nothing but tool-call JSON.
bool isToolCallOnly(const QString& text);
// A reply still streaming, which is the model's own text and has no failure kind yet:
// nothing but tool-call JSON, or its unstripped text begins with "Error:" (exact case).
bool isHiddenAgentReply(const QString& text);
// True when the message's row is empty: an assistant row that is only tool-call JSON or
// that the engine wrote as a quiet failure (the panel's failure watch reacts to it, the
// transcript draws nothing), a hidden streaming reply, a canvas message without
// content, a media message without a path, a plan-choice message without a choice.
bool showsNothing(const ChatMessage& message);

// The symbol of a tool-log row, by the text's exact, case-sensitive beginning.
QString toolLogIcon(const QString& text);
// The first line of a tool log (a "\r\n" ends it too), cut to 56 characters.
QString toolLogTitle(const QString& text);

// The chip's language: the label of the path's language, "Code" without a path.
QString canvasLanguage(const std::optional<QString>& canvasPath);

// What a work-trace row unfolds to: the detail, else the path, else the label.
QString workTraceContent(const AgentWorkItem& item);

// The live task a user message's bubble shows: the one linked to the message, else the
// one carrying out the message's job.
std::optional<AgentTaskManager::ManagedTask> linkedTask(const AgentTaskManager& tasks, const ChatMessage& message);
// That task alone as the live run block draws it; it runs exactly while its status is
// running.
DerozuLiveChatPanelInputs liveTaskInputs(const AgentTaskManager::ManagedTask& task);

} // namespace ChatBubbleRules
