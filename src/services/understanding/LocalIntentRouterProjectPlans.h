#pragma once

#include "services/understanding/LocalIntentRouterPlan.h"

#include <QList>

#include <QString>
#include <optional>

// Ready tool plans for everyday requests about projects, games, repairs, the Windows
// port, the internal audit and pictures. Each builder answers no plan when the request
// is not its own, so the local planner goes on with its next rule. `prompt` is the
// request trimmed, `lower` its lower case, `corrected` the router's typo-corrected
// form; `projectRoot` is the chat's project folder (empty for none). Builders read the
// disk (folders, files, built apps) and write at most one "Intent route: " log line.
struct ChatAttachment;

namespace LocalIntentRouter {

// --- existing projects ---
std::optional<Plan> deleteProjectPlan(const QString& prompt, const QString& lower);
std::optional<Plan> runItPlan(const QString& prompt, const QString& lower, const QString& corrected,
                              const QString& projectRoot);
// `action` is "copy" or "move"; `prompt` is the text the source and destination are
// read from (the planner passes the corrected request).
std::optional<Plan> fileTransferPlan(const QString& prompt, const QString& lower, const QString& action);
// Attached image files (not folders) are looked at too, in attachment order.
std::optional<Plan> projectStatusPlan(const QString& prompt, const QString& lower, const QString& projectRoot,
                                      const QList<ChatAttachment>& attachments);
std::optional<Plan> openInXcodePlan(const QString& prompt, const QString& lower, const QString& corrected,
                                    const QString& projectRoot);
std::optional<Plan> openProjectPlan(const QString& prompt, const QString& lower, const QString& corrected);

// --- games ---
std::optional<Plan> gameStudioPlan(const QString& prompt, const QString& lower, const QString& corrected,
                                   const QString& projectRoot);

// --- repairs, deploys, audit, pictures ---
std::optional<Plan> webBrowserRepairPlan(const QString& prompt, const QString& lower);
std::optional<Plan> windowsDeployPlan(const QString& text, const QString& lower, const QString& projectRoot);
std::optional<Plan> duziveSystemAuditPlan(const QString& text, const QString& lower);
// Always a plan; the planner asks only for requests that look like picture requests.
Plan imageCreatePlan(const QString& corrected, const QString& lower);

} // namespace LocalIntentRouter
