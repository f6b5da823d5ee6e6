// Turning a typed open request into the path it names and the application for it.
#include "services/files/PathOpener.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/files/PathOpenerSearch.h"
#include "platform/ServiceRegistry.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/media/MediaConfig.h"
#include "services/projects/ProjectDiscovery.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace PathOpener {

namespace {

// The registered rules, or none (every test false, every lookup empty).
std::shared_ptr<const RequestRules> openerRules()
{
    if (std::shared_ptr<const RequestRules> rules = ServiceRegistry::get<RequestRules>())
        return rules;
    static const std::shared_ptr<const RequestRules> none = std::make_shared<RequestRules>();
    return none;
}

bool openerTest(const std::function<bool(const QString&)>& test, const QString& lower)
{
    return test && test(lower);
}

QString openerReplaceAll(QString text, const char* pattern, const QString& with)
{
    const QRegularExpression expression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
    return expression.isValid() ? text.replace(expression, with) : text;
}

// The request without its polite lead-in and filler, white space collapsed. The runs
// are collapsed first as well, so that the filler pattern never rescans a long run.
QString openerNormalizedQuery(const QString& query)
{
    QString q = openerReplaceAll(Text::trimmed(query), R"(\s+)", QStringLiteral(" "));
    q = openerReplaceAll(q, R"((?i)^(?:please\s+)?open\s+(?:my\s+|the\s+|up\s+)?)", QStringLiteral(" "));
    q = openerReplaceAll(q, R"((?i)\s+(?:that you made|you made|for me|please)\s+)", QStringLiteral(" "));
    q = openerReplaceAll(q, R"(\s+)", QStringLiteral(" "));
    return Text::trimmed(q, Text::CharacterSet::SpacesAndTabs);
}

bool openerContainsAny(const QString& lower, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return lower.contains(QLatin1String(word)); });
}

bool openerHasWholeWord(const QString& lower, const QString& word)
{
    return KeywordMatch::containsWord(lower.toLower(), word.toLower());
}

bool openerIsVoiceRecorderRequest(const QString& lower)
{
    const std::shared_ptr<const RequestRules> held = openerRules();
    const RequestRules& rules = *held;
    return !openerTest(rules.openOnlyIntentKeywords, lower)
        && (openerTest(rules.voiceRecorderKeywords, lower) || openerTest(rules.voiceRecorderProKeywords, lower));
}

// "Create a picture of a cat and open it": the media route makes the picture first.
bool openerIsCreateMediaThenOpen(const QString& lower)
{
    if (openerTest(openerRules()->scaffoldCodeBuildKeywords, lower) || openerIsVoiceRecorderRequest(lower))
        return false;
    if (!openerContainsAny(lower, {"create", "make", "generate", "show me", "draw"}))
        return false;
    bool picture = openerContainsAny(lower, {"photo", "picture", "image", "pic", "nsfw", "sexy", "portrait", "selfie",
                                             "jpeg", "jpg", "png", "webp"});
    for (const char* misspelling : {"pic", "pix", "phto", "phoot", "pjhoto", "foto"}) {
        if (!picture)
            picture = openerHasWholeWord(lower, QString::fromUtf8(misspelling));
    }
    return picture
        && openerContainsAny(lower, {"open it", "open for me", "show me", "show it", "view it", "after creating",
                                     "after you create", "when done"});
}

// The newest picture directly inside the media output folder; pictures of 8000 bytes or
// less are left out as empty or broken.
std::optional<QString> openerLatestMediaFile()
{
    const QString folder = MediaConfig::outputDir();
    if (folder.isEmpty())
        return std::nullopt;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    std::optional<QFileInfo> newest;
    for (const QFileInfo& entry : entries) {
        const QString extension = entry.suffix().toLower();
        const bool picture = extension == QLatin1String("png") || extension == QLatin1String("jpg")
            || extension == QLatin1String("jpeg") || extension == QLatin1String("webp");
        if (!picture || entry.size() <= 8000)
            continue;
        // A date that cannot be read is invalid and counts as the distant past.
        const QDateTime modified = entry.lastModified();
        if (!newest || (modified.isValid() && (!newest->lastModified().isValid() || modified > newest->lastModified())))
            newest = entry;
    }
    if (!newest)
        return std::nullopt;
    return PathText::join(folder, newest->fileName());
}

