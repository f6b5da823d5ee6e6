#include "services/foundation/KeywordMatch.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct WordCase {
    const char* text;
    const char* word;
    bool expected;
};

// The rule the matcher replaces, compiled per case: \bword\b with Unicode properties.
bool regexHasWord(const QString& text, const QString& word)
{
    const QRegularExpression pattern(QStringLiteral("\\b") + QRegularExpression::escape(word) + QStringLiteral("\\b"),
                                     QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

} // namespace

TEST(KeywordMatchTest, ContainsWordDecidesAsTheWordBoundaryPattern)
{
    const WordCase cases[] = {
        {"build the app", "build", true},
        {"rebuild the app", "build", false},
        {"builds the app", "build", false},
        {"please build", "build", true},
        {"build_app now", "build", false},   // the underscore is a word character
        {"build2 now", "build", false},      // so are digits
        {"(build) now", "build", true},
        {"no match at all", "build", false},
        {"rebuild, then build", "build", true}, // a later occurrence counts
        {"drawé a cat", "draw", false},      // a non-ASCII letter continues the word
        {"draw é", "draw", true},
        {"use c++ here", "c++", false},      // ends in non-word characters: needs a word after
        {"use c++x here", "c++", true},
        {"xcode", "xcode", true},
        {"", "build", false},
        {"build", "", false},
        {"日本語のbuild", "build", false},   // CJK letters are letters
        {"𝐀build", "build", false},         // a letter outside the BMP, as a surrogate pair
        {"😀build", "build", true},          // an emoji outside the BMP is not a letter
    };
    for (const WordCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString word = QString::fromUtf8(c.word);
        EXPECT_EQ(KeywordMatch::containsWord(text, word), c.expected) << c.text << " / " << c.word;
        if (!word.isEmpty()) {
            EXPECT_EQ(KeywordMatch::containsWord(text, word), regexHasWord(text, word)) << c.text << " / " << c.word;
        }
    }
}
