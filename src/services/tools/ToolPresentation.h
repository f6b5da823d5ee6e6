#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <functional>

// Words for one call of a tool, from the name it was called by (an alias may read
// differently from the main name) and its arguments.
using ToolWording = std::function<QString(const QString& calledName, const QJsonObject& args)>;

// Which of the jobs' own status lines a call shows while a task row runs it: those lines
// speak of the job's project and its builds, which only the jobs know of.
enum class ToolJobStatus {
    own,            // the tool's own live status, else its progress label
    building,       // "Building <project>" with the build attempt
    launching,      // "Launching <project>.app"
    openingInXcode, // "Opening <project> in Xcode"
    scaffolding,    // "Scaffolding <project>"
    searching,      // "Searching <project>"
    runningCommand, // a build line for an xcodebuild command, else "Running command"
    diagnosingBuild // the build error being fixed, else "Diagnosing build log"
};

// How a tool's calls are shown on the live surfaces, declared with the tool. Every member
// may be left out, and the common default then applies.
struct ToolPresentation {
    // The activity symbol of each accepted name that has one; the others show "wrench".
    QHash<QString, QString> icons{};
    // The past-tense cursor line; absent: the called name as words.
    ToolWording cursorLine{};
    // A short summary of the call's target; absent: the called name.
    ToolWording summary{};
    // A summary of the call's arguments; absent: the empty text.
    ToolWording argumentSummary{};
    // The short progress label of each accepted name that has one; the others show the
    // name as words.
    QHash<QString, QString> progressLabels{};
    // The present-tense status of a task row while the call runs; absent: the progress
    // label.
    ToolWording liveStatus{};
    // The job status line it shows, when not its own.
    ToolJobStatus jobStatus = ToolJobStatus::own;
};

// The presentation of the tool answering to `calledName` in the shared registry; all
// defaults for a name no tool answers to.
ToolPresentation presentationOfTool(const QString& calledName);
