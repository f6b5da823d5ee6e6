#include "views/common/HeightCachedLabel.h"
#include "views/common/WrappedHeightCache.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <vector>

// A width the measured heights settle is answered without measuring; the others are
// measured, once.
TEST(WrappedHeightCacheTest, MeasuresOnlyWhatTheKnownHeightsDoNotSettle)
{
    // Lines of 10 units: a 35-unit text takes 4 lines below width 10, ... one from 35.
    std::vector<int> asked;
    auto measure = [&asked](int width) {
        asked.push_back(width);
        const int perLine = std::max(1, width / 10) * 10;
        return (35 + perLine - 1) / perLine;
    };
    WrappedHeightCache cache;
    EXPECT_EQ(cache.at(40, measure), 1); // a label asked at one width is measured there only
    EXPECT_EQ(asked, (std::vector<int>{40}));
    EXPECT_EQ(cache.at(300, measure), 1); // the unbounded line, then 300 lies between it and 40
    EXPECT_EQ(asked, (std::vector<int>{40, WrappedHeightCache::kUnbounded}));
    EXPECT_EQ(cache.at(20, measure), 2);
    EXPECT_EQ(cache.at(25, measure), 2);  // measured: 20 gave 2, 40 gave 1
    EXPECT_EQ(cache.at(30, measure), 2);
    EXPECT_EQ(cache.at(22, measure), 2);  // between 20 and 25, both 2
    EXPECT_EQ(cache.at(20, measure), 2);  // known
    EXPECT_EQ(asked, (std::vector<int>{40, WrappedHeightCache::kUnbounded, 20, 25, 30}));

    cache.clear();
    EXPECT_EQ(cache.at(10, measure), 4);
    EXPECT_EQ(asked.size(), 6u);
}

// The label's answers are QLabel's own at every width, whatever order the widths come in.
TEST(WrappedHeightCacheTest, ALabelAnswersAsQLabelDoesAtEveryWidth)
{
    const QString texts[] = {
        QStringLiteral("Writing note_042.md"),
        QStringLiteral("Reading the project and planning the next files to write, one by one"),
        QStringLiteral("first line\nsecond line that is a little longer"),
        QStringLiteral("Averyveryverylongwordwithoutanyspaces and then some words"),
    };
    for (const QString& text : texts) {
        HeightCachedLabel cached(text);
        cached.setWordWrap(true);
        QLabel plain(text);
        plain.setWordWrap(true);
        for (int step = 0; step < 700; ++step) {
            const int width = 1 + (step * 37) % 700; // every width from 1 to 700, scattered
            ASSERT_EQ(cached.heightForWidth(width), plain.heightForWidth(width)) << qPrintable(text) << " at " << width;
        }
    }
}
