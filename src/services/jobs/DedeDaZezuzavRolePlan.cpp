/*
 * Builds the ordered list of roles for a given number of workers and writes the prompt text of
 * each. buildRolePlan adds specialists as the count passes 3, 4, 5 and 6, gives the remaining
 * places to implementation slices from TaskOrchestrator, then cuts or fills the list to the exact
 * count. Research notes are turned into one shared block first, which is placed in front of the
 * body of each role except research.
 */
#include "services/jobs/DedeDaZezuzavRolePlan.h"

#include "platform/Text.h"
#include "services/foundation/BuildRequestKeywords.h"
#include "services/jobs/TaskOrchestrator.h"

#include <QStringList>
#include <algorithm>
#include <initializer_list>

namespace {

using DedeDaZezuzavCoordinator::Specialty;
using DedeDaZezuzavRolePlan::RoleSpec;

// Caps how much of the notes is copied, since the block is repeated in the prompts of nearly all
// roles.
constexpr qsizetype kResearchContextChars = 4500;
// Support workers get just the start of the request, because their job is to assist and not to
// carry it out whole.
constexpr qsizetype kSupportPromptChars = 400;

// Sent with the implementation slices, but not with support workers, although both have the
// implementation specialty.
const QString kImplementationMandate = QStringLiteral(
    "MANDATORY: Read Docs/ARCHITECTURE.md and Docs/files/*.md before writing code. Documentation workers run first — "
    "implement exactly what they specify. Do not stay in docs-only mode; write real Swift/files.");

// "\n\nYOUR JOB ONLY:" and one bullet line per entry.
QString jobText(std::initializer_list<const char*> bullets)
{
    QString text = QStringLiteral("\n\nYOUR JOB ONLY:");
    // The bullets contain dashes outside ASCII, so they must be decoded as UTF-8; reading them as
    // Latin-1 would garble the prompt.
    for (const char* bullet : bullets)
        text += QStringLiteral("\n• ") + QString::fromUtf8(bullet);
    return text;
}

// The frame of every role but research: the specialty, the context, the role's own body
// and the coordination rule.
QString wrappedPrompt(Specialty specialty, const QString& context, const QString& body)
{
    // The context goes in without a separator, so a non-empty one has to bring its own line break,
    // as researchBlock does. The closing rule asks for DONE, like the job lists.
    return QStringLiteral("ARMY OF WORKERS — SPECIALTY: ") + DedeDaZezuzavCoordinator::displayName(specialty).toUpper()
        + QLatin1Char('\n') + context + body
        + QStringLiteral("\n\nCOORDINATION: Finish your slice only. Reply DONE with files touched. Do not redo other "
                         "workers' roles.");
}

// Shared by the specialists that work on the whole request: notes first, then "Master task:" with
// the full prompt, then the job bullets.
RoleSpec fixedRole(Specialty specialty, const char* title, const QString& prompt, const QString& research,
                   const QString& job)
{
    return {specialty, QString::fromUtf8(title),
            wrappedPrompt(specialty, research, QStringLiteral("Master task: ") + prompt + job)};
}

// Does not use wrappedPrompt, because this role is planned only when there are no notes to put in
// front.
RoleSpec researchRole(const QString& prompt)
{
    return {Specialty::research, QStringLiteral("Internet research"),
            QStringLiteral("ARMY WORKER — RESEARCH SPECIALIST\nMaster task: ") + prompt
                + jobText({"Use read_file/search if needed on existing project",
                           "Summarize GitHub, Reddit, official docs, architecture trade-offs relevant to this task",
                           "Output structured notes: stack options, pros/cons, recommended path",
                           "Do NOT write application code — research and notes only",
                           "Reply DONE with research summary (markdown bullets)"})};
}

// Its second bullet points to notes above, which are present only when research context was given;
// the write permission is limited to plan files, so feature code stays with the implementation
// slices.
RoleSpec architectureRole(const QString& prompt, const QString& research)
{
    return fixedRole(Specialty::architecture, "Architecture & plan", prompt, research,
                     jobText({"Produce a step-by-step implementation plan (files, modules, dependencies)",
                              "Choose stack based on research notes above",
                              "List core components and how workers should split work",
                              "write_file allowed for PLAN.md or ARCHITECTURE.md only — no feature code yet",
                              "Reply DONE with plan summary"}));
}

// Placed before the implementation slices in the plan, whose mandate tells them to read the
// documents this role writes.
RoleSpec documentationRole(const QString& prompt, const QString& research)
{
    return fixedRole(
        Specialty::documentation, "Docs & README", prompt, research,
        jobText({"Call generate_project_docs once — keep it fast (architecture + features + stack in "
                 "Docs/ARCHITECTURE.md)",
                 "Write README.md and PROJECT.md from research context — do NOT spend more than one pass on docs",
                 "No application feature code — documentation files only so build workers can follow them",
                 "Reply DONE with doc files created"}));
}

// Limited to folders and file layout so that it does not edit the same logic as the implementation
// slices.
RoleSpec fileOpsRole(const QString& prompt, const QString& research)
{
    return fixedRole(Specialty::fileOperations, "Files & structure", prompt, research,
                     jobText({"create_directory, write_file for folder trees, configs, assets paths",
                              "copy/move/rename project files as needed for structure",
                              "Do NOT implement business logic or UI — filesystem layout only",
                              "Reply DONE with paths created"}));
}

// Comes last among the specialists, as it builds and tests what the others wrote. The bullets
// direct it to the project's build tools and to the name in project.yml, because the army's own
// name is not a scheme.
RoleSpec testingRole(const QString& prompt, const QString& research)
{
    return fixedRole(
        Specialty::testing, "Smoke & tests", prompt, research,
        jobText({"run_project_tests, build_project, test_project as appropriate — use build_project, NOT raw "
                 "xcodebuild with DedeDaZezuzav scheme",
                 "NEVER xcodebuild -scheme DedeDaZezuzav / Army / Hyper — use project.yml name (e.g. "
                 "RovevovovareRurEvirori)",
                 "If SmokeTestProtocol fails with placeholder shell (\"AI will implement features\", \"placeholder "
                 "bootstrap\"), use write_file to implement WKWebView browser from Docs/ARCHITECTURE.md and "
                 "Docs/files/*.md",
                 "Fix only test/build failures in test files or minimal fixes", "Report pass/fail clearly",
                 "Reply DONE with test results"}));
}

// A slice's title is its role line; a slice without one (the request itself) is "Worker".
QString implementationTitle(const QString& slice, qsizetype index)
{
    // No role line gives "Worker", while a role line that is blank gives a numbered title: index 1
    // becomes "Build 2".
    const std::optional<QString> role = TaskOrchestrator::sliceField(slice, TaskOrchestrator::kSliceRoleLabel);
    if (!role)
        return QStringLiteral("Worker");
    const QString title = Text::trimmed(*role, Text::CharacterSet::Whitespaces);
    return title.isEmpty() ? QStringLiteral("Build ") + QString::number(index + 1) : title;
}

} // namespace