// An application phrase at the end of the request; removed from `q` when found.
std::optional<QString> openerDetectApplication(QString& q)
{
    struct Phrase {
        const char* pattern;
        const char* application;
    };
    static const Phrase phrases[] = {
        {R"((?i)\s+(?:in|with|using)\s+xcode\s*$)", "Xcode"},
        {R"((?i)\s+(?:in|with|using)\s+arduino(?:\s+ide)?\s*$)", "Arduino IDE"},
        {R"((?i)\s+(?:in|with|using)\s+finder\s*$)", "Finder"},
        {R"((?i)\s+(?:in|with|using)\s+terminal\s*$)", "Terminal"},
        {R"((?i)\s+(?:in|with|using)\s+visual\s+studio\s+code\s*$)", "Visual Studio Code"},
        {R"((?i)\s+(?:in|with|using)\s+vscode\s*$)", "Visual Studio Code"},
        {R"((?i)\s+xcode\s*$)", "Xcode"},
    };
    for (const Phrase& phrase : phrases) {
        const QRegularExpression expression(QString::fromUtf8(phrase.pattern));
        const QRegularExpressionMatch match = expression.match(q);
        if (expression.isValid() && match.hasMatch()) {
            q.remove(match.capturedStart(0), match.capturedLength(0));
            q = Text::trimmed(q, Text::CharacterSet::SpacesAndTabs);
            return QString::fromUtf8(phrase.application);
        }
    }
    if (q.contains(QLatin1String("xcode"), Qt::CaseInsensitive)) {
        q.remove(QLatin1String("xcode"), Qt::CaseInsensitive);
        q = Text::trimmed(q, Text::CharacterSet::SpacesAndTabs);
        return QStringLiteral("Xcode");
    }
    return std::nullopt;
}

bool openerIsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == u'_';
}

// The first file name with one of the known extensions: a run of word characters, dots
// and hyphens ending in "." + extension at a word boundary, the longest such in the
// first run that has one. Scanned by hand in one pass, where the equivalent regular
// expression would backtrack over every long run.
std::optional<QString> openerFileNameInText(const QString& text)
{
    static const char* const extensions[] = {"dmg", "tar", "tgz", "gz", "zip", "app", "xcodeproj", "xcworkspace",
                                             "ino", "exe", "pkg", "mp4", "pdf", "txt", "swift", "py", "html"};
    const auto inRun = [](QChar c) { return openerIsWordCharacter(c) || c == u'.' || c == u'-'; };
    qsizetype start = 0;
    while (start < text.size()) {
        if (!inRun(text.at(start))) {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < text.size() && inRun(text.at(end)))
            ++end;
        // Dots in the run, latest first; the longest name wins, as the greedy run would.
        for (qsizetype dot = end - 1; dot > start; --dot) {
            if (text.at(dot) != u'.')
                continue;
            for (const char* extension : extensions) {
                const QLatin1String ext(extension);
                const qsizetype after = dot + 1 + ext.size();
                if (after > end || QStringView(text).mid(dot + 1, ext.size()).compare(ext, Qt::CaseInsensitive) != 0)
                    continue;
                if (after == text.size() || !openerIsWordCharacter(text.at(after)))
                    return text.mid(start, after - start);
            }
        }
        start = end;
    }
    return std::nullopt;
}

// A path written in the request, or a known kind of file named by its name alone.
std::optional<QString> openerExtractExplicitPath(const QString& q)
{
    static const QRegularExpression written(QStringLiteral(R"(([~/][^\s'"]+))"));
    if (const QRegularExpressionMatch match = written.match(q); match.hasMatch())
        return match.captured(1);
    const std::optional<QString> name = openerFileNameInText(q);
    if (!name)
        return std::nullopt;
    // Every search root is searched in one pass; a root given as the project folder
    // would add nothing the others do not hold.
    if (const auto hit = PathOpenerSearch::searchForMatch(*name, QString()))
        return hit;
    return PathText::join(ProjectDiscovery::duziveProjectsRoot(), *name);
}

