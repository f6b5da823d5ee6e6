#include "services/subprojects/SubProjectRunController.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectNameSanitizer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// A project file or an Info.plist larger than this is no hand-written one.
constexpr qint64 kLocateMaxProjectFileBytes = 1024 * 1024;

struct LocateCandidate {
    QString path;
    int score = 0;
    QDateTime date;
};

std::optional<QString> locateProjectYml(const QString& folder)
{
    return Utf8File::read(PathText::join(folder, QStringLiteral("project.yml")), kLocateMaxProjectFileBytes);
}

// The project's name: the value of the first top-level "name:" line up to white space
// or a comment.
std::optional<QString> locateSchemeName(const QString& folder)
{
    const std::optional<QString> text = locateProjectYml(folder);
    if (!text)
        return std::nullopt;
    static const QRegularExpression namePattern(QStringLiteral("^name:\\s*([^\\s#]+)"),
                                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = namePattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Every indented PRODUCT_NAME and CFBundleDisplayName value, quotes and white space
// trimmed, in text order; empty values stay. Read line by line: a line counts as
// indented when it starts with white space or follows a blank line (the white space
// before it then reaches back over the line break, as the pattern this replaces read it).
QStringList locateProductNames(const QString& folder)
{
    const std::optional<QString> text = locateProjectYml(folder);
    if (!text)
        return {};
    QStringList names;
    bool previousBlank = false;
    for (const QStringView line : QStringView(*text).split(QLatin1Char('\n'))) {
        const QString current = line.toString();
        const QString stripped = Text::trimmed(current);
        const bool indented = (!current.isEmpty() && current.front().isSpace()) || previousBlank;
        previousBlank = stripped.isEmpty();
        if (!indented)
            continue;
        for (const QLatin1String key : {QLatin1String("PRODUCT_NAME"), QLatin1String("INFOPLIST_KEY_CFBundleDisplayName")}) {
            if (!stripped.startsWith(key))
                continue;
            QStringView rest = QStringView(stripped).mid(key.size());
            if (!rest.startsWith(QLatin1Char(':')))
                continue;
            rest = rest.mid(1);
            qsizetype begin = 0;
            qsizetype end = rest.size();
            const auto trimmable = [](QChar c) { return c == u'"' || c == u'\'' || c.isSpace(); };
            while (begin < end && trimmable(rest.at(begin)))
                ++begin;
            while (end > begin && trimmable(rest.at(end - 1)))
                --end;
            names.append(rest.mid(begin, end - begin).toString());
            break;
        }
    }
    return names;
}

// In-house project families would add their own names here; other projects are known
// by their folder's name only.
QStringList locateProjectPathHints(const QString& projectDir)
{
    return {PathText::lastComponent(projectDir)};
}

// Collected bundles are not entered; hidden items and links are skipped, so a link loop
// among build products cannot hold the walk. With `requireBuildProducts`, a bundle
// outside a Build/Products folder is walked like any folder.
void locateCollectBundles(const QString& folder, bool requireBuildProducts, QStringList& bundles)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString path = entry.filePath();
        const bool isBundle = entry.suffix().toLower() == QLatin1String("app");
        if (isBundle && (!requireBuildProducts || path.contains(QLatin1String("/Build/Products/")))) {
            bundles.append(path);
            continue;
        }
        if (entry.isDir())
            locateCollectBundles(path, requireBuildProducts, bundles);
    }
}

QStringList locateAppBundles(const QString& root, bool requireBuildProducts)
{
    QStringList bundles;
    if (QFileInfo::exists(root))
        locateCollectBundles(root, requireBuildProducts, bundles);
    return bundles;
}

} // namespace

QStringList SubProjectRunController::appNameCandidates(const QString& projectDir)
{
    const std::optional<QString> scheme = locateSchemeName(projectDir);
    QStringList items;
    if (scheme)
        items.append(*scheme); // in-house schemes would add their display names here
    items += locateProjectPathHints(projectDir);
    items += locateProductNames(projectDir);

    // A watch app's name is a candidate only for a watch project.
    const bool watchProject = scheme && scheme->toLower().contains(QLatin1String("watch"));
    QStringList candidates;
    QSet<QString> seen;
    for (const QString& item : std::as_const(items)) {
        const QString trimmed = Text::trimmed(item);
        const QString lower = trimmed.toLower();
        if (trimmed.isEmpty() || (!watchProject && lower.contains(QLatin1String("watch"))) || seen.contains(lower))
            continue;
        seen.insert(lower);
        candidates.append(trimmed);
    }
    return candidates;
}