namespace DedeDaZezuzavRolePlan {

QString researchBlock(const std::optional<QString>& context)
{
    // Blank notes count as none here, so no heading without content reaches the prompts.
    if (!context || Text::isBlank(*context))
        return QString();
    return QStringLiteral("SHARED RESEARCH (from Army research worker — use this, do not duplicate web search):\n")
        + Text::prefix(*context, kResearchContextChars) + QLatin1Char('\n');
}

// The order of the appends is the order of the slots, and so of their ids. For 8 workers with
// notes and no server: architecture, documentation, four slices, file layout, testing.
QList<RoleSpec> buildRolePlan(const QString& prompt, int workerCount, const std::optional<QString>& researchContext)
{
    const QString lower = prompt.toLower();
    const QString research = researchBlock(researchContext);
    const int w = workerCount;
    QList<RoleSpec> plan;

    // Without notes an ambitious build researches first; given notes, nobody searches again.
    const bool researchFirst
        = w >= 6 && !researchContext && BuildRequestKeywords::looksLikeAmbitiousBuildRequest(lower);
    // Depends on whether a context was passed, not on its content: an empty text still suppresses
    // the research role, though researchBlock then adds nothing.
    if (researchFirst)
        plan.append(researchRole(prompt));
    if (w >= 5)
        plan.append(architectureRole(prompt, research));
    if (w >= 4)
        plan.append(documentationRole(prompt, research));

    // Subtracts the specialists from the count: research, architecture, testing, and from 4
    // workers on two more for documentation and file layout. With 6 workers and research first
    // this is 6 - 1 - 1 - 1 - 2 = 1 slice. File layout is planned only from 6 on, so with 4 or 5
    // workers one place stays open for a support worker. The lower bound keeps at least one slice.
    const int slices = std::max(1, w - int(researchFirst) - int(w >= 5) - int(w >= 3) - 2 * int(w >= 4));
    const QStringList sliceTexts = TaskOrchestrator::parallelWorkerSlices(prompt, slices);
    for (qsizetype i = 0; i < sliceTexts.size(); ++i) {
        const QString& slice = sliceTexts.at(i);
        plan.append({Specialty::implementation, implementationTitle(slice, i),
                     wrappedPrompt(Specialty::implementation, research + kImplementationMandate, slice)});
    }

    // A request that mentions a server skips this role; the place reserved for it above is then
    // filled with a support worker.
    if (w >= 6 && !lower.contains(QLatin1String("server")))
        plan.append(fileOpsRole(prompt, research));
    if (w >= 3)
        plan.append(testingRole(prompt, research));

    // Cuts from the end. A count of 0 still yields one slice because of the lower bound above, and
    // this reduces the plan to nothing.
    if (plan.size() > w)
        plan = plan.mid(0, w);
    // The size is read before the append, so the number is the role's place in the plan: with 5
    // workers and four roles so far, the filler is "Support 5".
    while (plan.size() < w) {
        plan.append({Specialty::implementation, QStringLiteral("Support ") + QString::number(plan.size() + 1),
                     wrappedPrompt(Specialty::implementation, research,
                                   QStringLiteral("Support worker — assist other slices for: ")
                                       + Text::prefix(prompt, kSupportPromptChars)
                                       + QStringLiteral(". Use tools; avoid duplicate edits."))});
    }
    return plan;
}

} // namespace DedeDaZezuzavRolePlan
