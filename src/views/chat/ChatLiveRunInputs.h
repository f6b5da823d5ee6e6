#pragma once

#include "models/AgentTodoSnapshot.h"
#include "views/agent/DerozuLiveChatPanelViewModel.h"

#include <QList>

class LiveState;
class RunCommands;
class UserTaskQueue;
struct UserTaskItem;

// What the transcript's live run block is built from: the engine's live state and the
// user's to-do list, read afresh on every change.
namespace ChatLiveRunInputs {

// A run in progress, or thinking lines or trace events that outlive it.
bool isShown(const LiveState& live);
// Only the foreground run counts as running: concurrent tasks alone do not spin the block.
bool runningFlag(const LiveState& live, const RunCommands& runs);
// One snapshot per item, same order: upper-case UUID text, raw status and priority words.
QList<AgentTodoSnapshot> todoSnapshots(const QList<UserTaskItem>& displayItems);
DerozuLiveChatPanelInputs inputs(const LiveState& live, const RunCommands& runs, const UserTaskQueue& queue);

} // namespace ChatLiveRunInputs
