#pragma once

#include "app/DuziveProcessManager.h"
#include "app/ServiceLifecycleContext.h"

#include <QList>
#include <QString>
#include <functional>

// The one table of the application's services: each entry a service's start, its stop,
// or both, listed in start order. Start-up walks the table forward one stage at a time,
// running the starts of that stage; the orderly shutdown walks the whole table backwards,
// running the stops. A start sits where its stop lands right walking backwards; where a
// service's start comes earlier in its stage than its stop may run (the monitors that
// start late but stop early, the engine bound first but stopped after the wake poll),
// the start and the stop are entries of their own. Main thread.
namespace ServiceLifecycle {

// When a start runs, in the order the stages come at start-up.
enum class Stage {
    // Every start, the one-shot command-line modes too.
    common,
    // The windowed application, before its first window.
    beforeWindows,
    // The agent engine has been built.
    engineCreated,
    // The main window's root is first shown, whichever view it holds (the launch task).
    rootShown,
    // The main workspace is shown (its start-up wiring).
    mainWorkspaceShown,
    // The root's first frame is painted: what the user cannot see starting waits for it.
    rootFirstFrame,
    // The main workspace's first frame is painted, likewise.
    mainWorkspaceFirstFrame,
};

// What the starts bind to: ServiceLifecycleContext.h.

struct Entry {
    Stage stage;
    QString name;
    // Either may be empty.
    std::function<void(const Context&)> start;
    std::function<void(DuziveProcessManager&)> stop;
};

// The table, in start order.
const QList<Entry>& table();

// Runs the starts of `stage`, in table order.
void start(Stage stage, const Context& context);

// The stops, walking the table backwards: the shutdown's steps, in their order.
QList<DuziveProcessManager::Step> shutdownSteps();

} // namespace ServiceLifecycle
