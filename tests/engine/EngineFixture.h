#pragma once

#include "platform/WorkPool.h"
#include "services/engine/AgentEngine.h"
#include "support/RecordingHostServices.h"
#include "support/RecordingWorkspaceActions.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QString>
#include <gtest/gtest.h>

// A fresh engine in a private home, on a clock the test drives, with recording
// workspace actions and host services.
class EngineFixture : public ::testing::Test {
protected:
    // Work a test started on the pool (a locked project's shell upgrade writes files and
    // reads the install layout) ends before the home and the layout are torn down.
    ~EngineFixture() override { WorkPool::pool()->waitForDone(); }

    TestHome home;
    TestClock::Scope clockScope;
    RecordingWorkspaceActions workspaceActions;
    RecordingHostServices hostServices;
    AgentEngine engine{&workspaceActions, &hostServices};

    // `count` copies of an emoji: one character each, two UTF-16 units, so a length
    // counted in units is off by half.
    static QString emoji(qsizetype count) { return QStringLiteral("😀").repeated(count); }
};
