// Project names and search phrases read out of free text, by keyword rules only.
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterRules.h"
#include "services/understanding/ProjectChatRouter.h"

#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"
#include "services/projects/ProjectNameSanitizer.h"

#include <QRegularExpression>

namespace LocalIntentRouter {

namespace {

struct PhraseName {
    const char* pattern;
    const char* name;
};

const PhraseName kPhraseNames[] = {
    {R"((?i)\b(internet\s+security)\b)", "InternetSecurity"},
    {R"((?i)\b(anti[- ]?virus)\b)", "InternetSecurity"},
    {R"((?i)\b(security\s+suite)\b)", "InternetSecurity"},
    {R"((?i)\b(antivirus(?:\s+app)?)\b)", "InternetSecurity"},
    {R"((?i)\b(professional\s+(?:grade\s+)?web\s+browser)\b)", "RovevovovareRurEvirori"},
    {R"((?i)\b(web\s+browser)\b)", "RovevovovareRurEvirori"},
    {R"((?i)\b(business\s+calculator)\b)", "BusinessCalculator"},
    {R"((?i)\b(business\s+cal)\b)", "BusinessCal"},
    {R"((?i)\b(advanced\s+calculator)\b)", "AdvancedCalculator"},
    {R"((?i)\b(scientific\s+calculator)\b)", "AdvancedCalculator"},
    {R"((?i)\b(frp\s+server\s+setup)\b)", "FRPServerSetup"},
    {R"((?i)\b(voice\s+rec(?:order|ording)?)\b)", "VoiceRecorder"},
    {R"((?i)\b(fan\s+control)\b)", "MacFanControl"},
    {R"((?i)\b(mac\s+fan)\b)", "MacFanControl"},
    {R"((?i)\b(sound\s+rec(?:order|ording)?)\b)", "VoiceRecorder"},
    {R"((?i)\b(todo\s+(?:app|list))\b)", "TodoApp"},
    {R"((?i)\b(pac[\s-]?man(?:\s+game)?)\b)", "PacManGame"},
    {R"((?i)\b(pacman(?:\s+game)?)\b)", "PacManGame"},
    {R"((?i)\b(chat\s+app)\b)", "ChatApp"},
    {R"((?i)\b(tone\s+gen(?:er)?(?:ator|rator|ator)?)\b)", "ToneGenerator"},
    {R"((?i)\b(tone\s+gen)\b)", "ToneGenerator"},
    {R"((?i)\b(servo\s+test)\b)", "ServoTest"},
    {R"((?i)\b(servo\s+sketch)\b)", "ServoSketch"},
    {R"((?i)\b(arduino\s+servo)\b)", "ServoTest"},
};

QString groupOne(const char* pattern, const QString& text)
{
    return firstMatch(QString::fromUtf8(pattern), text).value_or(QString());
}

bool matchesPattern(const char* pattern, const QString& text)
{
    const QRegularExpression expression = compiledPattern(QString::fromUtf8(pattern));
    return expression.isValid() && expression.match(text).hasMatch();
}

QString sanitizedName(const QString& raw, const QString& context)
{
    return ProjectNameSanitizer::sanitize(raw, context);
}

} // namespace

QString toProjectName(const QString& text)
{
    const QString corrected = correctText(Text::trimmed(text));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList tokens;
    for (const QString& token : corrected.split(whitespace, Qt::SkipEmptyParts)) {
        const QString core = KeywordMatch::trimmedWhere(token, [](QChar c) { return c.isPunct(); });
        if (!core.isEmpty() && !stopWords().contains(core.toLower()))
            tokens.append(core);
    }
    if (tokens.isEmpty()) {
        QString out;
        const QString spaceless = QString(text).remove(u' ');
        for (const QChar c : spaceless) {
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'
                || c == u'-')
                out.append(c);
        }
        return out;
    }
    QString name;
    for (const QString& token : tokens.mid(0, 3))
        name += token.left(1).toUpper() + token.mid(1).toLower();
    return Text::prefix(name, 28);
}

