/*
 * Works out scheme, product and project names from xcodebuild command lines and from project
 * folders. For a command, xcodebuildScheme finds the word after the option and optionValue takes
 * its quoting away. For a folder, macAppScheme and macAppProductName consult project.yml before
 * their fallbacks. inferredBuildProjectName compares folders with defaultProjectsRoot, so that a
 * build is not named after the folder holding the projects. The patterns and the name set are
 * local statics, built on first use and shared by later calls.
 */
#include "services/tools/XcodeProjectNames.h"

#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "platform/PathText.h"
#include "platform/Shell.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QRegularExpression>

namespace ToolExecutor {

namespace {

// None when the file cannot be read, which sends both callers to their fallbacks.
std::optional<QString> readProjectYml(const QString& dir)
{
    return Utf8File::read(PathText::join(dir, QStringLiteral("project.yml")));
}

QString withoutXcodeprojSuffix(QString name)
{
    if (name.endsWith(QLatin1String(".xcodeproj")))
        name.chop(int(qstrlen(".xcodeproj")));
    return name;
}

} // namespace

namespace {

// An option's value as the shell reads it: one word made of quoted parts ('…' taken as it
// stands, "…" with its escapes), escaped characters and plain ones, so that a name the
// program quoted itself ('Bob'\''s') is read whole. Each alternative starts with its own
// character, so the match stays linear.
QString optionPattern(const char* option)
{
    // Group 1 holds the whole word with its quoting: for -scheme 'Bob'\''s' it joins 'Bob', \' and
    // 's'. A bare value ends at the first whitespace, so -scheme My App captures just My.
    return QLatin1String(option) + QStringLiteral(R"re(\s+((?:'[^']*'|"(?:[^"\\]|\\.)*"|\\.|[^\s'"\\])+))re");
}

} // namespace

const QRegularExpression& schemeOption()
{
    static const QRegularExpression pattern(optionPattern("-scheme"));
    return pattern;
}

const QRegularExpression& projectOption()
{
    static const QRegularExpression pattern(optionPattern("-project"));
    return pattern;
}

// Expects a match from schemeOption or projectOption, since it reads their group 1; a failed match
// gives an empty string.
QString optionValue(const QRegularExpressionMatch& match)
{
    return match.hasMatch() ? Shell::unquote(match.captured(1)) : QString();
}

// The entries are lower case and the lookup is exact, so a name must be lower-cased before it is
// tested.
const QSet<QString>& invalidXcodeSchemeNames()
{
    static const QSet<QString> names{
        QStringLiteral("dededazezuzav"), QStringLiteral("army"),          QStringLiteral("hyperarmy"),
        QStringLiteral("hyper"),         QStringLiteral("implementation"), QStringLiteral("implement"),
        QStringLiteral("documentation"), QStringLiteral("docs"),          QStringLiteral("architecture"),
        QStringLiteral("research"),      QStringLiteral("testing"),       QStringLiteral("test"),
        QStringLiteral("fileops"),       QStringLiteral("fileoperations"), QStringLiteral("polish"),
        QStringLiteral("scaffold"),      QStringLiteral("build"),         QStringLiteral("core"),
        QStringLiteral("projects"),      QStringLiteral("duzive"),        QStringLiteral("data"),
        QStringLiteral("games"),         QStringLiteral("cloud-temp"),    QStringLiteral("code-pdfs"),
    };
    return names;
}

std::optional<QString> xcodebuildScheme(const QString& command)
{
    // Plain substring tests turn away unrelated commands before the pattern runs.
    if (!command.contains(QLatin1String("xcodebuild")) || !command.contains(QLatin1String("-scheme")))
        return std::nullopt;
    const QRegularExpressionMatch match = schemeOption().match(command);
    if (!match.hasMatch())
        return std::nullopt;
    return optionValue(match);
}

// Tries three sources in order: the name in project.yml, the first .xcodeproj entry, then the
// folder's own name. Just the last is checked against the invalid names, since the other two were
// set by the project itself.
QString macAppScheme(const QString& dir)
{
    if (const auto yml = readProjectYml(dir)) {
        // Multiline mode lets ^ match at each line start, so a top-level "name:" is found below
        // other keys while an indented one, such as a target's, is passed over.
        static const QRegularExpression name(QStringLiteral(R"(^name:\s*(\S+))"),
                                             QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = name.match(*yml);
        if (match.hasMatch())
            return match.captured(1);
    }
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String(".xcodeproj")))
            return withoutXcodeprojSuffix(entry);
    }
    // A folder called Docs is lower-cased to "docs", found in the set and gives an empty scheme;
    // one called Demo gives "Demo".
    const QString own = withoutXcodeprojSuffix(PathText::lastComponent(dir));
    return invalidXcodeSchemeNames().contains(own.toLower()) ? QString() : own;
}

QString macAppProductName(const QString& dir, const QString& scheme)
{
    if (const auto yml = readProjectYml(dir)) {
        // Takes the rest of the line, so a name with spaces stays whole: "PRODUCT_NAME: My App "
        // gives "My App" once trimmed. The first match in the file wins, whichever target it
        // belongs to.
        static const QRegularExpression product(QStringLiteral(R"(^\s+PRODUCT_NAME:\s*(.+)$)"),
                                                QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = product.match(*yml);
        if (match.hasMatch())
            return Text::trimmed(match.captured(1));
    }
    return scheme;
}

QString defaultProjectsRoot()
{
    return DuziveInstallLayout::projectsRoot();
}

QString defaultGamesRoot()
{
    return PathText::join(defaultProjectsRoot(), QStringLiteral("Games"));
}

std::optional<QString> inferredBuildProjectName(const std::optional<QString>& projectRoot, const QString& path)
{
    // An empty project root is treated like a missing one, so the overload below has no fallback
    // folder.
    const std::optional<WorkspacePath> root
        = projectRoot && !projectRoot->isEmpty() ? WorkspacePath::from(projectRoot) : std::nullopt;
    return inferredBuildProjectName(root, WorkspacePath(path));
}

std::optional<QString> inferredBuildProjectName(const std::optional<WorkspacePath>& projectRoot,
                                                const WorkspacePath& path)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(defaultProjectsRoot());
    // Refuses any folder named "Projects", wherever it lies, as well as the configured root, which
    // may have another name.
    auto usable = [&](const QString& normalized) {
        return PathText::lastComponent(normalized) != QLatin1String("Projects") && normalized != root;
    };
    // The build's own folder comes first: Projects/Demo gives "Demo" even when the run's project
    // folder is another one.
    if (usable(path))
        return PathText::lastComponent(path);
    if (!projectRoot || projectRoot->isEmpty())
        return std::nullopt;
    const QString last = PathText::lastComponent(*projectRoot);
    if (!usable(*projectRoot) || last.isEmpty())
        return std::nullopt;
    return last;
}

} // namespace ToolExecutor
