#pragma once

#include "support/CloudServersFixture.h"
#include "platform/WorkPool.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/account/AutoUpdateService.h"
#include "services/cloud/ChatSessionServerSync.h"
#include "services/cloud/DesktopWakeMonitor.h"
#include "services/cloud/LiveScreenPublisher.h"
#include "services/cloud/PairingCodeManager.h"
#include "services/cloud/StudioCompanionBridge.h"
#include "services/cloud/StudioFrpClient.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "support/TestClock.h"

#include <QCoreApplication>

// The process-wide services that the start-up stages start, stopped again so that none
// of them calls a later test's fake servers.
inline void stopStartedServices()
{
    ChatSessionServerSync::shared().stopIfNeeded();
    DesktopWakeMonitor::shared().stopTimer();
    LiveScreenPublisher::shared().stopTimer();
    PairingCodeManager::shared().stop();
    StudioFrpClient::shared().stop();
    StudioCompanionBridge::stop();
    GPUIdleCoordinator::shared().stopMonitoring();
    ResourceStabilityMonitor::shared().stop();
    ResourceThrottleMonitor::shared().stop();
    AutoUpdateService::shared().stopPeriodicChecks();
}

// Start-up stages run on fake cloud servers and a driven clock. The services they start
// are process-wide, so each test begins and ends with all of them stopped, and the work
// they queued is done before the next test.
class StartedServicesFixture : public CloudServersFixture {
protected:
    void SetUp() override
    {
        CloudServersFixture::SetUp();
        stopStartedServices();
    }
    void TearDown() override
    {
        stopStartedServices();
        QCoreApplication::processEvents();
        WorkPool::pool()->waitForDone();
        CloudServersFixture::TearDown();
    }

    TestClock::Scope clock;
};
