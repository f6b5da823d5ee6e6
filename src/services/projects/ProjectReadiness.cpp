/*
 * Answers questions such as "is it ready?" about a project from plain checks of the disk, with
 * registered hooks supplying the project search, the audit and the question test. instantReply()
 * is the entry: a readiness question goes through assess(), which resolves the project and grades
 * it, and then through readinessReply(), which words the result. Other texts go to
 * legacyToneGeneratorReply(), which makes its own checks and returns none when the text is not its
 * concern. The code keeps no state between calls, and each hook is tested before use because it
 * may be empty.
 */
#include "services/projects/ProjectReadiness.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "platform/ServiceRegistry.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/foundation/WorkspacePath.h"
#include "services/projects/ProjectBuildStatus.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectNameSanitizer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace ProjectBuildStatus {

namespace {

// A copy of the registered hooks (none registered: all empty).
ReadinessHooks readinessHooks()
{
    const std::shared_ptr<ReadinessHooks> hooks = ServiceRegistry::get<ReadinessHooks>();
    return hooks ? *hooks : ReadinessHooks();
}

// The test is case-sensitive and finds parts of words, so callers pass lower-cased text, and
// "work" is also found in "network".
bool readinessContainsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QStringList readinessEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Only direct children are looked at, and only their names: an .xcodeproj deeper in the tree does
// not count.
bool readinessHasXcodeProject(const QString& folder)
{
    const QStringList entries = readinessEntries(folder);
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const QString& entry) { return entry.endsWith(QLatin1String(".xcodeproj")); });
}

// The first rule that fits wins, so "browser for a business calculator" gives the browser sample.
// The fan rule needs a second word, since "fan" alone says too little.
std::optional<QString> readinessSampleName(const QString& prompt)
{
    const QString lower = prompt.toLower();
    if (lower.contains(QLatin1String("fan")) && readinessContainsAny(lower, {"control", "speed", "smc"}))
        return QStringLiteral("MacFanControl");
    if (lower.contains(QLatin1String("browser")))
        return QStringLiteral("RovevovovareRurEvirori");
    if (lower.contains(QLatin1String("business")) && lower.contains(QLatin1String("calculator")))
        return QStringLiteral("BusinessCalculator");
    if (lower.contains(QLatin1String("tone")) && lower.contains(QLatin1String("generator")))
        return QStringLiteral("ToneGenerator");
    if (lower.contains(QLatin1String("voice")) && lower.contains(QLatin1String("recorder")))
        return QStringLiteral("VoiceRecorderPro");
    return std::nullopt;
}

// An empty path means that nothing was found. The name is filled in either way, because the reply
// has to say what was looked for.
struct ResolvedReadinessProject {
    std::optional<QString> path;
    QString name;
};

ResolvedReadinessProject resolveReadinessProject(const QString& prompt, const WorkspacePath& projectRoot)
{
    QString name = ProjectNameSanitizer::propose(prompt, QStringLiteral("MyProject")).name;
    // Both names are placeholders that say nothing about the project, so the keyword rules get a
    // try; if they find nothing, the placeholder stays.
    if (name == QLatin1String("MyApp") || name == QLatin1String("MyProject")) {
        if (const std::optional<QString> inferred = readinessSampleName(prompt))
            name = *inferred;
    }
    // Puts a space between a small letter and the capital after it: "BusinessCalculator" becomes
    // "business calculator". The replacement works in place, hence the copy of the name.
    static const QRegularExpression camelHump(QStringLiteral("([a-z])([A-Z])"));
    const QString spaced = QString(name).replace(camelHump, QStringLiteral("\\1 \\2")).toLower();

    // Binding the reference to a member of the returned copy keeps that copy alive until the end
    // of the if statement.
    if (const auto& find = readinessHooks().findProject) {
        const QStringList tried{name,         spaced, QStringLiteral("web browser"), QStringLiteral("browser"),
                                QStringLiteral("business calculator"), QStringLiteral("calculator")};
        for (const QString& candidate : tried) {
            // The first candidate the hook finds ends the search. The name is then read from the
            // folder found, so it can differ from the proposed one.
            if (const std::optional<QString> path = find(candidate))
                return {*path, PathText::lastComponent(*path)};
        }
    }
    // The order is the priority: the caller's root comes before the install's folders. An empty
    // root is skipped, as joining it would not give a path inside a projects folder.
    QStringList roots;
    if (!projectRoot.isEmpty())
        roots.append(projectRoot);
    roots << DuziveInstallLayout::projectsRoot() << ProjectDiscovery::duziveProjectsRoot();
    for (const QString& root : roots) {
        if (root.isEmpty())
            continue;
        const QString path = PathText::join(root, name);
        if (QFileInfo::exists(path))
            return {path, name};
    }
    return {std::nullopt, name};
}

} // namespace

Readiness assess(const QString& prompt, const QString& projectRoot)
{
    return assess(prompt, WorkspacePath(projectRoot));
}

