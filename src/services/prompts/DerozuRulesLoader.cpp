#include "services/prompts/DerozuRulesLoader.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/foundation/StudioHomePath.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <algorithm>

namespace DerozuRulesLoader {

namespace {

// A rule file is read whole only up to this size; a larger one is no rule file (its
// first 8000 characters fit well inside it).
constexpr qint64 kMaxRuleFileBytes = 1024 * 1024;

QString trimSpacesAndTabs(const QString& line) { return Text::trimmed(line, Text::CharacterSet::SpacesAndTabs); }

} // namespace

std::optional<QString> projectRulesDirectory(const std::optional<QString>& projectRoot)
{
    if (!projectRoot || projectRoot->isEmpty())
        return std::nullopt;
    return PathText::join(WorkspaceBoundaryGuard::normalizeWorkspacePath(*projectRoot), QStringLiteral(".derozu/rules"));
}

QStringList mdcFiles(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& name) {
                                   return !name.endsWith(QLatin1String(".mdc")) && !name.endsWith(QLatin1String(".md"));
                               }),
                names.end());
    // Plain code-unit order, so upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    QStringList paths;
    for (const QString& name : names)
        paths.append(PathText::join(folder, name));
    return paths;
}

QString stripFrontMatter(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (trimSpacesAndTabs(lines.first()) != QLatin1String("---"))
        return text;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (trimSpacesAndTabs(lines.at(i)) == QLatin1String("---"))
            return lines.mid(i + 1).join(QLatin1Char('\n'));
    }
    return text;
}

QList<Section> loadDirectory(const QString& folder, const QString& label)
{
    QString body;
    qsizetype bodyLength = 0;
    for (const QString& path : mdcFiles(folder)) {
        const std::optional<QString> content = Utf8File::read(path, kMaxRuleFileBytes);
        if (!content)
            continue;
        const QString text = Text::trimmed(stripFrontMatter(*content));
        if (text.isEmpty())
            continue;
        const QString piece = QStringLiteral("#### ") + PathText::lastComponent(path) + QLatin1Char('\n')
                              + Text::prefix(text, kMaxFileCharacters) + QLatin1Char('\n');
        const qsizetype pieceLength = Text::length(piece);
        if (bodyLength + pieceLength > kMaxBlockCharacters)
            break;
        body += piece;
        bodyLength += pieceLength;
    }
    if (body.isEmpty())
        return {};
    return {Section{label, body}};
}

QString promptBlock(const std::optional<QString>& projectRoot)
{
    QList<Section> sections = loadDirectory(StudioHomePath::join(QStringLiteral(".derozu/rules")),
                                            QStringLiteral("User rules (~/.derozu/rules)"));
    if (const auto projectFolder = projectRulesDirectory(projectRoot))
        sections += loadDirectory(*projectFolder, QStringLiteral("Project rules (.derozu/rules)"));
    if (sections.isEmpty())
        return {};
    QString block = QStringLiteral("## DEROZU RULES (auto-loaded — obey unless user overrides in chat)\n");
    qsizetype blockLength = Text::length(block);
    for (const Section& section : sections) {
        const QString piece = QStringLiteral("\n### ") + section.label + QLatin1Char('\n') + section.body + QLatin1Char('\n');
        const qsizetype pieceLength = Text::length(piece);
        if (blockLength + pieceLength > kMaxBlockCharacters)
            break;
        block += piece;
        blockLength += pieceLength;
    }
    return block;
}

} // namespace DerozuRulesLoader
