// Requests to open a named file, folder, project or web address, to work on the
// program's own source, and to ask the vision tool about a picture file.
#include "services/understanding/LocalIntentRouterRoutes.h"

#include "models/BrowserToolNames.h"
#include "models/CodeToolNames.h"
#include "models/MediaToolNames.h"
#include "models/ShellToolNames.h"
#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/KeywordMatch.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/RequestFacts.h"

#include <QFileInfo>

namespace LocalIntentRouter {

using KeywordMatch::containsAny;

namespace {


} // namespace

std::optional<Plan> openByNameRoute(const QString& lower, const QString& corrected, const QString& projectRoot)
{
    if (!lower.contains(QLatin1String("open")) || looksLikeDirectScaffoldTask(lower))
        return std::nullopt;
    if (!openOnlyIntentKeywordsDirect(lower) && voiceRecorderKeywordsDirect(lower))
        return std::nullopt;
    if (imageRequestKeywordsDirect(lower) && wantsOpenGeneratedMediaDirect(lower))
        return std::nullopt;
    const std::shared_ptr<RequestFacts> facts = RequestFacts::registered();
    const std::optional<RequestFacts::OpenTarget> target = facts ? facts->openTarget(corrected, projectRoot) : std::nullopt;
    if (!target)
        return std::nullopt;
    QVariantMap args{{QStringLiteral("path"), target->path}};
    QString summary = QStringLiteral("Open ") + target->label;
    if (target->application) {
        args.insert(QStringLiteral("application"), *target->application);
        summary += QStringLiteral(" in ") + *target->application;
    }
    return Plan{{planStep(CodeTools::openItem, args)}, summary};
}

std::optional<Plan> ownSourceRoute(const QString& lower)
{
    if (!looksLikeVodozevSelfWork(lower))
        return std::nullopt;
    const QString source = DuziveInstallLayout::sourceRoot();
    if (containsAny(lower, {"dmg", "install"})) {
        const QString image = PathText::join(source, QStringLiteral("releases/DUZIVE.dmg"));
        if (QFileInfo(image).isFile())
            return Plan{{planStep(CodeTools::openItem, {{QStringLiteral("path"), image}})},
                        QStringLiteral("Mount DUZIVE DMG for install")};
        return Plan{{planStep(ShellTools::runTerminal,
                              {{QStringLiteral("command"), QStringLiteral("bash make_dmg.sh")},
                               {QStringLiteral("cwd"), source}})},
                    QStringLiteral("Build DUZIVE DMG")};
    }
    return Plan{{planStep(CodeTools::openItem,
                          {{QStringLiteral("path"), PathText::join(source, QStringLiteral("VirovedAruzaz.xcodeproj"))},
                           {QStringLiteral("application"), QStringLiteral("Xcode")}}),
                 planStep(ShellTools::runTerminal,
                          {{QStringLiteral("command"), QStringLiteral("bash smoke_test.sh 2>&1 | tail -20")},
                           {QStringLiteral("cwd"), source}})},
                QStringLiteral("Open DUZIVE Studio source in Xcode + smoke test")};
}

std::optional<Plan> openXcodeByNameRoute(const QString& lower, const QString& corrected)
{
    if (!looksLikeOpenXcodeIntent(lower, corrected))
        return std::nullopt;
    const QString query = extractOpenProjectQuery(corrected, lower);
    const bool run = lower.contains(QLatin1String("run"));
    if (const auto path = findProject(query)) {
        const QString follow = run ? QStringLiteral(" in Xcode and Run") : QStringLiteral(" in Xcode");
        Plan plan{{planStep(ProjectTools::openXcode, {{QStringLiteral("path"), *path}, {QStringLiteral("query"), query}})},
                  QStringLiteral("Open ") + PathText::lastComponent(*path) + follow};
        plan.steps.append(run ? planStep(ProjectTools::xcodeRun, {{QStringLiteral("path"), *path}})
                              : planStep(CodeTools::openItem, {{QStringLiteral("path"), *path},
                                                       {QStringLiteral("application"), QStringLiteral("Xcode")}}));
        return plan;
    }
    const QString q = query.isEmpty() ? corrected : query;
    Plan plan{{planStep(ProjectTools::openXcode, {{QStringLiteral("query"), q}})},
              run ? QStringLiteral("Open project in Xcode and Run") : QStringLiteral("Open project in Xcode")};
    if (run)
        plan.steps.append(planStep(ProjectTools::xcodeRun, {{QStringLiteral("query"), q}}));
    return plan;
}

std::optional<Plan> webAddressRoute(const QString& trimmed)
{
    const auto url = extractURL(trimmed);
    if (!url)
        return std::nullopt;
    return Plan{{planStep(BrowserTools::browserNavigate, {{QStringLiteral("url"), *url}})}, QStringLiteral("Open ") + *url};
}

std::optional<Plan> imageAnalysisRoute(const QString& lower, const QString& corrected)
{
    const auto path = extractImagePath(corrected);
    if (!path || !containsAny(lower, {"analyze", "read", "what", "describe", "ocr"}))
        return std::nullopt;
    return Plan{{planStep(MediaTools::analyzeImage, {{QStringLiteral("path"), *path}, {QStringLiteral("question"), corrected}})},
                QStringLiteral("Analyze image with Gemini Vision")};
}

} // namespace LocalIntentRouter