Readiness assess(const QString& prompt, const WorkspacePath& projectRoot)
{
    const ResolvedReadinessProject project = resolveReadinessProject(prompt, projectRoot);
    const QString& root = projectRoot;
    // The path may come from the hook, which is why its existence is checked here again.
    if (!project.path || !QFileInfo::exists(*project.path))
        return {Readiness::Kind::notFound, {}, project.name, {}, root};

    const QString path = *project.path;
    const QDir folder(path);
    const bool hasYml = folder.exists(QStringLiteral("project.yml"));
    const bool hasXcodeproj = readinessHasXcodeProject(path);
    const bool hasSources = folder.exists(QStringLiteral("Sources"));
    const std::optional<QString> app = findBuiltApp(path);
    ReadinessHooks::Audit audit;
    // Without an audit hook the audit keeps its default values, and the grading below works with
    // those.
    if (const auto& run = readinessHooks().audit)
        audit = run(path);

    QStringList lines{QStringLiteral("• Xcode project: ") + (hasXcodeproj ? QStringLiteral("yes") : QStringLiteral("no")),
                      QStringLiteral("• Sources/: ") + (hasSources ? QStringLiteral("yes") : QStringLiteral("no"))};
    if (hasYml)
        lines.append(QStringLiteral("• project.yml: yes"));
    lines.append(app ? QStringLiteral("• Built app: ") + PathText::lastComponent(*app)
                     : QStringLiteral("• Built app: not yet"));
    // At most two issues are shown, to keep the reply short; with five issues the last three are
    // dropped.
    if (!audit.isFunctional && !audit.issues.isEmpty())
        lines.append(QStringLiteral("• Needs work: ") + audit.issues.mid(0, 2).join(QStringLiteral("; ")));
    const QString summary = lines.join(QLatin1Char('\n'));

    // Ready needs both a functional audit and something to open or run. A functional audit on a
    // folder with only Sources/ therefore falls to the next test and gives inProgress.
    if (audit.isFunctional && (app || hasXcodeproj))
        return {Readiness::Kind::ready, path, project.name, summary, {}};
    if (hasXcodeproj || hasSources)
        return {Readiness::Kind::inProgress, path, project.name, summary, {}};
    // The folder exists, but without an Xcode project or Sources/ it does not count as a started
    // project. One with just a project.yml ends here, and its path and summary are dropped.
    return {Readiness::Kind::notFound, {}, project.name, {}, root};
}

QString readinessReply(const Readiness& readiness, bool wantsOpen, const std::optional<QString>& openResult)
{
    switch (readiness.kind) {
    case Readiness::Kind::ready: {
        QString reply = QStringLiteral("Yes — **") + readiness.name + QStringLiteral("** is ready.\n\n") + readiness.summary;
        if (!wantsOpen)
            return reply + QStringLiteral("\n\nSay **open it in Xcode** when you want the project loaded.");
        // A missing or empty result means that the outcome is not known yet, so the reply speaks
        // of opening as still under way.
        if (!openResult || openResult->isEmpty())
            return reply + QStringLiteral("\n\nOpening in Xcode…");
        return reply + QStringLiteral("\n\n")
            + (openResult->contains(QStringLiteral("✅")) ? QStringLiteral("Opened in Xcode.")
                                                          : Text::prefix(*openResult, 400));
    }
    case Readiness::Kind::inProgress:
        return QStringLiteral("Not quite yet — **") + readiness.name
            + QStringLiteral("** exists but still needs a build or polish.\n\n") + readiness.summary
            + QStringLiteral("\n\nSay **build ") + readiness.name.toLower()
            + QStringLiteral("** or **fix build errors** and I'll finish it.");
    // Leaves the switch for the shared text below, where the hint is chosen by the project's name.
    case Readiness::Kind::notFound:
        break;
    }
    const QString lowerName = readiness.name.toLower();
    QString hint;
    if (lowerName.contains(QLatin1String("browser")))
        hint = QStringLiteral("Say **create a web browser** and I'll scaffold, build, and sync it.");
    else if (lowerName.contains(QLatin1String("calculator")))
        hint = QStringLiteral("Say **create business calculator** and I'll build it in Xcode.");
    else
        hint = QStringLiteral("Say **create ") + readiness.name
            + QStringLiteral("** (or pick a short project name) and I'll build it.");
    return QStringLiteral("Not yet — I don't see **") + readiness.name + QStringLiteral("** ")
        + PlatformWords::onThisMachine() + QStringLiteral(".\n\nLooked under: `") + readiness.searchedRoot
        + QStringLiteral("`\n\n") + hint;
}

std::optional<QString> instantReply(const QString& prompt, const QString& projectRoot)
{
    return instantReply(prompt, WorkspacePath(projectRoot));
}

