/*
 * Builds a Markdown report on one pull request by running gh several times and putting each output
 * under its own heading. review() first looks for gh, then has the project folder judged once and
 * hands that verdict to each gh call, so the judgement must come before the reference is resolved.
 * The later calls all name the resolved reference, and the diff and file list they bring back feed
 * the text tests of checklist(). A gh failure arrives as plain text, just like a good answer.
 */
#include "services/git/PRReviewTool.h"

#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/git/GitUserRun.h"
#include "services/tools/ShellRunner.h"

#include <QStringList>

namespace PRReviewTool {

namespace {

// gh with its arguments quoted one by one. A reference always follows "--", so one that
// begins with "-" cannot pass itself off as an option. gh needs the user's GitHub login,
// which the sandbox hides, so it runs as the user: its arguments are DUZIVE's own, and
// the git it asks about the repository reads nothing the agent could have written that
// names a program (`verdict`, from GitUserRun::check).
QString gh(const QStringList& args, const QString& cwd, const GitUserRun::Verdict& verdict, const CancelToken* cancel)
{
    QStringList quoted;
    for (const QString& arg : args)
        quoted.append(Shell::quote(arg));
    // Only the arguments are quoted; the redirection stays outside the quotes so that the shell
    // acts on it. It folds gh's error messages into the returned text, which is the only sign of
    // failure a caller gets.
    return GitUserRun::run(verdict, QStringLiteral("gh ") + quoted.join(u' ') + QStringLiteral(" 2>&1"), cwd, cancel);
}

// Writes the number only when the whole text parses, so a caller's starting value survives text
// such as "12a". Zero and negative numbers pass, which is why callers needing a real pull request
// number check the range themselves.
bool isWholeNumber(const QString& text, qlonglong* value = nullptr)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (ok && value)
        *value = number;
    return ok;
}

// Plain substring test that minds case: "secret" is found inside "client_secret" but not in
// "SECRET".
bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// The reference as resolvePRRef() gives it; gh is asked only for an empty one, and not
// at all when the repository's configuration was refused.
QString resolvedReference(const QString& reference, const QString& cwd, const GitUserRun::Verdict& verdict,
                          const CancelToken* cancel)
{
    const QString trimmed = Text::trimmed(reference);
    if (trimmed.isEmpty()) {
        if (verdict.refusal)
            return {};
        // With no reference given, gh looks up the pull request of the branch checked out in
        // `cwd`, and the filter reduces its answer to the bare number.
        const QString answer = Text::trimmed(
            gh({QStringLiteral("pr"), QStringLiteral("view"), QStringLiteral("--json"), QStringLiteral("number"),
                QStringLiteral("-q"), QStringLiteral(".number")},
               cwd, verdict, cancel));
        qlonglong number = 0;
        // An error message from gh fails the number test, so it ends as an empty reference instead
        // of being passed on as one.
        if (isWholeNumber(answer, &number) && number >= 1)
            return QString::number(number);
        return {};
    }
    if (trimmed.startsWith(QLatin1String("http"))) {
        const QStringList parts = trimmed.split(u'/', Qt::SkipEmptyParts);
        // An address ending in /pull/57 gives "57", with or without a closing slash. One ending in
        // /pull/57/files has no number last, so the whole address is kept for gh to read.
        if (!parts.isEmpty() && isWholeNumber(parts.last()))
            return parts.last();
    }
    return trimmed;
}

} // namespace

QString resolvePRRef(const QString& reference, const QString& cwd, const CancelToken* cancel)
{
    // A given reference is resolved by text work alone, so the folder is not judged and an empty
    // verdict will do.
    if (!Text::trimmed(reference).isEmpty())
        return resolvedReference(reference, cwd, GitUserRun::Verdict{}, cancel);
    return resolvedReference(reference, cwd, GitUserRun::check(cwd, cancel), cancel);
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
    // Keeps the list from ever being empty, so the report's last section has at least one line.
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
    // Judged once for the whole report: a refusal says which setting of the repository
    // keeps gh from running with the user's rights.
    const GitUserRun::Verdict verdict = GitUserRun::check(cwd, cancel);
    if (verdict.refusal)
        return ToolResult::failure(*verdict.refusal);
    const QString ref = resolvedReference(pullRequest, cwd, verdict, cancel);
    // A reference that isn't blank never resolves to an empty one, so this catches just the blank
    // case where no number was found. A wrong number passes, and gh's complaint then stands in the
    // sections.
    if (ref.isEmpty()) {
        return ToolResult::failure(QStringLiteral("Error: could not resolve PR '") + pullRequest
            + QStringLiteral("' — use number, URL, or branch name"));
    }

    const QString pr = QStringLiteral("pr");
    const QString view = QStringLiteral("view");
    const QString end = QStringLiteral("--");
    const QString overview = gh({pr, view, QStringLiteral("--json"),
                                 QStringLiteral("title,body,author,files,commits,state,url"), end, ref},
                                cwd, verdict, cancel);
    // The cut keeps a huge diff from swamping the report; checklist() is given this same shortened
    // text.
    const QString diff = Text::prefix(gh({pr, QStringLiteral("diff"), end, ref}, cwd, verdict, cancel), kDiffLimit);
    const QString checks = gh({pr, QStringLiteral("checks"), end, ref}, cwd, verdict, cancel);
    const QString files = gh({pr, view, QStringLiteral("--json"), QStringLiteral("files"), QStringLiteral("-q"),
                              QStringLiteral(".files[].path"), end, ref},
                             cwd, verdict, cancel);

    QStringList sections{
        QStringLiteral("# Pull request review (gh)"),
        QStringLiteral("PR: ") + ref,
        QString(),
        QStringLiteral("## Overview\n") + overview,
        QStringLiteral("## Diff (truncated)\n```diff\n") + diff + QStringLiteral("\n```"),
    };
    // The section is left out when gh says there are no checks; other output, errors included, is
    // shown.
    if (!checks.contains(QLatin1String("no checks")))
        sections.append(QStringLiteral("## CI Checks\n") + checks);
    sections.append(QStringLiteral("## Changed files\n") + files);
    sections.append(QStringLiteral("## Review checklist"));
    sections.append(checklist(diff, files));
    return ToolResult::success(sections.join(QStringLiteral("\n\n")));
}

} // namespace PRReviewTool
