#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class WorkspacePath;

// Whether a project the user asks about exists on this computer and is built, judged from
// the disk alone and written as a short Markdown answer. Part of the build-status
// family; it keeps no state and writes nothing.
namespace ProjectBuildStatus {

struct Readiness {
    enum class Kind { ready, inProgress, notFound };
    Kind kind = Kind::notFound;
    QString path;         // the project folder (ready, in progress)
    QString name;         // the project's name as the answer shows it
    QString summary;      // the status lines joined by "\n" (ready, in progress)
    QString searchedRoot; // the normalised root the caller gave (not found)
    bool operator==(const Readiness&) const = default;
};

// What the readiness checks need of areas above this one (request understanding finds
// projects by name, tells readiness questions apart and knows work on the program
// itself; the gates audit a folder). The application registers them in the
// ServiceRegistry; without them, or for a member left empty, no project is found by
// name, no prompt is a readiness question, nothing counts as self-work, and a folder is
// taken as functional without issues.
struct ReadinessHooks {
    std::function<std::optional<QString>(const QString& name)> findProject;
    std::function<bool(const QString& lower)> isReadinessQuestion;
    std::function<bool(const QString& lower)> isSelfWork;
    struct Audit {
        bool isFunctional = true;
        QStringList issues;
    };
    std::function<Audit(const QString& projectPath)> audit;
};

// The readiness of the project the prompt names, looked up by name, then under the
// given root, the install's Projects folder and the application-support Projects folder.
// A caller holding the root as a value passes it, and it is not normalised again.
Readiness assess(const QString& prompt, const QString& projectRoot);
Readiness assess(const QString& prompt, const WorkspacePath& projectRoot);
// The chat answer for a readiness; `openResult` is what opening it in Xcode returned.
QString readinessReply(const Readiness& readiness, bool wantsOpen, const std::optional<QString>& openResult);
// The answer to a status question without a model: the readiness answer for a
// readiness question, else the tone generator's status; none when neither applies.
std::optional<QString> instantReply(const QString& prompt, const QString& projectRoot);
std::optional<QString> instantReply(const QString& prompt, const WorkspacePath& projectRoot);
// An instant status answer for tone-generator status prompts; none for other prompts.
std::optional<QString> legacyToneGeneratorReply(const QString& prompt, const QString& projectRoot,
                                                const QString& lower);
std::optional<QString> legacyToneGeneratorReply(const QString& prompt, const WorkspacePath& projectRoot,
                                                const QString& lower);

} // namespace ProjectBuildStatus