std::optional<QString> instantReply(const QString& prompt, const WorkspacePath& projectRoot)
{
    const QString lower = prompt.toLower();
    // The reference keeps the returned hooks copy alive to the end of the function. The hook gets
    // the lower-cased text, while assess() gets the original, whose capitals may matter for a
    // name.
    const auto& isReadinessQuestion = readinessHooks().isReadinessQuestion;
    if (isReadinessQuestion && isReadinessQuestion(lower))
        return readinessReply(assess(prompt, projectRoot), false, std::nullopt);
    return legacyToneGeneratorReply(prompt, projectRoot, lower);
}

std::optional<QString> legacyToneGeneratorReply(const QString& prompt, const QString& projectRoot,
                                                const QString& lower)
{
    return legacyToneGeneratorReply(prompt, WorkspacePath(projectRoot), lower);
}

std::optional<QString> legacyToneGeneratorReply(const QString& prompt, const WorkspacePath& projectRoot,
                                                const QString& lower)
{
    Q_UNUSED(prompt);
    const auto& selfWork = readinessHooks().isSelfWork;
    // Three tests must be passed before the disk is read: the text is not about the app itself, it
    // has a status word, and it has a topic word. "Is the tone generator ready?" passes with
    // "ready" and "tone".
    if ((selfWork && selfWork(lower)) || readinessContainsAny(lower, {"duzive", "middle window", "vodozev"}))
        return std::nullopt;
    if (!readinessContainsAny(lower, {"ready", "mready", "done", "work", "working", "fixed", "fix it", "does it",
                                      "did u", "did you", "is it", "still broken"}))
        return std::nullopt;
    if (!readinessContainsAny(lower, {"tone", "generator", "cpu"}))
        return std::nullopt;

    const QString& root = projectRoot;
    QStringList candidates;
    QSet<QString> seen;
    // Drops missing paths and repeats, so ToneGenerator is listed once even when both the direct
    // check and the directory loop offer it.
    const auto consider = [&](const QString& path) {
        if (!seen.contains(path) && QFileInfo::exists(path)) {
            seen.insert(path);
            candidates.append(path);
        }
    };
    // Checked before the loop so that it comes first and is not lost to the limit of four below.
    if (lower.contains(QLatin1String("tone")))
        consider(PathText::join(root, QStringLiteral("ToneGenerator")));
    for (const QString& entry : readinessEntries(root)) {
        // An entry "Foo.xcodeproj" stands for a folder "Foo" beside it; without such a folder,
        // consider() drops it.
        if (entry.endsWith(QLatin1String(".xcodeproj")) || entry == QLatin1String("ToneGenerator"))
            consider(PathText::join(root, QString(entry).remove(QStringLiteral(".xcodeproj"))));
    }
    if (candidates.isEmpty())
        return QStringLiteral("**Not ready yet** — no Tone Generator / Xcode project found under:\n`") + root
            + QStringLiteral("`\n\nSay: **make me a tone generator in xcode** — I'll scaffold and build it.");

    QStringList lines{QStringLiteral("**Project check** (instant, no AI wait)\n")};
    const auto yesNo = [](bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); };
    // Caps the reply at four projects, since each one costs a search for a built app and several
    // directory reads.
    for (const QString& candidate : candidates.mid(0, 4)) {
        const std::optional<QString> app = findBuiltApp(candidate);
        const QDir folder(candidate);
        // Here a built app alone means READY; no audit is run, unlike in assess(), so the two
        // replies can differ for the same folder.
        lines.append(QStringLiteral("**") + PathText::lastComponent(candidate) + QStringLiteral("** ")
                     + (app ? QStringLiteral("✅ READY") : QStringLiteral("⏳ In progress"))
                     + QStringLiteral("\n• project.yml: ") + yesNo(folder.exists(QStringLiteral("project.yml")))
                     + QStringLiteral("\n• .xcodeproj: ") + yesNo(readinessHasXcodeProject(candidate))
                     + QStringLiteral("\n• Sources/: ") + yesNo(folder.exists(QStringLiteral("Sources")))
                     + QStringLiteral("\n• Built .app: ") + app.value_or(QStringLiteral("not built yet")));
    }
    if (lower.contains(QLatin1String("tone"))) {
        // A missing, oversized or non-UTF-8 file adds no line.
        const std::optional<QString> text = Utf8File::read(WorkspaceBoundaryGuard::normalizeWorkspacePath(
            DuziveInstallLayout::projectsRoot() + QStringLiteral("/ToneGenerator/Sources/Services/ToneEngine.swift")));
        if (text) {
            // This looks for either of two phrases in the source text. It shows that the wording
            // is there, not how the engine behaves.
            const bool present = text->contains(QLatin1String("avoids 100% CPU"))
                || text->contains(QLatin1String("no engine restart"));
            lines.append(QStringLiteral("\n**CPU spin fix in source:** ")
                         + (present ? QStringLiteral("✅ present in ToneEngine.swift")
                                    : QStringLiteral("⚠️ not found — may still need patch")));
        }
    }
    lines.append(QStringLiteral("\nTo build: open folder in DUZIVE → ask **build tone generator** in **Max** mode."));
    return lines.join(QLatin1Char('\n'));
}

} // namespace ProjectBuildStatus
