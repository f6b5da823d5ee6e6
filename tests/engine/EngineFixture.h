#pragma once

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
    TestHome home;
    TestClock::Scope clockScope;
    RecordingWorkspaceActions workspaceActions;
    RecordingHostServices hostServices;
    AgentEngine engine{&workspaceActions, &hostServices};

    // `count` copies of an emoji: one character each, two UTF-16 units, so a length
    // counted in units is off by half.
    static QString emoji(qsizetype count) { return QStringLiteral("😀").repeated(count); }
};
