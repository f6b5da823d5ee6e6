#pragma once

#include "platform/LoginAgent.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class CancelToken;

// The per-user agent that starts DUZIVE when the phone asks while the application is
// closed: "wake_poll.py" (mode 0755) and "wake_agent.json" in the application-support
// folder, run by a login agent named "com.duzive.studio.wake" whose output goes to
// "wake_agent.log" and "wake_agent.err" there. It stays installed after the application
// quits. It is installed only while the user lets the phone wake this computer.
namespace BackgroundWakeAgent {

inline constexpr char kAgentName[] = "com.duzive.studio.wake";
inline constexpr char kScriptName[] = "wake_poll.py";
inline constexpr char kConfigName[] = "wake_agent.json";
inline constexpr char kLogName[] = "wake_agent.log";
inline constexpr char kErrorLogName[] = "wake_agent.err";

struct Inputs {
    QString root;          // the application-support folder (created by the sync)
    QStringList apiBases;  // in the order the application asks them
    QString programName;   // the executable's file name inside the bundle folder
    // Filled by the sync when empty: the machine identifier, and the installed bundle
    // (the install layout's, else "~/DUZIVE/DUZIVE.app").
    QString machineId;
    QString appBundlePath;
};

struct Result {
    bool written = false;   // the configuration and the script were written
    LoginAgent::Outcome agent;
    QString refusal;        // why nothing was written
};

// "wake_agent.json": "machine_id", "app_bundle_path" and "api_bases", pretty-printed.
QByteArray configJson(const Inputs& inputs);

// "[2026-01-31T09:15:00Z] launchctl bootstrap failed (exit 5)" and a newline.
QString failureLine(const QDateTime& when, int status);

// Writes the configuration and the script, then installs and reloads the agent; a load
// that fails appends one failure line to "wake_agent.err". Blocking: worker threads only.
Result sync(Inputs inputs, const CancelToken* cancel);

// Whether the agent, its script or its configuration is on disk under `root`.
bool isInstalled(const QString& root);

// Unloads the agent and removes it with its script and configuration (the two logs
// stay); true when nothing of it is left. Blocking: worker threads only.
bool remove(const QString& root, const CancelToken* cancel);

} // namespace BackgroundWakeAgent
