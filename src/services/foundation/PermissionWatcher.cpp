/*
 * Polls the install layout and turns a change from unusable to usable into one notification.
 * start() hands tick() to a repeating timer, and tick() compares what it finds with the flag left
 * by earlier checks, kept in one state that resetForTesting() clears.
 */
#include "services/foundation/PermissionWatcher.h"

#include "platform/Clock.h"
#include "platform/NotificationHub.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"

#include <QCoreApplication>
#include <chrono>
#include <memory>

namespace PermissionWatcher {

namespace {

// Main thread only (the timer fires there), so no lock.
struct WatchState {
    bool started = false;
    // A check found the layout unusable; the next usable check reports the recovery.
    bool sawUnusable = false;
    std::shared_ptr<void> timer;
};

WatchState& state()
{
    static WatchState instance;
    return instance;
}

void postRestored()
{
    StudioLog::info(QStringLiteral("[PermissionWatcher] Install folder reachable again"));
    NotificationHub::shared().post(QLatin1String(kPermissionRestored));
}

} // namespace

void start()
{
    WatchState& watch = state();
    if (watch.started)
        return;
    watch.started = true;
    watch.timer.reset();
    watch.timer = Clock::shared().repeating(std::chrono::seconds(60), QCoreApplication::instance(), [] { tick(); });
}

void tick()
{
    WatchState& watch = state();
    if (DuziveInstallLayout::isUsable()) {
        if (watch.sawUnusable) {
            watch.sawUnusable = false;
            postRestored();
        }
        return;
    }
    // The layout may only need loading, so it gets one load and a second look before the check
    // counts as failed. Success here posts even when no earlier check failed, because this check
    // itself began with an unusable layout.
    DuziveInstallLayout::loadIfNeeded();
    if (DuziveInstallLayout::isUsable()) {
        watch.sawUnusable = false;
        postRestored();
        return;
    }
    watch.sawUnusable = true;
}

void resetForTesting()
{
    WatchState& watch = state();
    watch.timer.reset();
    watch.started = false;
    watch.sawUnusable = false;
}

} // namespace PermissionWatcher
