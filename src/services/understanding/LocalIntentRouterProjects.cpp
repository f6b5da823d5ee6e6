#include "services/understanding/LocalIntentRouter.h"

#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <deque>

namespace LocalIntentRouter {

namespace {

constexpr int kProjectSearchDepth = 3;
// A Projects folder full of dependency trees must not turn a lookup into a disk crawl.
constexpr int kProjectSearchMaxFolders = 4000;

// Lower-case letters and digits only: "Tone Generator", "tone-generator" and
// "ToneGenerator" all read "tonegenerator".
QString projectNameKey(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.isLetterOrNumber())
            out.append(c.toLower());
    }
    return out;
}

// The words of a name, split at separators and at lower-to-upper case changes, lower
// case, two characters or more.
QStringList projectNameWords(const QString& name)
{
    QStringList out;
    QString current;
    auto flush = [&] {
        if (current.size() >= 2)
            out.append(current.toLower());
        current.clear();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!c.isLetterOrNumber()) {
            flush();
            continue;
        }
        if (c.isUpper() && !current.isEmpty() && current.back().isLower())
            flush();
        current.append(c);
    }
    flush();
    return out;
}

bool holdsProjectFile(const QString& folder)
{
    if (QFileInfo::exists(PathText::join(folder, QStringLiteral("project.yml"))))
        return true;
    const QStringList projects = QDir(folder).entryList({QStringLiteral("*.xcodeproj")},
                                                        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    return !projects.isEmpty();
}

int projectMatchScore(const QString& folderName, const QString& wanted, const QStringList& wantedWords)
{
    const QString have = projectNameKey(folderName);
    if (have.isEmpty())
        return 0;
    if (have == wanted)
        return 1000;
    if (have.contains(wanted) || wanted.contains(have))
        return 500;
    int shared = 0;
    for (const QString& word : wantedWords) {
        if (have.contains(word))
            shared += 10;
    }
    return shared;
}

bool skippedInProjectSearch(const QString& name)
{
    return name.startsWith(u'.') || name == QLatin1String("node_modules") || name == QLatin1String("build")
        || name == QLatin1String("DerivedData") || name.endsWith(QLatin1String(".xcodeproj"));
}

} // namespace

std::optional<QString> findProject(const QString& name)
{
    const QString wanted = projectNameKey(name);
    const QString root = DuziveInstallLayout::projectsRoot();
    if (wanted.isEmpty() || root.isEmpty() || !QFileInfo(root).isDir())
        return std::nullopt;
    const QStringList wantedWords = projectNameWords(name);

    std::optional<QString> best;
    int bestScore = 0;
    int visited = 0;
    // Breadth first, so that of two equal matches the shallower one wins.
    std::deque<std::pair<QString, int>> pending{{root, 0}};
    while (!pending.empty() && visited < kProjectSearchMaxFolders) {
        auto [folder, depth] = pending.front();
        pending.pop_front();
        const QStringList children = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& child : children) {
            if (skippedInProjectSearch(child) || ++visited > kProjectSearchMaxFolders)
                continue;
            const QString path = PathText::join(folder, child);
            const int points = projectMatchScore(child, wanted, wantedWords);
            if (points > bestScore && holdsProjectFile(path)) {
                best = path;
                bestScore = points;
            }
            if (depth + 1 < kProjectSearchDepth)
                pending.emplace_back(path, depth + 1);
        }
    }
    return best;
}

} // namespace LocalIntentRouter
