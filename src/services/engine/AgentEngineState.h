#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "services/engine/AgentSessionStats.h"
#include "services/understanding/LocalIntentRouterPlan.h"
#include "services/jobs/ParsedUserJob.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

class CancelToken;
class ModelRegistry;

// The engine's own bookkeeping, read and written on the main thread only. The published
// values are not here: they live in the engine's LiveState.
struct AgentEngineState {
    // The model registry handed over at start; absent means no model answers.
    QPointer<ModelRegistry> registry;
    AgentSessionStats sessionStats;
    std::set<ParsedUserJob::OnCompleteAction> fulfilledOnComplete;
    qint64 xcodeBuildAttempt = 0;
    std::optional<QString> lastBuildError;
};