QString extractNameRaw(const QString& prompt, const QString& fallback)
{
    const QString corrected = correctText(prompt);
    for (const auto& source : {ProjectNameSanitizer::explicitName, ProjectNameSanitizer::referenceProductName}) {
        if (auto name = source(corrected))
            return *name;
        if (auto name = source(prompt))
            return *name;
    }
    if (const auto called = firstMatch(QStringLiteral(R"((?i)(?:called|named)\s+['"]?([\w\s-]+?)['"]?\s*(?:$|\.|,))"),
                                       corrected))
        return toProjectName(*called);
    for (const PhraseName& row : kPhraseNames) {
        if (matchesPattern(row.pattern, corrected))
            return QString::fromLatin1(row.name);
    }
    if (const auto named = firstMatch(QStringLiteral(R"((?i)(?:project|app|sketch|site|server|game)\s+['"]?([\w\s-]{2,})['"]?)"),
                                      corrected))
        return toProjectName(*named);
    if (const auto made = firstMatch(
            QStringLiteral(R"((?i)(?:create|make|build|scaffold)\s+(?:an?\s+)?(?:apple\s+)?(?:swift\s*)?(?:app\s+)?([\w\s-]{2,40}?)(?:\s+on|\s+for|\s+that|\s+which|\s*$))"),
            corrected)) {
        const QString name = toProjectName(*made);
        const qsizetype length = Text::length(name);
        if (length >= 3 && length <= 28 && !stopWords().contains(name.toLower()))
            return name;
    }
    if (Text::length(corrected) >= 49) {
        const QString name = sanitizedName(corrected, corrected);
        if (name != QLatin1String("MyApp"))
            return name;
    }
    QStringList words;
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{M}\\p{N}]+"));
    for (const QString& word : corrected.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (Text::length(word) >= 3 && !stopWords().contains(word))
            words.append(word);
    }
    if (words.isEmpty())
        return fallback;
    if (words.size() == 1)
        return Text::length(words.first()) > 3 ? toProjectName(words.first()) : fallback;
    return toProjectName(words.at(words.size() - 2) + u' ' + words.last());
}

QString normalizedProjectName(const QString& text, const QString& fallback)
{
    QString t = Text::trimmed(text);
    if (t.isEmpty())
        return fallback;
    const QString master = QStringLiteral("Master project:");
    if (const qsizetype at = t.indexOf(master, 0, Qt::CaseInsensitive); at >= 0) {
        const QString rest = t.mid(at + master.size());
        QString line = rest;
        for (const QString& candidate : rest.split(u'\n')) {
            if (!Text::trimmed(candidate).isEmpty()) {
                line = candidate;
                break;
            }
        }
        t = Text::trimmed(line);
    }
    for (const char* marker : {"YourRole", "YourFilesOnly", "yourrole", "yourfilesonly", "YOUR ROLE", "YOUR FILES",
                               "YOUR TASK", "FORBIDDEN", "WORKER ", "HYPER NODE", "NODE ROLE", "Logical micro-slices",
                               "Master project:"}) {
        if (const qsizetype at = t.indexOf(QLatin1String(marker), 0, Qt::CaseInsensitive); at >= 0)
            t = Text::trimmed(t.left(at));
    }
    const QString l = t.toLower();
    if ((l.contains(QLatin1String("tone")) && l.contains(QLatin1String("gen"))) || l.contains(QLatin1String("tonegen")))
        return QStringLiteral("ToneGenerator");
    if (looksLikeVoiceRecorderProScaffold(l))
        return QStringLiteral("VoiceRecorderPro");
    if (!openOnlyIntentKeywordsDirect(l) && voiceRecorderKeywordsDirect(l))
        return sanitizedName(extractNameRaw(t, fallback), t);
    return sanitizedName(t, t);
}

QString extractOpenProjectQuery(const QString& corrected, const QString& lower)
{
    const QString query = Text::trimmed(
        groupOne(R"((?i)open\s+(?:my\s+)?(?:apple\s+)?(?:swift\s*)?(?:app\s+)?(.+?)(?:\s+in\s+xcode|\s*$))", corrected));
    if (!query.isEmpty() && !query.toLower().startsWith(QLatin1String("xcode")))
        return query;
    if (lower.contains(QLatin1String("tone")))
        return QStringLiteral("tone generator");
    if (lower.contains(QLatin1String("vodozev")))
        return QStringLiteral("duzive studio");
    return sanitizedName(extractNameRaw(corrected, QString()), corrected);
}

QString withoutQuerySuffixes(const QString& query, std::initializer_list<const char*> suffixes)
{
    QString q = Text::trimmed(query);
    for (const char* suffix : suffixes) {
        const QLatin1String s(suffix);
        if (q.toLower().endsWith(s))
            q = Text::trimmed(q.left(q.size() - s.size()), Text::CharacterSet::SpacesAndTabs);
    }
    return q;
}

QString cleanOpenProjectQuery(const QString& query)
{
    return withoutQuerySuffixes(query, {" project", " app", " in duzive", " in xcode", " please", " now"});
}

QString extractOpenProjectQueryFromOpenIntent(const QString& text, const QString& lower)
{
    for (const char* pattern :
         {R"((?i)(?:open|load|show|switch\s+to|go\s+to|navigate\s+to|go\s+back\s+to|back\s+to|continue\s+on|display)\s+(?:the\s+)?(?:my\s+)?(.+?)(?:\s+project|\s+app|\s+in\s+duzive|\s+in\s+xcode|\s+and\s+run|\s*$))",
          R"((?i)open\s+(?:the\s+)?(.+))"}) {
        const QString q = cleanOpenProjectQuery(groupOne(pattern, text));
        if (Text::length(q) >= 2)
            return q;
    }
    if (auto search = ProjectChatRouter::nicknameSearchFor(lower))
        return *search;
    return sanitizedName(extractNameRaw(text, text), text);
}

QString extractImagePrompt(const QString& prompt)
{
    QString s = prompt;
    for (const char* prefix : {"(?i)^can u ", "(?i)^can you ", "(?i)^please ", "(?i)^create me ", "(?i)^make me ",
                               "(?i)^generate ", "(?i)^create a ", "(?i)^make a ", "(?i)^cerate ", "(?i)^a sexy ",
                               "(?i)^sexy "})
        s.remove(compiledPattern(QString::fromLatin1(prefix)));
    s = Text::trimmed(s);
    if (Text::length(s) < 4)
        return QStringLiteral("beautiful portrait, cinematic lighting, detailed");
    return s;
}

} // namespace LocalIntentRouter
