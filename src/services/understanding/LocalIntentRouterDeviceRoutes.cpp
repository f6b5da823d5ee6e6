// The end of the local planner: documents, calculations, devices, web sites, small
// template projects, SSH commands and single new files.
#include "services/understanding/LocalIntentRouterRoutes.h"

#include "models/BrowserToolNames.h"
#include "models/DeviceToolNames.h"
#include "models/FileToolNames.h"
#include "models/RemoteToolNames.h"
#include "models/ScienceToolNames.h"
#include "services/foundation/KeywordMatch.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/understanding/LocalIntentRouter.h"

namespace LocalIntentRouter {

using KeywordMatch::containsAll;
using KeywordMatch::containsAny;

namespace {

// The name of a new project or sketch, with the step's default.
QString newProjectName(const QString& corrected, const char* fallback)
{
    return ProjectNameSanitizer::sanitize(extractNameRaw(corrected, QString::fromUtf8(fallback)), corrected);
}

// Scaffolds a template project under `root`, built at once unless `build` is false.
Plan templatePlan(const char* type, const QString& name, const QString& root, bool build, const QString& summary)
{
    const QString projectType = QString::fromUtf8(type);
    Plan plan{{planStep(ProjectTools::scaffoldProject, {{QStringLiteral("project_type"), projectType},
                                               {QStringLiteral("name"), name},
                                               {QStringLiteral("path"), root}})},
              summary};
    if (build)
        plan.steps.append(planStep(ProjectTools::buildProject, {{QStringLiteral("project_type"), projectType},
                                                       {QStringLiteral("path"), root + QLatin1Char('/') + name}}));
    return plan;
}

// A web address written in the request, or a bare site name.
std::optional<QString> siteAddress(const QString& trimmed)
{
    if (auto url = extractURL(trimmed))
        return url;
    return extractBareDomain(trimmed);
}

// Goes to the address (when there is one), lets the page settle, then runs `tool`.
Plan browserPlan(const std::optional<QString>& address, QLatin1StringView tool, const QString& summary)
{
    Plan plan{{}, summary};
    if (address) {
        plan.steps.append(planStep(BrowserTools::browserNavigate, {{QStringLiteral("url"), *address}}));
        plan.steps.append(planStep(BrowserTools::browserWait, {{QStringLiteral("seconds"), 2}}));
    }
    plan.steps.append(planStep(tool));
    return plan;
}

std::optional<Plan> arduinoRoute(const QString& trimmed, const QString& lower, const QString& corrected)
{
    if (containsAny(lower, {"servo", "ino", "serveo", "aridno", "ardino"}) && containsAny(lower, {"create", "make", "test"})) {
        const QString name = newProjectName(corrected, "ServoTest");
        return templatePlan("arduino", name, scaffoldRoot(trimmed), true,
                            QStringLiteral("Create servo test sketch ") + name);
    }
    if (containsAny(lower, {"arduino", "aridno", "ardino"}) && containsAny(lower, {"create", "make", "scaffold"})) {
        const QString name = newProjectName(corrected, "ServoSketch");
        return templatePlan("arduino", name, scaffoldRoot(trimmed), true,
                            QStringLiteral("Scaffold Arduino project ") + name);
    }
    return std::nullopt;
}

// A new single file named in the request, written under the scaffold root.
std::optional<Plan> newFilePlan(const QString& trimmed, const char* pattern, QString (*content)(const QString& file))
{
    const auto file = firstMatch(QString::fromUtf8(pattern), trimmed);
    if (!file)
        return std::nullopt;
    return singleCallPlan(FileTools::writeFile,
                      {{QStringLiteral("path"), scaffoldRoot(trimmed) + QLatin1Char('/') + *file},
                       {QStringLiteral("content"), content(*file)}},
                      QStringLiteral("Create ") + *file);
}

} // namespace

QString defaultSpiderStartURL() { return QStringLiteral("https://duzive.app"); }

std::optional<Plan> networkScanRoute(const QString& lower)
{
    if (lower.contains(QLatin1String("scan")) && containsAny(lower, {"network", "lan", "esp", "router"}))
        return singleCallPlan(DeviceTools::scanNetwork, {}, QStringLiteral("Scan local network for devices"));
    return std::nullopt;
}

std::optional<Plan> serialPortsRoute(const QString& lower)
{
    if (lower.contains(QLatin1String("serial")) || containsAll(lower, {"usb", "esp"}))
        return singleCallPlan(DeviceTools::listSerialPorts, {}, QStringLiteral("List USB serial ports"));
    return std::nullopt;
}

std::optional<Plan> deviceAndSiteRoute(const QString& trimmed, const QString& lower, const QString& corrected,
                                       const QString& projectRoot)
{
    if (containsAny(lower, {"pdf", "architecture doc"}) && containsAny(lower, {"create", "make", "generate"}))
        return singleCallPlan(ProjectTools::generateProjectPdf,
                          {{QStringLiteral("path"), projectRoot}, {QStringLiteral("doc_type"), QStringLiteral("full")}},
                          QStringLiteral("Generate full architecture PDF"));
    if (lower.contains(QLatin1String("mars")) && containsAny(lower, {"rover", "landing", "mission", "launch"}))
        return singleCallPlan(ScienceTools::marsMissionPlan, {}, QStringLiteral("Mars transfer & launch window calculation"));
    if (auto plan = networkScanRoute(lower))
        return plan;
    if (containsAny(lower, {"3d print", "stl"}) || containsAll(lower, {"print", "mm"}))
        return singleCallPlan(DeviceTools::generateStl, {{QStringLiteral("description"), corrected}},
                          QStringLiteral("Generate 3D printable STL"));
    if (auto plan = serialPortsRoute(lower))
        return plan;
    if (containsAny(lower, {"inspect", "audit"}) && containsAny(lower, {"website", "page", "element", "admin"})) {
        const auto address = siteAddress(trimmed);
        return browserPlan(address, BrowserTools::browserAudit,
                           address ? QStringLiteral("Inspect & audit website") : QStringLiteral("Audit current browser page"));
    }
    if (containsAny(lower, {"fix", "repair"}) && containsAny(lower, {"website", "site", "http", "html", "page"}))
        return browserPlan(siteAddress(trimmed), BrowserTools::browserFixSuggest,
                           QStringLiteral("Diagnose & suggest website repairs (Max mode applies fixes)"));
    if (lower.contains(QLatin1String("cron")) && containsAny(lower, {"install", "create", "schedule"}))
        return singleCallPlan(DeviceTools::installCron,
                          {{QStringLiteral("schedule"), QStringLiteral("0 * * * *")},
                           {QStringLiteral("command"), QStringLiteral("/usr/bin/curl -s http://localhost/health")},
                           {QStringLiteral("label"), QStringLiteral("healthcheck")}},
                          QStringLiteral("Install cron job (edit schedule in follow-up)"));
    if (containsAny(lower, {"spider", "crawl"}))
        return singleCallPlan(DeviceTools::scaffoldWebSpider,
                          {{QStringLiteral("name"), QStringLiteral("SiteSpider")},
                           {QStringLiteral("url"), extractURL(trimmed).value_or(defaultSpiderStartURL())},
                           {QStringLiteral("max_pages"), 50}},
                          QStringLiteral("Scaffold web spider"));
    return arduinoRoute(trimmed, lower, corrected);
}

bool isToneGeneratorEditRoute(const QString& lower)
{
    return containsAll(lower, {"tone", "gen"}) && looksLikeToneGeneratorEdit(lower);
}

std::optional<Plan> templateRoute(const QString& trimmed, const QString& lower, const QString& corrected)
{
    const QString root = scaffoldRoot(trimmed);
    if (lower.contains(QLatin1String("open")) && containsAny(lower, {"tone", "generator"})
        && !containsAny(lower, {"create", "make", "scaffold"}))
        return singleCallPlan(ProjectTools::openXcode,
                          {{QStringLiteral("path"), root + QStringLiteral("/ToneGenerator")},
                           {QStringLiteral("query"), QStringLiteral("tone generator")}},
                          QStringLiteral("Open Tone Generator in Xcode"));
    if (lower.contains(QLatin1String("python")) && containsAny(lower, {"server", "fastapi"})
        && containsAny(lower, {"create", "make", "scaffold"})) {
        const QString name = newProjectName(corrected, "MyServer");
        return templatePlan("python_server", name, root, true, QStringLiteral("Scaffold Python server ") + name);
    }
    if (lower.contains(QLatin1String("html")) && containsAny(lower, {"site", "website", "page"})
        && containsAny(lower, {"create", "make"})) {
        const QString name = newProjectName(corrected, "MySite");
        return templatePlan("html_site", name, root, false, QStringLiteral("Scaffold HTML site ") + name);
    }
    if (lower.startsWith(QLatin1String("ssh ")) || lower.contains(QLatin1String(" ssh "))) {
        if (const auto args = parseSSH(trimmed))
            return singleCallPlan(RemoteTools::sshRun, *args, QStringLiteral("SSH ") + args->value(QStringLiteral("host")).toString());
    }
    if (lower.contains(QLatin1String("create")) && containsAny(lower, {".py", "python file"})) {
        if (auto plan = newFilePlan(trimmed, R"((?i)([\w-]+\.py))",
                                    [](const QString& file) {
                                        return QStringLiteral("# ") + file
                                            + QStringLiteral("\nprint(\"hello from DUZIVE Studio\")\n");
                                    }))
            return plan;
    }
    if (containsAll(lower, {"create", ".html"}))
        return newFilePlan(trimmed, R"((?i)([\w-]+\.html))",
                           [](const QString&) {
                               return QStringLiteral("<!DOCTYPE html><html><body><h1>DUZIVE Studio</h1></body></html>\n");
                           });
    return std::nullopt;
}

} // namespace LocalIntentRouter
