#pragma once

#include <QString>

class LiveState;
class MissionCoordinator;

// Where a build request stands in its fixed sequence of stages (research, documentation
// and planning, implementation, testing and syncing, then complete), read from the
// engine's live state for the phone's view of the desktop. Changes nothing; main thread.
namespace StructuredBuildPipeline {

enum class Stage { idle, research, documentation, planning, implementation, testing, syncing, complete };

// The stage as the agent snapshot writes it: its case name ("idle" … "complete").
QString stageWord(Stage stage);

struct Status {
    Stage stage = Stage::idle;
    // What the run does now, and what comes next.
    QString now;
    QString next;
    // How far along the run is, 0 to 1.
    double fraction = 0;
};

// The stage of the current run: the idle and finished states, then the progress phase
// (research, planning), an army at work by its slots, verification, and implementation
// for everything else. Never the syncing stage, which only the stage list names.
Status status(const LiveState& live, const MissionCoordinator& missions);

} // namespace StructuredBuildPipeline
