#include "services/prompts/AppConfig.h"

#include "services/ai/AIEndpoints.h"
#include "services/prompts/DerozuRulesLoader.h"
#include "services/foundation/AgentSandbox.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/RunProjectFolder.h"
#include "services/foundation/StudioSettings.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/prompts/AppConfigTexts.h"

#include <QDir>

namespace AppConfig {

namespace {

// How often a signing failure is retried before it is reported.
constexpr int kSigningRetries = 3;

// A fixed block with its host-machine markers filled in.
QString text(const char* block)
{
    QString filled = QString::fromUtf8(block);
    if (!filled.contains(QLatin1Char('{')))
        return filled;
    filled.replace(QLatin1String("{onThisMachine}"), PlatformWords::onThisMachine());
    filled.replace(QLatin1String("{thisMachine}"), PlatformWords::thisMachine());
    filled.replace(QLatin1String("{packageManager}"), PlatformWords::packageManager());
    filled.replace(QLatin1String("{terminal}"), PlatformWords::terminal());
    return filled;
}

QString openingLine()
{
    return text(AppConfigTexts::kOpeningLine) + PlatformWords::hostRule() + QStringLiteral("\n\n");
}

QString rulesPart(const std::optional<QString>& projectRoot)
{
    const QString block = DerozuRulesLoader::promptBlock(projectRoot);
    return block.isEmpty() ? QString() : QLatin1Char('\n') + block + QLatin1Char('\n');
}

std::optional<QString> targetPath(const ParsedUserJob::TargetProject& target)
{
    if (target.kind == ParsedUserJob::TargetProject::Kind::autoDiscover)
        return std::nullopt;
    return target.path;
}

QString codeEditPart(const RequestReading* task)
{
    if (!task || task->intent.kind.tag != MasterTaskIntent::KindTag::codeEdit)
        return {};
    const ParsedUserJob& job = task->job;
    const QString files = ParsedUserJob::keySourceFileNames(targetPath(job.targetProject)).join(QStringLiteral(", "));
    QString part = QStringLiteral(
                       "\nCODE EDIT REASONING (think first, then act — like professional AI code editors):\n"
                       "- THINK before tools: SITUATION → UNDERSTANDING → numbered PLAN (shown in Plans & Thoughts).\n"
                       "- Never Ruvev Odiz or scaffold from scratch for a single feature on the open project.\n"
                       "- State which files you will edit BEFORE the first read_file/edit_file.\n"
                       "- Typical flow: read_file → edit_file → build_project apple_app.\n"
                       "- Likely files for this task: ")
                   + files + QLatin1Char('.');
    if (!job.featureDescription.isEmpty())
        part += QStringLiteral("\n- User feature: ") + job.featureDescription + QLatin1Char('.');
    using On = ParsedUserJob::OnCompleteAction;
    if (job.onComplete.contains(On::launchApp))
        part += QStringLiteral("\n- After build_project succeeds, call launch_mac_app (run the built .app — NOT just Xcode).");
    if (job.onComplete.contains(On::openXcode))
        part += QStringLiteral("\n- Also open_xcode when done if build + launch succeed.");
    if (job.onComplete.contains(On::xcodeRun))
        part += QStringLiteral("\n- Then xcode_run (Product → Run). Fix all red errors and yellow warnings until Run succeeds.");
    part += QStringLiteral("\nXCODE FIX LOOP (mandatory for Swift/macOS projects):\n"
                           "- After build_project fails: xcode_parse_build_log → read errors → edit_file fixes → rebuild.\n"
                           "- Signing errors: xcode_fix_signing → build_project again (retry up to ")
            + QString::number(kSigningRetries)
            + QStringLiteral("x).\n- Fix all red errors and yellow warnings until BUILD SUCCEEDED and Run succeeds.");
    return part;
}

QString codeGeneratorPart(const RequestReading* task)
{
    if (!task || !task->flags.directBuild)
        return {};
    return QStringLiteral("\n\n") + macAppBuildPromptBlock();
}

// Absent or not a Boolean counts as on.
bool strictObedienceOn() { return StudioSettings::strictObedience.stored().value_or(true); }

QString projectsFolder() { return DuziveInstallLayout::projectsRoot(); }

QString inferenceHostLine()
{
    return QStringLiteral("SSH to the home inference server: host ") + AIClient::lanHostAddress()
           + QStringLiteral(", user duzive.");
}

} // namespace

QString systemPrompt(AgentMode mode, const std::optional<QString>& projectRoot, const std::optional<QString>& taskPrompt)
{
    if (!taskPrompt)
        return systemPrompt(mode, projectRoot, static_cast<const RequestReading*>(nullptr));
    const RequestReading task = RequestReading::read(*taskPrompt, projectRoot);
    return systemPrompt(mode, projectRoot, &task);
}

QString systemPrompt(AgentMode mode, const std::optional<QString>& projectRoot, const RequestReading* task)
{
    QString modePart;
    QString strictPart;
    if (mode == AgentMode::max) {
        modePart = text(AppConfigTexts::kSuperMaxBlock) + text(AppConfigTexts::kCommentStandardBlock)
                   + text(AppConfigTexts::kProjectMemoryBlock);
        if (strictObedienceOn())
            strictPart = text(AppConfigTexts::kStrictObedienceBlock);
    } else {
        modePart = text(AppConfigTexts::kFastModeLine);
    }
    const QChar lf = QLatin1Char('\n');
    return openingLine() + WorkspaceBoundaryGuard::systemPromptBlock() + QStringLiteral("\n\n")
           + modePart + strictPart + lf + codeEditPart(task) + lf
           + codeGeneratorPart(task) + lf + rulesPart(projectRoot) + lf
           + text(AppConfigTexts::kParityNotesBlock) + text(AppConfigTexts::kObedienceBlock) + QDir::homePath()
           + QStringLiteral(". Project folder: ") + projectsFolder() + text(AppConfigTexts::kToolGuideFirstHalf)
           + projectsFolder() + text(AppConfigTexts::kToolGuideSecondHalf) + inferenceHostLine()
           + AgentSandbox::systemPromptBlock();
}

QString compactFrontierBuildSystemPrompt(const std::optional<QString>& projectRoot)
{
    QString place;
    QString buildPath;
    QString writeOnly;
    if (RunProjectFolder::isOwnProject(projectRoot)) {
        const QString& root = *projectRoot;
        place = QStringLiteral("- The Xcode project ALREADY EXISTS at ") + root
            + QStringLiteral(" (project.yml + Sources/ are already there).\n"
                             "  Do NOT call create_directory and do NOT make a new folder — write files straight into ")
            + root + QStringLiteral("/Sources/.\n- Your FIRST actions are write_file calls (one per message) to ") + root
            + QStringLiteral("/Sources/*.swift:\n");
        buildPath = QLatin1Char('"') + root + QLatin1Char('"');
        writeOnly = root;
    } else {
        // The folder that holds projects is none: code written straight into it (or a
        // "Sources" folder made there) belongs to no project.
        place = QStringLiteral("- No project is open in this chat, and ") + projectsFolder()
            + QStringLiteral(" only holds projects: never write into it directly.\n"
                             "  Your FIRST action is scaffold_project with a short app name (or ask the user which "
                             "project to use).\n- Then write_file calls (one per message) to the Sources/*.swift of the "
                             "project folder it reports:\n");
        buildPath = QStringLiteral("<that project folder>");
        writeOnly = QStringLiteral("that project folder");
    }
    return QStringLiteral("You are DUZIVE, a coding agent in the class of professional AI code editors. ")
           + PlatformWords::hostRule()
           + QStringLiteral("\n\n"
                            "BUILD A REAL APP (no placeholders):\n")
           + place
           + QStringLiteral("  a @main App entry, ContentView, extra Views, Models, and the real logic (@State, Timer, "
                            "WKWebView, etc.).\n"
                            "- Overwrite the placeholder App/ContentView with REAL, complete Swift. Use multiple files.\n"
                            "- Then call build_project with {\"project_type\":\"apple_app\",\"path\":")
           + buildPath
           + QStringLiteral("} and fix every error (read_file/edit_file → rebuild).\n"
                            "- NEVER write \"placeholder\", \"functional SwiftUI shell\", \"DUZIVE is writing your app\" "
                            "or \"AI will implement features\" — a one-file stub is a FAILURE.\n"
                            "- Done only when real feature code compiles (BUILD SUCCEEDED).\n\n"
                            "RULES:\n"
                            "- Output EXACTLY ONE tool call per message, then stop and wait for the result.\n"
                            "- Do exactly what the user asked. Act with tools — no lectures, no alternatives.\n"
                            "- write_file / edit_file / delete_path ONLY under ")
           + writeOnly
           + QStringLiteral(".\n\nTOOLS: read_file, write_file, edit_file, list_directory, create_directory, delete_path, "
                            "run_terminal, search_files, glob_files, build_project, run_project_tests, open_xcode, "
                            "xcode_run, xcode_fix_signing, launch_mac_app.");
}

QString buildIncompleteCorrection(const std::optional<QString>& projectRoot)
{
    const QString where = RunProjectFolder::isOwnProject(projectRoot)
        ? QStringLiteral("Call write_file NOW with complete Swift under ") + *projectRoot + QStringLiteral("/Sources/")
        : QStringLiteral("No project is open in this chat: call scaffold_project NOW with a short app name, then "
                         "write_file complete Swift into the Sources/ folder of the project it reports");
    return QStringLiteral("BUILD INCOMPLETE — you replied with prose/markdown instead of tools. ") + where
        + QStringLiteral(" (App entry, Views, logic). Output ONE tool JSON per message — no markdown fences. Then "
                         "build_project apple_app.");
}

QString macAppBuildPromptBlock()
{
    return text(AppConfigTexts::kCodeGeneratorText) + text(AppConfigTexts::kMacAppBuildText);
}

bool looksLikeCodeScriptInstallRequest(const QString& text)
{
    using KeywordMatch::containsAny;
    const QString lower = text.toLower();
    if (containsAny(lower, {"write a script", "bash script", "shell script", "install script", "install.sh",
                            "setup script", "deploy script", "full code", "complete script", "generate script",
                            "create script", "give me the code", "write code", "generate code", "full script",
                            "entire script", "runnable script", "server config", "config file"}))
        return true;
    if (lower.contains(QLatin1String("script")) && containsAny(lower, {"install", "setup", "deploy"}))
        return true;
    if (lower.contains(QLatin1String("install")) && containsAny(lower, {"server", "linux", "mac"}))
        return true;
    return lower.contains(QLatin1String("code")) && containsAny(lower, {"full", "complete", "entire"});
}

} // namespace AppConfig
