/*
 * Repairs known misspellings in a request and says so when the wording changed. The text is
 * trimmed, split at spaces, corrected piece by piece from a fixed table, joined again and then
 * normalised by the job parser. The result pairs the corrected text with an optional note for the
 * user.
 */
#include "services/understanding/UserInputCorrector.h"

#include "platform/Text.h"
#include "services/jobs/ParsedUserJob.h"

#include <QHash>
#include <QStringList>

namespace UserInputCorrector {

namespace {

// Misspelt word (lower case) to its replacement (lower case, may hold a hyphen or a
// space). "clock" is deliberately read as "click"; "ambitious" maps to itself only for
// the letter-case rule.
const QHash<QString, QString>& correctorWordTable()
{
    // Filled once, on the first call, and only read afterwards, so an iterator into it stays
    // valid.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> pairs;
        const std::initializer_list<std::pair<const char*, const char*>> rows{
            {"clock", "click"},       {"clcik", "click"},        {"clik", "click"},          {"tabe", "tab"},
            {"jsob", "job"},          {"jpob", "job"},           {"projec", "project"},      {"projecct", "project"},
            {"projet", "project"},    {"porject", "project"},    {"filse", "files"},         {"fiels", "files"},
            {"delet", "delete"},      {"delte", "delete"},       {"deleet", "delete"},       {"remvoe", "remove"},
            {"browesr", "browser"},   {"broswer", "browser"},    {"brower", "browser"},      {"dedavuvi", "browser"},
            {"browsor", "browser"},   {"brwoser", "browser"},    {"webrowser", "web browser"}, {"debg", "debug"},
            {"eror", "error"},        {"erros", "errors"},       {"calcuator", "calculator"}, {"calcultor", "calculator"},
            {"scafold", "scaffold"},  {"opne", "open"},          {"rnu", "run"},             {"swtich", "switch"},
            {"swich", "switch"},      {"lsit", "list"},          {"rebuildd", "rebuild"},    {"rerurn", "rerun"},
            {"profesional", "professional"}, {"professionnal", "professional"}, {"webb", "web"}, {"wbe", "web"},
            {"wb", "web"},            {"hwo", "how"},            {"yuou", "you"},            {"yuo", "you"},
            {"helo", "hello"},        {"hllo", "hello"},         {"heya", "hey"},            {"wroking", "working"},
            {"wrking", "working"},    {"workin", "working"},     {"wallie", "walkie"},       {"tlakie", "talkie"},
            {"tlaki", "talkie"},      {"wrokingon", "working on"}, {"frie", "fire"},         {"pacman", "pac-man"},
            {"workon", "work on"},    {"bakcup", "backup"},      {"restor", "restore"},      {"audti", "audit"},
            {"saftey", "safety"},     {"reserach", "research"},  {"ambitious", "ambitious"}};
        // A misspelling listed twice would keep its last replacement, since insert() overwrites.
        for (const auto& [typed, meant] : rows)
            pairs.insert(QString::fromLatin1(typed), QString::fromLatin1(meant));
        return pairs;
    }();
    return table;
}

// The replacement cased after the word the user typed: all capitals stay all capitals,
// a capital first letter stays a capital first letter.
QString casedLike(const QString& typed, const QString& replacement)
{
    // Tested before the first letter, because an all-capitals word passes that test too: "RNU"
    // gives "RUN", "Rnu" gives "Run". Other mixed case is lost: "rNu" gives "run".
    if (typed == typed.toUpper())
        return replacement.toUpper();
    // Needs a non-empty word; correctPiece() returns before this for a piece of nothing but
    // punctuation.
    if (typed.at(0).isUpper())
        return replacement.left(1).toUpper() + replacement.mid(1);
    return replacement;
}

// Looks up the word between the punctuation at both ends and puts that punctuation back. For
// "(clik)," begin is 1 and end is 5, the core "clik" becomes "click", and the piece comes back as
// "(click),". Punctuation inside the word stays part of it, so "re-rnu" is not found.
QString correctPiece(const QString& piece)
{
    qsizetype begin = 0;
    qsizetype end = piece.size();
    while (begin < end && piece.at(begin).isPunct())
        ++begin;
    while (end > begin && piece.at(end - 1).isPunct())
        --end;
    const QString core = piece.mid(begin, end - begin);
    if (core.isEmpty())
        return piece;
    const auto hit = correctorWordTable().constFind(core.toLower());
    if (hit == correctorWordTable().constEnd())
        return piece;
    // The replacement is not looked up again, so one entry never leads on to another.
    return piece.left(begin) + casedLike(core, *hit) + piece.mid(end);
}

// Pieces split at U+0020 only, empty pieces kept, so runs of spaces survive the join.
QString applyWordCorrections(const QString& text)
{
    // Words parted by a tab or a line break form one piece and match no entry.
    QStringList pieces = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (QString& piece : pieces)
        piece = correctPiece(piece);
    return pieces.join(QLatin1Char(' '));
}

} // namespace

Result process(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    // Blank input gives an empty result without a note.
    if (trimmed.isEmpty())
        return {};
    const QString corrected = ParsedUserJob::normalizePrompt(applyWordCorrections(trimmed));
    // A change of letter case alone is not worth a note, and neither are dropped outer spaces, as
    // the comparison starts from the trimmed text. "Opne the projec" differs in its letters and
    // does get one.
    if (trimmed.compare(corrected, Qt::CaseInsensitive) == 0)
        return {corrected, std::nullopt};
    return {corrected, QStringLiteral("I understood you meant: \"") + corrected + QLatin1Char('"')};
}

} // namespace UserInputCorrector
