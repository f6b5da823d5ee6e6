#pragma once

#include "models/ModelProfile.h"
#include "models/PlanOption.h"
#include "services/jobs/ModelCallRace.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>

class QObject;

// Three approaches to one request, offered to the user as a plan choice.
namespace TaskOrchestrator {

// The architect model gets this long to answer, profile resolution included.
inline constexpr int kPlanOptionsTimeoutMs = 8000;

// Turns the profile the run was given into the one to ask (the model registry's choice).
using PlanProfileResolver = ModelCallRace::ProfileResolver;

// The three fixed plans used whenever the model gives no usable answer; the request is
// not consulted. Each call gives new ids.
QList<PlanOption> defaultPlans(const QString& prompt);
// The numbered plans of a model reply ("1." / "1)" / "Plan 1" headings, body lines
// below); the first three of them, or the default plans when fewer than two were found.
QList<PlanOption> parsePlans(const QString& reply);
// Asks the profile's model (off the main thread, no tools) for three plans, racing it
// against the time limit on the shared clock; the default plans when the limit passes,
// the call fails or the reply holds fewer than two plans. Never fails; when the limit
// wins, it returns once the cancelled call has ended. `resolve` may be empty.
QCoro::Task<QList<PlanOption>> generatePlanOptions(QObject* context, QString prompt, ModelProfile profile,
                                                   PlanProfileResolver resolve);

} // namespace TaskOrchestrator
