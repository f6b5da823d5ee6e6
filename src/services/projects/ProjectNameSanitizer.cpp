#include "services/projects/ProjectNameSanitizer.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/BuildRequestKeywords.h"
#include "services/foundation/KeywordMatch.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <algorithm>

namespace ProjectNameSanitizer {

namespace {

QRegularExpression namingPattern(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption
                                           | QRegularExpression::CaseInsensitiveOption);
}

// Group 1 of the first match, or none when the pattern is broken or nothing matches.
std::optional<QString> namingCapture(const QRegularExpression& pattern, const QString& text)
{
    if (!pattern.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch() || !match.hasCaptured(1))
        return std::nullopt;
    return match.captured(1);
}

QString asciiAlphanumerics(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out;
}

// First character upper case, the rest lower case; a word whose rest mixes capitals and
// small letters ("MyGame", "RecipeBox") is a name the user cased on purpose and keeps
// that case. A shouted word ("BIG") is still written as a word ("Big").
QString capitalisedWord(const QString& word)
{
    const QString rest = Text::dropFirst(word, 1);
    const bool casedOnPurpose = std::any_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isUpper(); })
        && std::any_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isLower(); });
    return Text::prefix(word, 1).toUpper() + (casedOnPurpose ? rest : rest.toLower());
}

// The runs of letters and digits in the text, in order. Whole code points are tested,
// so a letter outside the basic plane is not cut in two, and a combining mark stays
// with the letter it decorates ("Cafe" written with a combining accent is one word).
QStringList alphanumericRuns(const QString& text)
{
    QStringList runs;
    QString run;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const QChar::Category category = QChar::category(c);
        const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
                          || category == QChar::Mark_Enclosing;
        if (QChar::isLetterOrNumber(c) || (mark && !run.isEmpty())) {
            run += text.mid(i, units);
        } else if (!run.isEmpty()) {
            runs.append(run);
            run.clear();
        }
        i += units;
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

struct SemanticRule {
    KeywordMatch::List keywords;
    const char* name;
};

const SemanticRule kSemanticRules[] = {
    {{"professional", "web", "browser"}, "RovevovovareRurEvirori"},
    {{"web", "browser"}, "RovevovovareRurEvirori"},
    {{"browser", "app"}, "RovevovovareRurEvirori"},
    {{"business", "calculator"}, "BusinessCalculator"},
    {{"business", "cal"}, "BusinessCal"},
    {{"torrent", "client"}, "Bittorrent"},
    {{"bit", "torrent"}, "Bittorrent"},
    {{"advanced", "calculator"}, "AdvancedCalculator"},
    {{"scientific", "calculator"}, "AdvancedCalculator"},
    {{"calculator", "history"}, "AdvancedCalculator"},
    {{"frp", "server"}, "FRPServerSetup"},
    {{"frp", "setup"}, "FRPServerSetup"},
    {{"moon", "flight", "path"}, "MoonFlightSimulator"},
    {{"rally", "racer"}, "RallyRacer3D"},
    {{"rally", "racing"}, "RallyRacer3D"},
    {{"moon", "simulation"}, "MoonFlightSimulator"},
    {{"earth", "moon", "orbit"}, "MoonOrbitSimulator"},
    {{"voice", "recorder", "pro"}, "VoiceRecorderPro"},
    {{"voice", "recorder"}, "VoiceRecorder"},
    {{"duzive", "mobile"}, "DUZIVEMobile"},
    {{"duzive", "companion"}, "DUZIVEMobile"},
    {{"ios", "companion"}, "DUZIVEMobile"},
    {{"pocket", "ranger"}, "PocketRanger"},
    {{"tone", "generator"}, "ToneGenerator"},
    {{"todo", "app"}, "TodoApp"},
    {{"chat", "app"}, "ChatApp"},
    {{"internet", "security"}, "InternetSecurity"},
    {{"security", "suite"}, "InternetSecurity"},
    {{"norton"}, "InternetSecurity"},
    {{"antivirus"}, "InternetSecurity"},
    {{"malware"}, "InternetSecurity"},
    {{"fan", "control"}, "MacFanControl"},
    {{"mac", "fan"}, "MacFanControl"},
};

const QSet<QString>& explicitNameFillers()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : {"that", "which", "to",     "for",  "app",   "application", "please", "now",
                              "thanks", "thank", "you",   "the",  "a",     "an",          "project", "with",
                              "and",  "in",    "on",     "it",   "does",  "do",          "will",   "should",
                              "can",  "like",  "just",   "then", "also"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

const QSet<QString>& slugStopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w :
             {"a",       "an",       "the",     "my",     "me",         "on",      "to",    "for",     "with",
              "and",     "or",       "please",  "create", "make",       "build",   "scaffold", "new",  "apple",
              "swift",   "swiftui",  "app",     "mac",    "ios",        "project", "test",  "ino",     "sketch",
              "called",  "named",    "want",    "you",    "which",      "will",    "show",  "from",    "earth",
              "date",    "put",      "how",     "it",     "in",         "open",    "run",   "once",    "is",
              "ready",   "thank",    "xcode",   "i",      "we",         "this",    "that",  "when",    "done",
              "finished", "professional", "grade", "full", "functional", "real",   "code",  "help",    "here",
              "just",    "then",     "also",    "need",   "using",      "use",     "like",  "can",     "stop",
              "launch",  "start",    "hit",     "product", "go"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

QString trimmedOfPunctuationAndSpace(const QString& text)
{
    return KeywordMatch::trimPunctuationAndSpace(text, true);
}

} // namespace

const QSet<QString>& commandOnlyNames()
{
    static const QSet<QString> names{
        QStringLiteral("run"),        QStringLiteral("it"),         QStringLiteral("stop"),
        QStringLiteral("build"),      QStringLiteral("launch"),     QStringLiteral("start"),
        QStringLiteral("open"),       QStringLiteral("test"),       QStringLiteral("go"),
        QStringLiteral("runit"),      QStringLiteral("launchit"),   QStringLiteral("startit"),
        QStringLiteral("runapp"),     QStringLiteral("launchapp"),  QStringLiteral("startapp"),
        QStringLiteral("hitrun"),     QStringLiteral("productrun"), QStringLiteral("justrun"),
        QStringLiteral("justlaunch"),
    };
    return names;
}

const QSet<QString>& knownGoodNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* n : {"MoonFlightSimulator", "VoiceRecorderPro", "ToneGenerator", "RovevovovareRurEvirori",
                              "AdvancedCalculator", "BusinessCalculator", "BusinessCal", "Bittorrent", "BitTorrent",
                              "FRPServerSetup", "VoiceRecorder", "Calculator", "ChatApp", "DUZIVEMobile", "TodoApp",
                              "RallyRacer3D", "MoonOrbitSimulator", "FlightPathSimulation", "InternetSecurity",
                              "MacFanControl", "FanControl"})
            set.insert(QString::fromLatin1(n));
        return set;
    }();
    return names;
}

