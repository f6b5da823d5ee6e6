#include "services/release/E2EOrchestrator.h"

#include "platform/AtomicFileWriter.h"
#include "platform/PathText.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/tools/RunnerOutput.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/ReleaseCheckouts.h"
#include "services/release/DeploymentPipeline.h"
#include "services/tools/ShellRunner.h"
#include "services/understanding/OrchestrationPlaybook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace E2EOrchestrator {

namespace {

constexpr qsizetype kSmokeOutputShown = 2500;
constexpr qsizetype kWebDeployShown = 1200;
constexpr int kSmokeLinesKept = 5;
constexpr int kWebDeployLines = 20;

// A value placed between double quotes in a shell script stays one literal word.
QString doubleQuotedShellText(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size() + value.size() / 8);
    for (const QChar c : value) {
        if (c == u'\\' || c == u'"' || c == u'$' || c == u'`')
            escaped.append(u'\\');
        escaped.append(c);
    }
    return escaped;
}

// recipe_list → RecipeList.
QString targetName(const QString& slug)
{
    QString name;
    for (const QString& piece : slug.split(u'_', Qt::SkipEmptyParts))
        name += piece.left(1).toUpper() + piece.mid(1).toLower();
    return name;
}

} // namespace

ToolResult createE2EScript(const QString& request)
{
    const QString slug = OrchestrationPlaybook::slug(request);
    const QString root = OrchestrationPlaybook::scriptsRoot();
    const QString scriptPath = PathText::join(root, QStringLiteral("e2e_") + slug + QStringLiteral("_duzive.sh"));
    const QString templatePath = OrchestrationPlaybook::e2eTemplatePath();
    if (!QFileInfo::exists(templatePath))
        return ToolResult::failure(QStringLiteral("❌ Missing template: ") + templatePath + QLatin1Char('\n')
                                   + OrchestrationPlaybook::workflowMarkdown());

    const QString target = PathText::join(DuziveInstallLayout::projectsRoot(), targetName(slug));
    QString script = Utf8File::read(templatePath).value_or(QString());
    script.replace(QStringLiteral("__SLUG__"), doubleQuotedShellText(slug));
    script.replace(QStringLiteral("__TARGET__"), doubleQuotedShellText(target));
    script.replace(QStringLiteral("__PROMPT__"), doubleQuotedShellText(request));
    script.replace(QStringLiteral("__NEEDLE__"), doubleQuotedShellText(QString(slug).replace(u'_', u' ')));

    tl::expected<void, QString> written;
    if (!QDir().mkpath(root))
        written = tl::unexpected(QStringLiteral("cannot create the folder ") + root);
    if (written)
        written = AtomicFileWriter::write(scriptPath, script.toUtf8());
    if (written
        && !QFile::setPermissions(scriptPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
        written = tl::unexpected(QStringLiteral("cannot make ") + scriptPath + QStringLiteral(" executable"));
    if (!written)
        return ToolResult::failure(QStringLiteral("❌ Could not write E2E script: ") + written.error());

    return ToolResult::success(QStringLiteral("✅ E2E harness created: `") + scriptPath
                               + QStringLiteral("`\n\nRun:\n```bash\nTIMEOUT_SEC=900 bash \"") + scriptPath
                               + QStringLiteral("\"\n```\n\n") + OrchestrationPlaybook::workflowMarkdown());
}

ToolResult runSmokeOrchestration(const CancelToken* cancel)
{
    const QString script = DeploymentPipeline::smokeScriptPath();
    if (!DeploymentPipeline::runSmokeTests(cancel))
        return ToolResult::failure(QStringLiteral("❌ Missing or failed ") + script);
    const QString output = ToolExecutor::runTerminal(QStringLiteral("python3 ") + Shell::quote(script),
                                                     ReleaseCheckouts::sourceCheckout(), cancel,
                                                     DeploymentPipeline::kScriptTimeLimit);
    return ToolResult{RunnerOutput::succeeded(output), Text::suffix(output, kSmokeOutputShown), {}};
}

ToolResult startFullDeploy(const CancelToken* cancel)
{
    using DeploymentPipeline::Platform;
    if (!DeploymentPipeline::runSmokeTests(cancel))
        return ToolResult::failure(QStringLiteral("❌ Orchestration smoke failed — fix before deploy.\n\n")
                                   + runSmokeOrchestration(cancel).text);

    QStringList steps{QStringLiteral("▶️ smoke_orchestration_intelligence.py")};
    steps.append(RunnerOutput::lastLines(runSmokeOrchestration(cancel).text, kSmokeLinesKept));
    steps.append(QStringLiteral("▶️ make_dmg.sh"));
    const DeploymentPipeline::BuildOutcome mac = DeploymentPipeline::buildMac(cancel);
    steps.append(mac.output);
    if (!mac.succeeded)
        return ToolResult::failure(QStringLiteral("❌ Mac DMG build failed.\n\n") + steps.join(QStringLiteral("\n\n")));

    QStringList failed;
    const auto upload = [&](Platform platform) {
        const QString report = DeploymentPipeline::uploadToServer(platform, cancel);
        steps.append(report);
        if (report.startsWith(QStringLiteral("❌")))
            failed.append(QStringLiteral("upload of ") + DeploymentPipeline::artifactName(platform));
    };
    DeploymentPipeline::notifyDeploymentReady(Platform::mac);
    upload(Platform::mac);

    if (QFileInfo::exists(PathText::join(ReleaseCheckouts::windowsCheckout(), QStringLiteral("build_setup.sh")))) {
        steps.append(QStringLiteral("▶️ Windows build_setup.sh"));
        const DeploymentPipeline::BuildOutcome windows = DeploymentPipeline::buildWindows(cancel);
        steps.append(windows.output);
        if (windows.succeeded) {
            DeploymentPipeline::notifyDeploymentReady(Platform::windows);
            upload(Platform::windows);
        } else {
            failed.append(QStringLiteral("Windows build"));
        }
    }

    const QString webCheckout = ReleaseCheckouts::webCheckout();
    if (QFileInfo::exists(PathText::join(webCheckout, QStringLiteral("deploy.sh")))) {
        steps.append(QStringLiteral("▶️ deploy.sh → ") + ReleaseCheckouts::webHost());
        // Run without a pipe, so that the script's own exit status reaches the runner's mark.
        const QString output =
            ToolExecutor::runTerminal(QStringLiteral("bash deploy.sh 2>&1"), webCheckout, cancel, DeploymentPipeline::kScriptTimeLimit);
        steps.append(Text::suffix(RunnerOutput::lastLines(output, kWebDeployLines), kWebDeployShown));
        if (!RunnerOutput::succeeded(output))
            failed.append(QStringLiteral("web deploy (deploy.sh)"));
    }

    const QString verify = QStringLiteral("\n\nVerify: ") + ReleaseCheckouts::downloadsAddress()
        + QStringLiteral(" and `/api/updates/manifest`");
    const QString body = QStringLiteral("**Deployment Ready: Mac Build Verified.**\n\n") + steps.join(QStringLiteral("\n\n")) + verify;
    if (failed.isEmpty())
        return ToolResult::success(QStringLiteral("✅ **DUZIVE release orchestration complete**\n\n") + body);
    return ToolResult::failure(QStringLiteral("❌ **DUZIVE release orchestration incomplete** — failed: ")
                               + failed.join(QStringLiteral(", ")) + QStringLiteral("\n\n") + body);
}

} // namespace E2EOrchestrator
