#pragma once

#include <QString>

class ActivityRecorder;
class LiveState;

// Plain-text transcripts of the chat and of the live activity, and their copy commands
// (the general clipboard), which note the copy as an activity.
namespace LiveTranscript {

// One block per chat row that says something: "[date] Role: text", with the row's
// attachments on a line of their own.
QString chat(const LiveState& live);
// The live feed's lines, the terminal log and the live status.
QString liveActivity(const LiveState& live);

void copyChat(const LiveState& live, ActivityRecorder& recorder);
void copyLiveActivity(const LiveState& live, ActivityRecorder& recorder);

} // namespace LiveTranscript