// The words that name what the user is looking for.
QString openerCleanedSearchNeedle(const QString& q)
{
    QString copy = q;
    for (const char* word : {"project", "app", "sketch", "file", "folder", "directory", "program", "application"})
        copy = openerReplaceAll(copy, (QByteArray("(?i)\\b") + word + "\\b").constData(), QStringLiteral(" "));
    const std::shared_ptr<const RequestRules> rules = openerRules();
    if (const auto& named = rules->normalizedProjectName) {
        const QString name = named(copy, QString());
        if (!name.isEmpty() && name != QLatin1String("MyProject"))
            return name.toLower();
    }
    static const QStringList fillers{"open", "made", "that", "you", "for", "the", "and", "after"};
    QStringList words = PathOpenerSearch::words(q.toLower(), 3);
    words.removeIf([](const QString& word) { return fillers.contains(word); });
    return words.join(u' ');
}

bool openerIsTrivialNeedle(const QString& needle)
{
    static const QStringList trivial{"a", "an", "it", "me", "my", "the", "open", "file", "yes", "no"};
    const QString lower = Text::trimmed(needle).toLower();
    return Text::length(lower) < 3 || trivial.contains(lower);
}

bool openerNamesXcode(const std::optional<QString>& application)
{
    return application && application->toLower().contains(QLatin1String("xcode"));
}

ResolvedTarget openerTarget(const QString& path, const std::optional<QString>& application)
{
    return ResolvedTarget{path, application, PathText::lastComponent(path)};
}

// The application a search hit opens with, and the path that application wants.
ResolvedTarget openerSearchTarget(const QString& match, const std::optional<QString>& application)
{
    if (openerNamesXcode(application))
        return openerTarget(prepareXcodeTarget(match).value_or(match), application);
    if (application)
        return openerTarget(match, application);
    if (shouldOpenInXcode(match))
        return openerTarget(prepareXcodeTarget(match).value_or(match), QStringLiteral("Xcode"));
    return openerTarget(match, defaultApplication(match));
}

} // namespace

bool shouldOpenInXcode(const QString& path)
{
    if (path.endsWith(QLatin1String(".xcodeproj")) || path.endsWith(QLatin1String(".xcworkspace")))
        return true;
    if (!QFileInfo(path).isDir())
        return false;
    const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry == QLatin1String("project.yml") || entry.endsWith(QLatin1String(".xcodeproj")))
            return true;
    }
    return false;
}

std::optional<QString> defaultApplication(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("xcodeproj") || extension == QLatin1String("xcworkspace"))
        return QStringLiteral("Xcode");
    if (extension == QLatin1String("ino"))
        return QStringLiteral("Arduino IDE");
    for (const char* archive : {"dmg", "pkg", "zip", "tar", "gz", "tgz"}) {
        if (extension == QLatin1String(archive))
            return std::nullopt;
    }
    return shouldOpenInXcode(path) ? std::optional<QString>(QStringLiteral("Xcode")) : std::nullopt;
}

std::optional<ResolvedTarget> resolve(const QString& query, const QString& projectRoot)
{
    QString q = openerNormalizedQuery(query);
    if (q.isEmpty())
        return std::nullopt;
    const QString lower = q.toLower();
    const std::shared_ptr<const RequestRules> held = openerRules();
    const RequestRules& rules = *held;
    if (openerIsCreateMediaThenOpen(lower) || openerTest(rules.looksLikeDirectScaffoldTask, lower)
        || openerIsVoiceRecorderRequest(lower))
        return std::nullopt;
    if (openerTest(rules.wantsOpenGeneratedMedia, lower)) {
        if (const auto picture = openerLatestMediaFile())
            return openerTarget(*picture, std::nullopt);
    }

    const std::optional<QString> application = openerDetectApplication(q);
    if (const auto written = openerExtractExplicitPath(q)) {
        const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(*written);
        // Only what the search itself may look at: a path in a request is no way around it.
        if (!path.isEmpty() && QFileInfo::exists(path) && isSafeOpenPath(path) && PathOpenerSearch::liesInSearchArea(path))
            return openerTarget(path, application ? application : defaultApplication(path));
    }

    const QString needle = openerCleanedSearchNeedle(q);
    if (openerIsTrivialNeedle(needle))
        return std::nullopt;
    if (const auto match = PathOpenerSearch::searchForMatch(needle, projectRoot); match && isSafeOpenPath(*match))
        return openerSearchTarget(*match, application);
    if (openerNamesXcode(application) && rules.findProject) {
        if (const auto folder = rules.findProject(needle))
            return openerTarget(prepareXcodeTarget(*folder).value_or(*folder), QStringLiteral("Xcode"));
    }
    return std::nullopt;
}

} // namespace PathOpener
