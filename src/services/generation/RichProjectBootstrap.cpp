#include "services/generation/RichProjectBootstrap.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/ShellAppContent.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/projects/SubProjectStore.h"

#include <QDir>
#include <QFileInfo>

namespace RichProjectBootstrap {

namespace {

const QString kBrowserSample = QStringLiteral("RovevovovareRurEvirori");
const QString kMoonTitle = QStringLiteral("Moon Flight Simulator");

std::optional<QString> contentView(const QString& folder)
{
    return Utf8File::read(PathText::join(folder, QStringLiteral("Sources/ContentView.swift")));
}

// Whether the sample's folder must be deleted and written again: it still holds the
// bootstrap shell, or another app than its own.
bool shouldReplace(const QString& folder, const QString& expected)
{
    if (!QFileInfo::exists(folder))
        return false;
    if (ProjectNameSanitizer::isShellAppContent(folder))
        return true;
    const std::optional<QString> view = contentView(folder);
    if (!view)
        return false;
    if ((expected == QLatin1String("AdvancedCalculator") || expected == QLatin1String("FRPServerSetup"))
        && view->contains(kMoonTitle))
        return true;
    if (expected == kBrowserSample) {
        if (!view->contains(QLatin1String("BrowserStore")) && !view->contains(QLatin1String("WebViewRepresentable")))
            return true;
        return !SmokeTestProtocol::audit(folder).isFunctional;
    }
    if (expected == QLatin1String("Bittorrent") || expected == QLatin1String("BitTorrent")) {
        const std::optional<QString> again = contentView(folder);
        return again && !again->contains(QLatin1String("TorrentStore"));
    }
    return false;
}

bool installReady()
{
    DuziveInstallLayout::loadIfNeeded();
    return DuziveInstallLayout::isUsable();
}

} // namespace

const QList<CanonicalProject>& canonicalProjects()
{
    static const QList<CanonicalProject> projects{
        {kBrowserSample, QStringLiteral("apple_app")},
        {QStringLiteral("MoonFlightSimulator"), QStringLiteral("apple_app")},
        {QStringLiteral("VoiceRecorderPro"), QStringLiteral("voice_recorder_pro")},
        {QStringLiteral("AdvancedCalculator"), QStringLiteral("apple_app")},
        {QStringLiteral("BusinessCalculator"), QStringLiteral("apple_app")},
        {QStringLiteral("Bittorrent"), QStringLiteral("apple_app")},
        {QStringLiteral("FRPServerSetup"), QStringLiteral("apple_app")},
    };
    return projects;
}

QStringList ensureCanonicalProjects(const std::function<bool()>& frontierActive)
{
    if (frontierActive && frontierActive())
        return {QStringLiteral(
            "⏭️ Frontier model active — skipping canonical template scaffolds (AI writes real code on request).")};
    if (!installReady())
        return {QStringLiteral("⚠️ Complete install setup first (Settings → Beta → Change install location).")};

    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::projectsRoot());
    QStringList lines;
    for (const CanonicalProject& project : canonicalProjects()) {
        const QString folder = PathText::join(root, project.name);
        if (shouldReplace(folder, project.name)) {
            // A folder that cannot be removed is written over.
            QDir(folder).removeRecursively();
        } else if (QFileInfo::exists(folder)) {
            continue;
        }
        const QString report = ProjectScaffolder::scaffold(project.type, project.name, root, QString()).text;
        lines.append(QStringLiteral("📦 ") + project.name + QStringLiteral(" — ") + Text::prefix(report, 120));
    }
    if (!lines.isEmpty() && installReady())
        SubProjectStore::shared().refreshFromDisk();
    return lines;
}

} // namespace RichProjectBootstrap