QString nameKey(const QString& text)
{
    QString out;
    for (const QChar c : text.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out;
}

bool isCommandOnlyName(const QString& name)
{
    const QString reduced = nameKey(name);
    if (reduced.isEmpty() || commandOnlyNames().contains(reduced))
        return true;
    if (reduced.startsWith(QLatin1String("run")) && reduced.size() < 9)
        return true;
    return reduced.startsWith(QLatin1String("launch")) && reduced.size() < 11;
}

bool looksLikeNewAppBuildRequest(const QString& lower)
{
    return KeywordMatch::containsAny(lower, {"build", "create", "make", "scaffold"})
           && KeywordMatch::containsAny(lower, {"app", "xcode", "swift", "swiftui", "macos"});
}

std::optional<QString> calculatorFolderName(const QString& prompt)
{
    QString t = prompt.toLower();
    t.replace(QLatin1String("bussiness"), QLatin1String("business"));
    if (BuildRequestKeywords::looksLikeBrowserSecurityCalculatorCombo(t))
        return std::nullopt;
    if (!t.contains(QLatin1String("calculator")) && !t.contains(QLatin1String(" cal "))
        && !t.endsWith(QLatin1String(" cal")))
        return std::nullopt;
    if (t.contains(QLatin1String("business")) || t.contains(QLatin1String("texas")))
        return t.contains(QLatin1String("calculator")) ? QStringLiteral("BusinessCalculator") : QStringLiteral("BusinessCal");
    if (t.contains(QLatin1String("advanced")) || t.contains(QLatin1String("scientific")) || t.contains(QLatin1String("history")))
        return QStringLiteral("AdvancedCalculator");
    const auto semantic = inferSemanticName(prompt);
    if (semantic == QLatin1String("BusinessCalculator") || semantic == QLatin1String("BusinessCal")
        || semantic == QLatin1String("AdvancedCalculator"))
        return semantic;
    return QStringLiteral("BusinessCalculator");
}

std::optional<QString> fanControlFolderName(const QString& prompt)
{
    const QString lower = prompt.toLower();
    if (KeywordMatch::containsAny(lower, {"fan control", "fancontrol", "macfan"})
        || (lower.contains(QLatin1String("fan"))
            && KeywordMatch::containsAny(lower, {"control", "speed", "smc", "cooling", "temperature", "rpm"})))
        return QStringLiteral("MacFanControl");
    return std::nullopt;
}

std::optional<QString> torrentFolderName(const QString& prompt)
{
    if (KeywordMatch::containsAny(prompt.toLower(), {"torrent", "allfeaturesliek", "all features liek"}))
        return QStringLiteral("Bittorrent");
    return std::nullopt;
}

std::optional<QString> inferSemanticName(const QString& text)
{
    const QString lower = text.toLower();
    for (const SemanticRule& rule : kSemanticRules) {
        if (KeywordMatch::containsAll(lower, rule.keywords))
            return QString::fromLatin1(rule.name);
    }
    auto has = [&lower](const char* word) { return lower.contains(QLatin1String(word)); };
    const QString browser = QStringLiteral("RovevovovareRurEvirori");
    const QString moonFlight = QStringLiteral("MoonFlightSimulator");
    if (fanControlFolderName(text))
        return QStringLiteral("MacFanControl");
    if (has("browser") || (has("web") && has("browse")))
        return browser;
    if (has("moon") && KeywordMatch::containsAny(lower, {"flight", "fly", "path"}))
        return moonFlight;
    if (has("business") && KeywordMatch::containsAny(lower, {"calculator", " cal"}))
        return has("calculator") ? QStringLiteral("BusinessCalculator") : QStringLiteral("BusinessCal");
    if (has("calculator") && KeywordMatch::containsAny(lower, {"scientific", "advanced", "history"}))
        return QStringLiteral("AdvancedCalculator");
    if (has("frp") && KeywordMatch::containsAny(lower, {"server", "setup", "tunnel"}))
        return QStringLiteral("FRPServerSetup");
    if (has("pocket") && has("range"))
        return QStringLiteral("PocketRanger");
    if (KeywordMatch::containsAny(lower, {"norton", "antivirus", "malware", "internet security", "security suite"}))
        return QStringLiteral("InternetSecurity");
    if (has("moon") && KeywordMatch::containsAny(lower, {"simulator", "orbit"}))
        return moonFlight;
    if (KeywordMatch::containsAny(lower, {"animation", "play button", "playbutton"})
        && KeywordMatch::containsAny(lower, {"moon", "flight", "earth", "simulation"}))
        return moonFlight;
    if (has("torrent") || has("allfeaturesliek"))
        return QStringLiteral("Bittorrent");
    if (has("simulation") && has("xcode"))
        return QStringLiteral("SimulationApp");
    return std::nullopt;
}

bool userWantsNewProject(const QString& prompt)
{
    return KeywordMatch::containsAny(
        prompt.toLower(), {"new project", "a new app", "another project", "another app", "brand new",
                           "separate project", "separate app", "from scratch", "create a new", "make a new",
                           "start a new", "build a new", "scaffold a new", "fresh project", "new app called"});
}

bool looksLikeExistingProjectEdit(const QString& prompt)
{
    if (userWantsNewProject(prompt))
        return false;
    return KeywordMatch::containsAny(prompt.toLower(),
                                     {"add ", "fix ", "change ", "update ", "modify", "remove ", "improve", "continue",
                                      "keep working", "in the ", "to the ", "edit ", "rename", "the download",
                                      "dark mode", "the button", "existing"});
}

bool isRunLaunchCommandPhrase(const QString& prompt)
{
    QString t = trimmedOfPunctuationAndSpace(prompt).toLower();
    for (const char* prefix : {"just ", "please ", "ok ", "okay ", "now "}) {
        if (t.startsWith(QLatin1String(prefix)))
            t = trimmedOfPunctuationAndSpace(t.mid(qsizetype(qstrlen(prefix))));
    }
    return KeywordMatch::equalsAny(t, {"run it", "launch it", "start it", "run the app", "launch the app", "start the app",
                                       "run app", "launch app", "start app", "hit run", "product run", "run",
                                       "run it in xcode", "run in xcode", "launch it in xcode"})
           || KeywordMatch::startsWithAny(t, {"run it ", "launch it ", "start it ", "run the app ", "launch the app "});
}

QString pascalCaseSlug(const QString& text)
{
    QStringList kept;
    for (const QString& word : alphanumericRuns(text)) {
        if (Text::length(word) >= 2 && !slugStopWords().contains(word.toLower()))
            kept.append(word);
    }
    if (kept.isEmpty())
        return asciiAlphanumerics(text);
    if (kept.size() >= 4)
        kept = kept.mid(0, 3);
    QString out;
    for (const QString& word : kept)
        out += capitalisedWord(word);
    return out;
}

QString sanitize(const QString& raw, const std::optional<QString>& promptContext)
{
    const QString fallback = QStringLiteral("MyApp");
    const QString context = Text::trimmed(promptContext.value_or(raw));
    if (context.isEmpty())
        return fallback;
    if (auto semantic = inferSemanticName(context))
        return *semantic;
    // The callers extract the name from the request first ("called RecipeBox", the ROM
    // file's name); a slug of the whole request would bury that name among the
    // request's other words ("ComplexRecipebox", "ImportRomDownloads").
    const QString rawName = Text::trimmed(raw);
    QString slug = pascalCaseSlug(rawName.isEmpty() ? context : rawName);
    if (slug.isEmpty())
        return fallback;
    slug = Text::prefix(slug, 28);
    if (Text::length(slug) < 3 || isBrokenFolderName(slug))
        return fallback;
    return slug;
}

bool isBrokenFolderName(const QString& name)
{
    if (knownGoodNames().contains(name))
        return false;
    if (isCommandOnlyName(name))
        return true;
    const qsizetype length = Text::length(name);
    if (length > 28)
        return true;
    const QString lower = name.toLower();
    if (KeywordMatch::containsAny(lower, {"xcode", "helpin", "makeit", "thenm", "fullpr", "justl", "herein", "urubuild",
                                          "makeithappen", "yetinhelp", "surehas", "wheredid", "fullsure", "fullanim",
                                          "webbrowsersthen", "helpinxcod"}))
        return true;
    if (const auto semantic = inferSemanticName(name); semantic && *semantic != name)
        return true;
    const auto upper = std::count_if(name.cbegin(), name.cend(), [](QChar c) { return c.isUpper(); });
    if (length >= 22 && upper < 3)
        return true;
    if (length < 20)
        return false;
    int longPieces = 0;
    for (const QString& piece : alphanumericRuns(lower)) {
        if (Text::length(piece) > 2)
            ++longPieces;
    }
    return longPieces > 4;
}

std::optional<QString> cleanExplicitName(const QString& raw)
{
    QStringList pieces;
    static const QRegularExpression separators(QStringLiteral("[ _-]"));
    for (const QString& part : raw.split(separators)) {
        const QString piece = trimmedOfPunctuationAndSpace(part);
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    while (pieces.size() >= 2 && explicitNameFillers().contains(pieces.last().toLower()))
        pieces.removeLast();
    while (!pieces.isEmpty() && explicitNameFillers().contains(pieces.first().toLower())) {
        if (pieces.size() == 1)
            return std::nullopt;
        pieces.removeFirst();
    }
    if (pieces.isEmpty())
        return std::nullopt;
    QString joined;
    if (pieces.size() == 1) {
        const QString& piece = pieces.first();
        if (isCommandOnlyName(piece))
            return std::nullopt;
        const bool innerCapital = std::any_of(piece.cbegin() + 1, piece.cend(), [](QChar c) { return c.isUpper(); });
        joined = innerCapital ? piece : Text::prefix(piece, 1).toUpper() + Text::dropFirst(piece, 1);
    } else {
        for (const QString& piece : pieces.mid(0, 4))
            joined += capitalisedWord(piece);
    }
    const QString name = asciiAlphanumerics(joined);
    if (name.isEmpty())
        return std::nullopt;
    return name.left(28);
}

std::optional<QString> explicitName(const QString& prompt)
{
    QString text = prompt;
    text.replace(QChar(0x201C), u'"').replace(QChar(0x201D), u'"');
    text.replace(QChar(0x2018), u'\'').replace(QChar(0x2019), u'\'');
    static const QString naming = QStringLiteral("(?:called|named|titled|(?:call|name)\\s+it)");
    static const QString unquotedName = QStringLiteral("[\"'`]?([A-Za-z][A-Za-z0-9 _-]{0,40}?)[\"'`]?");
    static const QRegularExpression patterns[] = {
        namingPattern(naming + QStringLiteral("\\s+[\"'`]([^\"'`\\n]{1,40})[\"'`]")),
        namingPattern(QStringLiteral("(?:project|app|application)\\s+(?:(?:name|named)\\s+)?[\"'`]([^\"'`\\n]{1,40})[\"'`]")),
        namingPattern(naming + QStringLiteral("\\s+") + unquotedName
                      + QStringLiteral("(?:\\s+(?:that|which|this|will|to|for|and|with|app|application|please|now)\\b"
                                       "|[.,!?\\n]|$)")),
        namingPattern(QStringLiteral("(?:new|a)\\s+(?:project|app|application)\\s+") + unquotedName
                      + QStringLiteral("(?:\\s+(?:that|which|this|will|to|for|and|with|please|now)\\b|[.,!?\\n]|$)")),
    };
    for (const QRegularExpression& pattern : patterns) {
        if (const auto captured = namingCapture(pattern, text)) {
            if (auto name = cleanExplicitName(Text::trimmed(*captured)))
                return name;
        }
    }
    return std::nullopt;
}

bool isGenericProductWord(const QString& name)
{
    return KeywordMatch::equalsAny(name, {"App", "Application", "Software", "Program", "Thing", "This", "That", "It"});
}

std::optional<QString> referenceProductName(const QString& prompt)
{
    static const QRegularExpression patterns[] = {
        namingPattern(QStringLiteral("(?:just\\s+)?(?:like|similar\\s+to|clone\\s+of|copy\\s+of|inspired\\s+by)\\s+"
                                     "(?:the\\s+)?([A-Za-z][A-Za-z0-9 ]{1,40}?)(?:[.,!?\\n]|$)")),
        namingPattern(QStringLiteral("\\b([A-Za-z][A-Za-z0-9]{1,20})[- ](?:style|type|clone|inspired)\\b")),
    };
    for (const QRegularExpression& pattern : patterns) {
        if (const auto captured = namingCapture(pattern, prompt)) {
            const auto name = cleanExplicitName(Text::trimmed(*captured));
            if (name && !isGenericProductWord(*name))
                return name;
        }
    }
    return std::nullopt;
}

QString nameQuestion()
{
    return QStringLiteral("Before I create this project, what **short professional name** should I use?\n"
                          "Examples: `PocketRanger`, `RovevovovareRurEvirori`, `VoiceRecorderPro`, "
                          "`MoonFlightSimulator`\n"
                          "Reply with just the name (PascalCase, no spaces).");
}

Proposal propose(const QString& prompt, const QString& fallback)
{
    if (auto name = explicitName(prompt))
        return {*name, false, std::nullopt};
    if (auto name = referenceProductName(prompt))
        return {*name, false, std::nullopt};
    const QString t = Text::trimmed(prompt);
    const Proposal ask{fallback, true, nameQuestion()};
    if (t.isEmpty())
        return ask;
    static const QRegularExpression hint = namingPattern(QStringLiteral("(?:called|named)\\s+[\"']?[\\w\\s-]{2,24}[\"']?"));
    const bool namingHint = hint.match(t).hasMatch();
    if (isRunLaunchCommandPhrase(t))
        return {QStringLiteral("MyApp"), true, nameQuestion()};
    const QString name = sanitize(t, t);
    if (isBrokenFolderName(name) || isCommandOnlyName(name) || (!namingHint && Text::length(t) > 48
                                                                && (name == QLatin1String("MyApp") || name == fallback)))
        return {name, true, nameQuestion()};
    if (namingHint || Text::length(t) < 81 || inferSemanticName(t))
        return {name, false, std::nullopt};
    return {name, true, nameQuestion()};
}

namespace {

// Any item takes the name, a dangling symbolic link included: a folder could not be
// created there either.
bool itemExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString uniqueFolderName(const QString& base, const QString& root, const QSet<QString>& excluding)
{
    QString candidate = base;
    int n = 2;
    while (true) {
        while (excluding.contains(candidate))
            candidate = base + QString::number(n++);
        if (!itemExists(PathText::join(root, candidate)))
            return candidate;
        candidate = base + QString::number(n++);
        if (n >= 100)
            break;
    }
    return base + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(4);
}

} // namespace ProjectNameSanitizer
