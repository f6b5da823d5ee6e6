/*
 * Rates writes, deletes and shell commands, and turns the rating into permission, a refusal or a
 * question to the user. The assess functions only compute: they normalise a path or trim a
 * command, then return the first rule that applies. The gate functions act on that result: a
 * blocked rating is refused whatever the user has confirmed, and an unblocked high risk goes to
 * confirmHighRisk() unless consent was already given. Commands are read twice, as plain text here
 * and as shell words by ShellCommandRisk, and assessTerminal() merges both. The only shared state
 * is a set of constant patterns.
 */
#include "services/foundation/SafetyGate.h"

#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "services/foundation/SandboxManager.h"
#include "services/foundation/ShellCommandRisk.h"
#include "platform/PathText.h"
#include "services/foundation/GitControlFiles.h"
#include "services/foundation/ProjectVaultGuard.h"
#include "services/foundation/StudioHomePath.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QRegularExpression>
#include <vector>

namespace SafetyGate {

namespace {

const QString kRefusalPrefix = QStringLiteral("❌ Safety gate: ");

// Compiled once, matched from any thread (matching a const expression is reentrant).
// The patterns are written for ICU, where \b, \w and \s speak of Unicode letters and
// spaces: a no-break space still separates "rm" from "-rf", and "ärm" is one word.
QRegularExpression compiled(const QString& pattern)
{
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    // Does the compiling now, while the static is being set up, instead of during a later match.
    expression.optimize();
    return expression;
}

const std::vector<QRegularExpression>& destructivePatterns()
{
    static const std::vector<QRegularExpression> patterns{
        compiled(QStringLiteral(R"((?i)\brm\s+-rf\s+/\s*)")),
        compiled(QStringLiteral(R"((?i)\brm\s+-rf\s+/\s*$)")),
        compiled(QStringLiteral(R"((?i)\brm\s+-rf\s+/\*)")),
        compiled(QStringLiteral(R"((?i)\bmkfs\b)")),
        compiled(QStringLiteral(R"((?i)\bdd\s+if=)")),
        compiled(QStringLiteral(R"((?i)\bformat\s+c:)")),
        compiled(QStringLiteral(R"((?i)\bdiskutil\s+erase)")),
    };
    return patterns;
}

// Captures the first word after "rm -rf", ending at a space or a shell separator: "rm -rf
// build;ls" gives "build".
const QRegularExpression& recursiveDeleteTarget()
{
    static const QRegularExpression pattern = compiled(QStringLiteral(R"((?i)rm\s+-rf\s+([^\s;&|]+))"));
    return pattern;
}

// Compared as plain text, because most of its characters would need escaping in a pattern. It
// holds no letters, so searching the lower-cased command finds it just as well.
const QLatin1String kForkBomb(":(){ :|:& };:");

bool matchesDestructive(const QString& lower)
{
    for (const QRegularExpression& pattern : destructivePatterns()) {
        if (pattern.match(lower).hasMatch())
            return true;
    }
    return lower.contains(kForkBomb);
}

// Strips quotes of either kind from both ends without pairing them, so "'a'" and "'a" both give
// "a".
QString trimQuotes(QString text)
{
    const auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
    while (!text.isEmpty() && isQuote(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isQuote(text.back()))
        text.chop(1);
    return text;
}

// The folders of the system itself: those of the original list, then the Linux roots.
bool isProtectedLower(const QString& lower)
{
    // These two match exactly. Everything lies under "/", so a test for what is beneath it would
    // protect every path, and the folders below "/users" have to stay usable.
    if (lower == QLatin1String("/") || lower == QLatin1String("/users"))
        return true;
    // These are protected together with what lies beneath them. The list is in lower case and so
    // must the argument be; isProtectedPath() sees to that, which means "/ETC" counts as "/etc"
    // even where file names are case-sensitive.
    for (const char* root : {"/system", "/usr/bin", "/usr/sbin", "/bin", "/sbin", "/library/apple",
                             "/private/var/root", "/etc", "/usr", "/boot", "/proc", "/sys", "/dev"}) {
        if (PathText::liesUnder(lower, QLatin1String(root)))
            return true;
    }
    // Windows spellings are plain prefixes, once for each kind of slash.
    return lower.startsWith(QLatin1String("c:\\windows\\system32"))
        || lower.startsWith(QLatin1String("c:/windows/system32"));
}

QString refusal(const QString& reason)
{
    return kRefusalPrefix + reason;
}

} // namespace

QString toRaw(Risk risk)
{
    switch (risk) {
    case Risk::Low:
        return QStringLiteral("low");
    case Risk::Medium:
        return QStringLiteral("medium");
    case Risk::High:
        return QStringLiteral("high");
    }
    // Reached only by a value outside the enumerators, for example from a cast.
    return QStringLiteral("low");
}

// Compares with toRaw(), so the spellings live in one place. The match is exact: "high" gives
// Risk::High, while "High" gives none.
std::optional<Risk> riskFromRaw(const QString& raw)
{
    for (Risk risk : {Risk::Low, Risk::Medium, Risk::High}) {
        if (toRaw(risk) == raw)
            return risk;
    }
    return std::nullopt;
}

bool isProtectedPath(const QString& path)
{
    return isProtectedLower(WorkspaceBoundaryGuard::normalizeWorkspacePath(path).toLower());
}

Assessment assessWrite(const QString& path)
{
    // The normalised path is used for every check and for the reason. The order decides which
    // reason is reported when several apply: the specific ones come first and "outside the
    // workspace" last.
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (isProtectedPath(p))
        return {Risk::High, QStringLiteral("Protected system path"), true};
    if (SandboxManager::isProtectedMasterPath(p))
        return {Risk::High, QStringLiteral("Protected DUZIVE master source"), true};
    if (ProjectVaultGuard::isInsideVault(p))
        return {Risk::High, ProjectVaultGuard::insideReason(), true};
    if (GitControlFiles::isControlPathAnyhow(p))
        return {Risk::High, GitControlFiles::reason(), true};
    if (WorkspaceBoundaryGuard::isOutsideWorkspace(p))
        return {Risk::High, QStringLiteral("Outside DUZIVE workspace"), true};
    // A permitted write is Medium, never High, which is why gateWrite() has nothing to ask.
    return {Risk::Medium, QStringLiteral("Write ") + p, false};
}

Assessment assessDelete(const QString& path)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (isProtectedPath(p))
        return {Risk::High, QStringLiteral("Protected system path"), true};
    // A project folder that holds a vault may still be deleted with the user's consent:
    // that is deleting the project. The vault alone never is.
    if (ProjectVaultGuard::isInsideVault(p))
        return {Risk::High, ProjectVaultGuard::insideReason(), true};
    if (GitControlFiles::isControlPathAnyhow(p))
        return {Risk::High, GitControlFiles::reason(), true};
    if (StudioHomePath::looksLikePersonalFolderPath(p) || WorkspaceBoundaryGuard::isOutsideWorkspace(p))
        return {Risk::High, QStringLiteral("Protected path"), true};
    // Not blocked, yet still High: this is what makes gateDelete() ask before any permitted
    // delete.
    return {Risk::High, QStringLiteral("Delete ") + p, false};
}

namespace {

// The rules read from the text itself: destructive patterns and literal "rm -rf".
Assessment assessTerminalText(const QString& trimmed)
{
    using namespace ShellCommandRisk;
    // Lower case serves the searches only. The target below is taken from the original text, so
    // the reason shows the path as it was typed.
    const QString lower = trimmed.toLower();
    if (matchesDestructive(lower))
        return {Risk::High, Reason::blockedDestructive, true};
    // Found anywhere in the command and blocked outright, so "sudo rm -rf build" ends here and
    // never reaches the milder rules for "rm -rf" and "sudo" further down.
    if (lower.contains(QLatin1String("sudo rm")) || lower.contains(QLatin1String("sudo dd")))
        return {Risk::High, Reason::blockedSudoDestructive, true};
    if (lower.contains(QLatin1String("rm -rf"))) {
        const QRegularExpressionMatch match = recursiveDeleteTarget().match(trimmed);
        if (match.hasMatch()) {
            // Quotes come off first, since a quoted path would not compare equal to a protected
            // folder: rm -rf "/etc" captures the quotes too, is trimmed to /etc and gets blocked.
            // With an unprotected target the command stays High but can be confirmed.
            const QString target = trimQuotes(match.captured(1));
            if (isProtectedPath(target))
                return {Risk::High, Reason::blockedProtectedDelete + target, true};
        }
        return {Risk::High, Reason::recursiveDelete, false};
    }
    // Looks at the start of the command only; such a command can be confirmed.
    if (lower.startsWith(QLatin1String("sudo ")))
        return {Risk::High, Reason::sudo, false};
    // A plain substring test, so a mere mention such as "cat chmod.txt" rates Medium as well.
    // Medium does not lead to a question.
    if (lower.contains(QLatin1String("chmod")) || lower.contains(QLatin1String("chown")))
        return {Risk::Medium, QStringLiteral("Permission change"), false};
    return {Risk::Low, QStringLiteral("read/safe shell"), false};
}

} // namespace

Assessment assessTerminal(const QString& command, const std::optional<QString>& cwd)
{
    Q_UNUSED(cwd);
    const QString trimmed = Text::trimmed(command);
    // The text rules come first and keep their word on what they catch; the reading as
    // shell words then refuses what they let through, and asks where they would not.
    const Assessment byText = assessTerminalText(trimmed);
    // A block by either reading is final; when both would block, the reason from the text rules is
    // the one reported.
    if (byText.blocked)
        return byText;
    const std::optional<Assessment> byWords = ShellCommandRisk::assess(trimmed);
    if (byWords && byWords->blocked)
        return *byWords;
    // An unblocked High from the text rules stands, so the second reading cannot lower it: "sudo
    // ls" still asks. With no result from the second reading, the text rating is all there is.
    if (byText.risk == Risk::High || !byWords)
        return byText;
    // Here the text said Low or Medium, and the reading as shell words takes its place.
    return *byWords;
}

std::optional<QString> gateWrite(const QString& path, bool userConfirmed)
{
    // Consent makes no difference to a write: it is either blocked or allowed, and no question is
    // shown.
    Q_UNUSED(userConfirmed);
    const Assessment assessment = assessWrite(path);
    if (assessment.blocked)
        return refusal(assessment.reason);
    return std::nullopt;
}

std::optional<QString> gateDelete(const QString& path, bool userConfirmed, const CancelToken* cancel)
{
    const Assessment assessment = assessDelete(path);
    // Tested before userConfirmed, so consent given earlier cannot lift a block.
    if (assessment.blocked)
        return refusal(assessment.reason);
    if (userConfirmed)
        return std::nullopt;
    // Shows the normalised path, the same form that was rated, so the user agrees to the folder
    // that was actually checked.
    const QString detail =
        QStringLiteral("Delete permanently?\n") + WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (confirmHighRisk(QStringLiteral("Delete project/folder?"), detail, cancel))
        return std::nullopt;
    return refusal(QStringLiteral("delete cancelled"));
}

std::optional<QString> gateTerminal(const QString& command, const std::optional<QString>& cwd,
                                    bool userConfirmed, const CancelToken* cancel)
{
    const Assessment assessment = assessTerminal(command, cwd);
    if (assessment.blocked)
        return refusal(assessment.reason);
    // Low and Medium commands pass without a question; only an unblocked High one goes on to ask.
    if (assessment.risk != Risk::High || userConfirmed)
        return std::nullopt;
    // The reason stands in front of the command and outside the cut at 200 characters, so a long
    // command cannot push it out of the question.
    const QString detail = assessment.reason + QStringLiteral("\n\n") + Text::prefix(command, 200);
    if (confirmHighRisk(QStringLiteral("Run high-risk command?"), detail, cancel))
        return std::nullopt;
    return refusal(QStringLiteral("user cancelled high-risk command"));
}

std::optional<QString> gateVaultTransfer(const QString& source, const QString& destination, bool isMove)
{
    if (ProjectVaultGuard::isInsideVault(source) || ProjectVaultGuard::isInsideVault(destination))
        return refusal(ProjectVaultGuard::insideReason());
    // The source counts only for a move, which takes the file away from its place; a copy leaves
    // it there. The destination counts for both.
    if ((isMove && GitControlFiles::isControlPathAnyhow(source)) || GitControlFiles::isControlPathAnyhow(destination))
        return refusal(GitControlFiles::reason());
    // Differs from the first check: that one is about a path within a vault, this one about a
    // folder with a vault somewhere inside. Copying such a folder passes here, but its destination
    // is still checked below.
    if (isMove && ProjectVaultGuard::holdsVault(source))
        return refusal(ProjectVaultGuard::holdsReason(source));
    if (ProjectVaultGuard::holdsVault(destination))
        return refusal(ProjectVaultGuard::holdsReason(destination));
    return std::nullopt;
}

bool confirmHighRisk(const QString& title, const QString& detail, const CancelToken* cancel)
{
    // Returns only once the question has ended. A false result covers both the user's "Cancel" and
    // a stop through the token, so callers word their refusals the same for either.
    return Dialogs::question(title, detail, QStringLiteral("Allow"), QStringLiteral("Cancel"), cancel);
}

} // namespace SafetyGate
