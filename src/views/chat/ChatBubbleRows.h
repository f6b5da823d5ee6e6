#pragma once

#include "models/ChatMessage.h"

class QWidget;
class RunCommands;
class WorkspaceStore;

// The transcript rows that have no state of their own beyond what they were made from.
// Each takes the message of its role and never returns null.
namespace ChatBubbleRows {

// A folded log block under the text's first line, in green.
QWidget* toolLog(const ChatMessage& message, QWidget* parent);
// A folded cyan log block for a work item; a muted line for a plain trace text.
QWidget* workTrace(const ChatMessage& message, QWidget* parent);
// The formatted reply on a green card.
QWidget* jobComplete(WorkspaceStore& workspace, const ChatMessage& message, QWidget* parent);
// The progress text on a cyan strip.
QWidget* jobProgress(const ChatMessage& message, QWidget* parent);
// The canvas chip of a message with canvas content. Its open button and each time it
// is shown open the code in the canvas.
QWidget* canvas(WorkspaceStore& workspace, const ChatMessage& message, QWidget* parent);
// The plan-choice card of a message with a choice, unfolded.
QWidget* planChoice(RunCommands& runs, const ChatMessage& message, QWidget* parent);

} // namespace ChatBubbleRows
