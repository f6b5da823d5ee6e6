#include "services/understanding/SmallTalk.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>

namespace SmallTalk {

namespace {

// Small talk is short; a longer text is a request whatever its words.
constexpr qsizetype kMostWords = 12;
// "heyyy", "sooo": a letter written three times or more is the letter once.
constexpr int kEmphasisRun = 3;

// Whole phrases, in the spellings the aliases below give.
const QSet<QString>& phrases()
{
    static const QSet<QString> set{
        // greetings
        QStringLiteral("hi"), QStringLiteral("hello"), QStringLiteral("hey"), QStringLiteral("hiya"),
        QStringLiteral("yo"), QStringLiteral("sup"), QStringLiteral("howdy"), QStringLiteral("greetings"),
        QStringLiteral("good morning"), QStringLiteral("good evening"), QStringLiteral("good afternoon"),
        QStringLiteral("good night"), QStringLiteral("morning"), QStringLiteral("evening"),
        // how are you
        QStringLiteral("how are you"), QStringLiteral("how do you do"), QStringLiteral("whats up"),
        QStringLiteral("what is up"), QStringLiteral("how is it going"), QStringLiteral("hows it going"),
        QStringLiteral("how are things"), QStringLiteral("how have you been"), QStringLiteral("nice to meet you"),
        QStringLiteral("what are you up to"),
        // thanks and assent
        QStringLiteral("thanks"), QStringLiteral("thank you"), QStringLiteral("thanks for the help"),
        QStringLiteral("thank you for the help"), QStringLiteral("thanks for your help"),
        QStringLiteral("thank you for your help"), QStringLiteral("thanks for that"),
        QStringLiteral("thank you for that"), QStringLiteral("ok"), QStringLiteral("cool"), QStringLiteral("nice"),
        QStringLiteral("great"), QStringLiteral("got it"),
        // presence
        QStringLiteral("are you there"), QStringLiteral("you there"), QStringLiteral("anyone there"),
        QStringLiteral("still there"), QStringLiteral("are you still there"), QStringLiteral("are you alive"),
        QStringLiteral("you alive"), QStringLiteral("ping"), QStringLiteral("test"), QStringLiteral("testing"),
        QStringLiteral("can you hear me"),
        // what the agent is doing
        QStringLiteral("what are you working on"), QStringLiteral("are you working on"),
        QStringLiteral("you working on"), QStringLiteral("you are working on"), QStringLiteral("still working on"),
        QStringLiteral("are you still working on"), QStringLiteral("what are you doing"),
        QStringLiteral("help"),
    };
    return set;
}

// Words that add nothing before or after a phrase.
const QSet<QString>& fillers()
{
    static const QSet<QString> set{
        QStringLiteral("hi"),     QStringLiteral("hey"),     QStringLiteral("hello"),   QStringLiteral("yo"),
        QStringLiteral("there"),  QStringLiteral("ok"),      QStringLiteral("so"),      QStringLiteral("well"),
        QStringLiteral("oh"),     QStringLiteral("lol"),     QStringLiteral("haha"),    QStringLiteral("hehe"),
        QStringLiteral("again"),  QStringLiteral("duzive"),  QStringLiteral("buddy"),   QStringLiteral("man"),
        QStringLiteral("mate"),   QStringLiteral("friend"),  QStringLiteral("bro"),     QStringLiteral("dude"),
        QStringLiteral("all"),    QStringLiteral("everyone"), QStringLiteral("guys"),   QStringLiteral("today"),
        QStringLiteral("now"),    QStringLiteral("right"),   QStringLiteral("just"),    QStringLiteral("then"),
        QStringLiteral("too"),    QStringLiteral("doing"),   QStringLiteral("currently"), QStringLiteral("at"),
        QStringLiteral("atm"),
        QStringLiteral("the"),    QStringLiteral("moment"),  QStringLiteral("a"),       QStringLiteral("lot"),
        QStringLiteral("much"),   QStringLiteral("very"),    QStringLiteral("walkie"),  QStringLiteral("talkie"),
    };
    return set;
}

// Chat spellings, word for word.
const QHash<QString, QString>& aliases()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("u"), QStringLiteral("you")},          {QStringLiteral("ya"), QStringLiteral("you")},
        {QStringLiteral("r"), QStringLiteral("are")},          {QStringLiteral("wat"), QStringLiteral("what")},
        {QStringLiteral("wot"), QStringLiteral("what")},       {QStringLiteral("okay"), QStringLiteral("ok")},
        {QStringLiteral("thx"), QStringLiteral("thanks")},     {QStringLiteral("thnx"), QStringLiteral("thanks")},
        {QStringLiteral("thanx"), QStringLiteral("thanks")},   {QStringLiteral("ty"), QStringLiteral("thanks")},
        {QStringLiteral("wroking"), QStringLiteral("working")},
    };
    return table;
}

bool partOfWord(QChar c)
{
    return c.isLetterOrNumber();
}

bool apostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

// The text's words, lower-cased, apostrophes left out ("what's" is "whats"), emphasis
// undone and aliases applied; nothing when there are more than small talk has.
std::optional<QStringList> wordsOf(const QString& text)
{
    QStringList words;
    QString word;
    int run = 0;
    const auto endWord = [&] {
        if (word.isEmpty())
            return true;
        words.append(aliases().value(word, word));
        word.clear();
        return words.size() <= kMostWords;
    };
    for (const QChar raw : text) {
        if (apostrophe(raw))
            continue;
        if (!partOfWord(raw)) {
            if (!endWord())
                return std::nullopt;
            continue;
        }
        const QChar c = raw.toLower();
        run = (!word.isEmpty() && word.back() == c) ? run + 1 : 1;
        if (run < kEmphasisRun)
            word.append(c);
        else if (run == kEmphasisRun)
            word.chop(1);
    }
    if (!endWord())
        return std::nullopt;
    return words;
}

} // namespace

bool isWhole(const QString& text)
{
    const std::optional<QStringList> words = wordsOf(text);
    if (!words)
        return false;
    const qsizetype count = words->size();
    // Leading fillers end at `lead`, trailing ones begin at `tail`.
    qsizetype lead = 0;
    while (lead < count && fillers().contains(words->at(lead)))
        ++lead;
    if (lead == count)
        return true;
    qsizetype tail = count;
    while (tail > 0 && fillers().contains(words->at(tail - 1)))
        --tail;
    // The phrase may begin inside the leading fillers and end inside the trailing ones
    // ("you there" ends in a filler): try each such span.
    for (qsizetype begin = 0; begin <= lead; ++begin) {
        for (qsizetype end = tail; end <= count; ++end) {
            if (end > begin && phrases().contains(words->mid(begin, end - begin).join(QLatin1Char(' '))))
                return true;
        }
    }
    return false;
}

} // namespace SmallTalk
