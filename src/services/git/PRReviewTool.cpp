#include "services/git/PRReviewTool.h"

#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/git/GitService.h"
#include "services/tools/ShellRunner.h"

#include <QStringList>

namespace PRReviewTool {

namespace {

// gh with its arguments quoted one by one. A reference always follows "--", so one that
// begins with "-" cannot pass itself off as an option. gh needs the user's GitHub login,
// which the sandbox hides, so it runs as the user: its arguments are DUZIVE's own, and
// the git it asks about the repository starts nothing the repository names.
QString gh(const QStringList& args, const QString& cwd, const CancelToken* cancel)
{
    QStringList quoted;
    for (const QString& arg : args)
        quoted.append(Shell::quote(arg));
    return ToolExecutor::runTerminalAsUser(
        GitService::readingCommand(QStringLiteral("gh ") + quoted.join(u' ') + QStringLiteral(" 2>&1")), cwd, cancel);
}

bool isWholeNumber(const QString& text, qlonglong* value = nullptr)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (ok && value)
        *value = number;
    return ok;
}

bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace

QString resolvePRRef(const QString& reference, const QString& cwd, const CancelToken* cancel)
{
    const QString trimmed = Text::trimmed(reference);
    if (trimmed.isEmpty()) {
        const QString answer = Text::trimmed(
            gh({QStringLiteral("pr"), QStringLiteral("view"), QStringLiteral("--json"), QStringLiteral("number"),
                QStringLiteral("-q"), QStringLiteral(".number")},
               cwd, cancel));
        qlonglong number = 0;
        if (isWholeNumber(answer, &number) && number >= 1)
            return QString::number(number);
        return {};
    }
    if (trimmed.startsWith(QLatin1String("http"))) {
        const QStringList parts = trimmed.split(u'/', Qt::SkipEmptyParts);
        if (!parts.isEmpty() && isWholeNumber(parts.last()))
            return parts.last();
    }
    return trimmed;
}

QString checklist(const QString& diff, const QString& files)
{
    QStringList flags;
    if (containsAny(diff, {"password", "api_key", "secret"}))
        flags.append(QStringLiteral("⚠️ Possible secret/credential in diff — verify before merge"));
    if (containsAny(diff, {"fatalError", "preconditionFailure"}))
        flags.append(QStringLiteral("⚠️ Crash APIs added — confirm intentional"));
    if (files.contains(QLatin1String(".swift")) && !diff.contains(QLatin1String("test")))
        flags.append(QStringLiteral("ℹ️ Swift changes without obvious test updates"));
    if (containsAny(diff, {"TODO", "FIXME"}))
        flags.append(QStringLiteral("⚠️ TODO/FIXME left in diff"));
    if (flags.isEmpty())
        flags.append(QStringLiteral("✅ No automatic red flags — manual review still required"));
    for (QString& flag : flags)
        flag.prepend(QStringLiteral("- "));
    return flags.join(u'\n');
}

ToolResult review(const QString& pullRequest, const std::optional<QString>& projectRoot, const CancelToken* cancel)
{
    const QString present = ToolExecutor::runTerminal(QStringLiteral("command -v gh >/dev/null && echo yes"),
                                                      std::nullopt, cancel);
    if (!present.contains(QLatin1String("yes"))) {
        return ToolResult::failure(QStringLiteral("Error: `gh` CLI not installed. Install: ") + PlatformWords::packageInstall()
               + QStringLiteral(" gh && gh auth login\nThen retry review_pull_request with PR number or URL."));
    }
    const QString cwd = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot.value_or(QStringLiteral(".")));
    const QString ref = resolvePRRef(pullRequest, cwd, cancel);
    if (ref.isEmpty()) {
        return ToolResult::failure(QStringLiteral("Error: could not resolve PR '") + pullRequest
            + QStringLiteral("' — use number, URL, or branch name"));
    }

    const QString pr = QStringLiteral("pr");
    const QString view = QStringLiteral("view");
    const QString end = QStringLiteral("--");
    const QString overview = gh({pr, view, QStringLiteral("--json"),
                                 QStringLiteral("title,body,author,files,commits,state,url"), end, ref},
                                cwd, cancel);
    const QString diff = Text::prefix(gh({pr, QStringLiteral("diff"), end, ref}, cwd, cancel), kDiffLimit);
    const QString checks = gh({pr, QStringLiteral("checks"), end, ref}, cwd, cancel);
    const QString files = gh({pr, view, QStringLiteral("--json"), QStringLiteral("files"), QStringLiteral("-q"),
                              QStringLiteral(".files[].path"), end, ref},
                             cwd, cancel);

    QStringList sections{
        QStringLiteral("# Pull request review (gh)"),
        QStringLiteral("PR: ") + ref,
        QString(),
        QStringLiteral("## Overview\n") + overview,
        QStringLiteral("## Diff (truncated)\n```diff\n") + diff + QStringLiteral("\n```"),
    };
    if (!checks.contains(QLatin1String("no checks")))
        sections.append(QStringLiteral("## CI Checks\n") + checks);
    sections.append(QStringLiteral("## Changed files\n") + files);
    sections.append(QStringLiteral("## Review checklist"));
    sections.append(checklist(diff, files));
    return ToolResult::success(sections.join(QStringLiteral("\n\n")));
}

} // namespace PRReviewTool
