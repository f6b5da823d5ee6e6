#pragma once

#include "services/understanding/LocalIntentRouterPlan.h"

#include <QList>
#include <QString>
#include <optional>

struct ChatAttachment;

// The local planner's own steps: requests about the program itself, the vault, backups,
// files and folders, opening things, devices, web sites and small templates. Each step
// answers its plan, or none so the planner goes on; `trimmed` is the request trimmed,
// `lower` its lower case, `corrected` the router's typo-corrected form, `projectRoot`
// the chat's project folder (empty for none). Steps only read the disk and settings.
namespace LocalIntentRouter {

// --- the program, its vault and its backups (marker plans name a built-in action) ---
std::optional<Plan> auditLogRoute(const QString& lower);
std::optional<Plan> selfBuildRoute(const QString& lower);
std::optional<Plan> vaultListRoute(const QString& lower);
std::optional<Plan> credentialRoute(const QString& lower);
std::optional<Plan> orchestrationRoute(const QString& lower);
std::optional<Plan> restoreBackupRoute(const QString& lower, const QString& corrected, const QString& projectRoot);
std::optional<Plan> backupRoute(const QString& lower, const QString& projectRoot);

// --- files and folders ---
// The new name must stay one path component; anything else gets no plan.
std::optional<Plan> renameRoute(const QString& lower, const QString& corrected);
// True when the request goes to the model as it is: a code fix read from screenshots,
// a short or vague fix request with a picture attached, or an empty request.
bool handsOffToModel(const QString& trimmed, const QString& lower, const QList<ChatAttachment>& attachments,
                     bool inferredRequiresCodeFix);
// A file (not a folder) whose extension names a picture format.
bool isImageAttachment(const ChatAttachment& attachment);
std::optional<Plan> folderByPatternRoute(const QString& corrected);
std::optional<Plan> desktopFolderRoute(const QString& lower, const QString& corrected);

// --- opening things, the program's own source, web addresses, pictures ---
std::optional<Plan> openByNameRoute(const QString& lower, const QString& corrected, const QString& projectRoot);
std::optional<Plan> ownSourceRoute(const QString& lower);
std::optional<Plan> openXcodeByNameRoute(const QString& lower, const QString& corrected);
std::optional<Plan> webAddressRoute(const QString& trimmed);
std::optional<Plan> imageAnalysisRoute(const QString& lower, const QString& corrected);

// --- devices, web sites and small templates ---
// The two device requests named by their own words: a network scan, the serial ports.
std::optional<Plan> networkScanRoute(const QString& lower);
std::optional<Plan> serialPortsRoute(const QString& lower);
// The documents, calculations, devices, web-site and Arduino steps.
std::optional<Plan> deviceAndSiteRoute(const QString& trimmed, const QString& lower, const QString& corrected,
                                       const QString& projectRoot);
// An edit of the tone generator: the model makes it, so no later step may plan it.
bool isToneGeneratorEditRoute(const QString& lower);
// The tone generator, Python and HTML templates, SSH commands and single new files.
std::optional<Plan> templateRoute(const QString& trimmed, const QString& lower, const QString& corrected);

// The start address of a web spider when the request names none.
QString defaultSpiderStartURL();

} // namespace LocalIntentRouter
