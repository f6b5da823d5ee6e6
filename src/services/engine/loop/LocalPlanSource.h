#pragma once

#include "models/ChatAttachment.h"
#include "services/understanding/LocalIntentRouterPlan.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Where local tool plans come from (tests hand in their own); absent: the local planner.
using LocalPlanSource = std::function<std::optional<LocalIntentRouter::Plan>(
    QString prompt, QString projectRoot, QList<ChatAttachment> attachments, bool inferredRequiresCodeFix)>;
