// The small text pieces the router's rules stand on: its own typo table, the filler
// words that never name a project, the whole-word test and the capture-group readers.
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterRules.h"

#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <mutex>

namespace LocalIntentRouter {

namespace {

// Misspellings of the words the keyword tests look for. Kept apart from the input
// corrector's larger table: each runs on its own path.
const QHash<QString, QString>& routerTypoMap()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> pairs;
        const std::initializer_list<std::pair<const char*, const char*>> rows{
            {"tomne", "tone"},         {"tonne", "tone"},           {"genrator", "generator"},
            {"generater", "generator"}, {"serveo", "servo"},         {"sero", "servo"},
            {"aridno", "arduino"},     {"ardino", "arduino"},       {"ardunio", "arduino"},
            {"delet", "delete"},       {"delte", "delete"},         {"remvoe", "remove"},
            {"remoe", "remove"},       {"browesr", "browser"},      {"broswer", "browser"},
            {"webrowser", "webbrowser"}, {"webbroswer", "webbrowser"}, {"debg", "debug"},
            {"debu", "debug"},         {"eror", "error"},           {"erros", "errors"},
            {"pacman", "pacman"},      {"calcuator", "calculator"}, {"calcultor", "calculator"},
            {"scafold", "scaffold"},   {"scafoold", "scaffold"},    {"opne", "open"},
            {"rnu", "run"}};
        for (const auto& [typed, meant] : rows)
            pairs.insert(QString::fromLatin1(typed), QString::fromLatin1(meant));
        return pairs;
    }();
    return table;
}

} // namespace

QString correctText(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList tokens = text.split(whitespace, Qt::SkipEmptyParts);
    QStringList corrected;
    corrected.reserve(tokens.size());
    for (const QString& token : tokens) {
        const QString core = KeywordMatch::trimmedWhere(token, [](QChar c) { return c.isPunct(); });
        const auto hit = routerTypoMap().constFind(core.toLower());
        corrected.append(hit != routerTypoMap().constEnd() ? *hit : core);
    }
    return corrected.join(QLatin1Char(' '));
}

const QSet<QString>& stopWords()
{
    static const QSet<QString> words{
        QStringLiteral("a"),       QStringLiteral("an"),      QStringLiteral("the"),    QStringLiteral("my"),
        QStringLiteral("me"),      QStringLiteral("on"),      QStringLiteral("to"),     QStringLiteral("for"),
        QStringLiteral("with"),    QStringLiteral("and"),     QStringLiteral("or"),     QStringLiteral("please"),
        QStringLiteral("create"),  QStringLiteral("make"),    QStringLiteral("build"),  QStringLiteral("scaffold"),
        QStringLiteral("new"),     QStringLiteral("apple"),   QStringLiteral("swift"),  QStringLiteral("swiftui"),
        QStringLiteral("app"),     QStringLiteral("mac"),     QStringLiteral("ios"),    QStringLiteral("project"),
        QStringLiteral("test"),    QStringLiteral("ino"),     QStringLiteral("sketch"), QStringLiteral("called"),
        QStringLiteral("named"),   QStringLiteral("run"),     QStringLiteral("it"),     QStringLiteral("launch"),
        QStringLiteral("start"),   QStringLiteral("stop"),    QStringLiteral("just"),   QStringLiteral("open"),
        QStringLiteral("go"),      QStringLiteral("hit")};
    return words;
}

bool isStopWord(const QString& word) { return stopWords().contains(word.toLower()); }

bool containsWord(const QString& text, const QString& word)
{
    return KeywordMatch::containsWord(text, word);
}

// A pattern compiled once per process. The rules ask the same few dozen patterns of every
// request, and of a reopened chat's last message, on the main thread; compiling one costs
// far more than matching it. The patterns are the code's own literals, so the cache stays
// that small (the bound only guards against a pattern built at run time). Copies share the
// compiled pattern, and matching a shared one is safe on any thread.
QRegularExpression compiledPattern(const QString& pattern)
{
    constexpr qsizetype kMaxPatterns = 512;
    static std::mutex mutex;
    static QHash<QString, QRegularExpression> cache;
    {
        std::lock_guard lock(mutex);
        if (const auto found = cache.constFind(pattern); found != cache.cend())
            return *found;
    }
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    std::lock_guard lock(mutex);
    if (cache.size() < kMaxPatterns)
        cache.insert(pattern, expression);
    return expression;
}

namespace {

// The first match of a pattern compiled without options, when it has at least
// `groups` capture groups and each of them took part.
std::optional<QRegularExpressionMatch> firstMatchWithGroups(const QString& pattern, const QString& text, int groups)
{
    const QRegularExpression expression = compiledPattern(pattern);
    if (!expression.isValid() || expression.captureCount() < groups)
        return std::nullopt;
    QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    for (int group = 1; group <= groups; ++group) {
        if (!match.hasCaptured(group))
            return std::nullopt;
    }
    return match;
}

} // namespace

std::optional<QString> firstMatch(const QString& pattern, const QString& text)
{
    const auto match = firstMatchWithGroups(pattern, text, 1);
    return match ? std::optional<QString>(match->captured(1)) : std::nullopt;
}

std::optional<std::pair<QString, QString>> firstTwoGroups(const QString& pattern, const QString& text)
{
    const auto match = firstMatchWithGroups(pattern, text, 2);
    if (!match)
        return std::nullopt;
    return std::make_pair(Text::trimmed(match->captured(1), Text::CharacterSet::SpacesAndTabs),
                          Text::trimmed(match->captured(2), Text::CharacterSet::SpacesAndTabs));
}

} // namespace LocalIntentRouter