int SubProjectRunController::rank(const QString& appPath, const QStringList& candidates, const QString& projectDir)
{
    const QString bundleName = QFileInfo(appPath).completeBaseName().toLower();
    const QString bundleKey = ProjectNameSanitizer::nameKey(bundleName);
    const QString path = appPath.toLower();
    const bool underBuild = path.startsWith(PathText::join(projectDir, QStringLiteral("build")).toLower() + u'/');

    int score = 0;
    if (underBuild)
        score += 160;
    if (path.contains(QLatin1String("/release/")))
        score += 24;
    if (path.contains(QLatin1String("/debug/")))
        score += 12;
    if (path.contains(QLatin1String("maccatalyst")) || path.contains(QLatin1String("/macosx/")))
        score += 36;
    if (path.contains(QLatin1String("iphonesimulator")) || path.contains(QLatin1String("iphoneos")))
        score -= 70;
    if (path.contains(QLatin1String("watch")))
        score -= 220;
    for (const QString& hint : locateProjectPathHints(projectDir)) {
        if (path.contains(hint.toLower()))
            score += 24;
    }

    bool matched = false;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString candidate = Text::trimmed(candidates.at(i)).toLower();
        if (candidate.isEmpty())
            continue;
        const QString key = ProjectNameSanitizer::nameKey(candidate);
        const int weight = std::max(10, 140 - 12 * int(i));
        // A key without letters or digits names nothing, so it matches nothing.
        const bool sameKey = !key.isEmpty() && bundleKey == key;
        const bool holdsKey = !key.isEmpty() && bundleKey.contains(key);
        if (bundleName == candidate || sameKey) {
            score += weight + 80;
            matched = true;
        } else if (bundleName.contains(candidate) || holdsKey) {
            score += weight;
            matched = true;
        }
    }
    if (!matched && !underBuild)
        score -= 220;
    return score;
}

std::optional<QString> SubProjectRunController::locateBuiltApp(const QString& projectDir)
{
    const QStringList candidates = appNameCandidates(projectDir);

    QStringList bundles = locateAppBundles(PathText::join(projectDir, QStringLiteral("build")), false);
    bundles += locateAppBundles(
        WorkspaceBoundaryGuard::normalizeWorkspacePath(QStringLiteral("~/Library/Developer/Xcode/DerivedData")), true);
    const QStringList topLevel = QDir(projectDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                                | QDir::System,
                                                            QDir::Name);
    for (const QString& entry : topLevel) {
        if (entry.endsWith(QLatin1String(".app"))) {
            bundles.append(PathText::join(projectDir, entry));
            break;
        }
    }

    QList<LocateCandidate> ranked;
    QSet<QString> seen;
    for (const QString& bundle : std::as_const(bundles)) {
        if (seen.contains(bundle))
            continue;
        seen.insert(bundle);
        const QFileInfo info(bundle);
        if (!info.exists())
            continue;
        // A date that cannot be read sorts as the distant past.
        const QDateTime modified = info.lastModified();
        ranked.append({bundle, rank(bundle, candidates, projectDir), modified.isValid() ? modified : QDateTime()});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const LocateCandidate& a, const LocateCandidate& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (!a.date.isValid() || !b.date.isValid())
            return a.date.isValid() && !b.date.isValid();
        return a.date > b.date;
    });
    if (ranked.isEmpty() || ranked.first().score < 1)
        return std::nullopt;
    return ranked.first().path;
}

std::optional<QString> SubProjectRunController::bundleExecutable(const QString& bundlePath)
{
    const QString folder = PathText::join(bundlePath, QStringLiteral("Contents/MacOS"));
    const auto runnable = [](const QFileInfo& info) { return info.isFile() && info.isExecutable(); };

    const QFileInfo named(PathText::join(folder, QFileInfo(bundlePath).completeBaseName()));
    if (runnable(named))
        return named.filePath();

    const std::optional<QString> plist = Utf8File::read(PathText::join(bundlePath, QStringLiteral("Contents/Info.plist")),
                                                        kLocateMaxProjectFileBytes);
    if (plist) {
        static const QRegularExpression executableKey(
            QStringLiteral("<key>CFBundleExecutable</key>\\s*<string>([^<]*)</string>"));
        const QString name = executableKey.match(*plist).captured(1).trimmed();
        // A name with a slash would start something outside the bundle.
        if (!name.isEmpty() && !name.contains(u'/')) {
            const QFileInfo listed(PathText::join(folder, name));
            if (runnable(listed))
                return listed.filePath();
        }
    }

    std::optional<QString> only;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!runnable(entry))
            continue;
        if (only)
            return std::nullopt; // several: none of them is clearly the one
        only = entry.filePath();
    }
    return only;
}
