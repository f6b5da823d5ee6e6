#pragma once

#include <QtGlobal>
#include <memory>

class ActivityRecorder;
class LiveState;
class LiveStateHost;

// Keeps the live status fresh while a request runs and nothing else reports: every 3
// seconds, after 2 quiet seconds, one beat says what the agent is about, in the status
// and in one heartbeat row of the live feed.
class LiveHeartbeat {
public:
    LiveHeartbeat(LiveState& live, LiveStateHost& host, ActivityRecorder& recorder);

    // Starts the beats afresh; they end by themselves once the engine stops running.
    void start();
    void stop();
    bool isRunning() const { return bool(m_heartbeatTask); }

private:
    void beat();

    LiveState& m_live;
    LiveStateHost& m_host;
    ActivityRecorder& m_recorder;
    std::shared_ptr<void> m_heartbeatTask;
    qint64 m_heartbeatTick = 0;
};
