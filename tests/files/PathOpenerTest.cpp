/*
 * Tests PathOpener's path rule on plain strings, and its picture rule on files written to a test
 * home.
 */
#include "services/files/PathOpener.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace {

TEST(PathOpener, RefusesFrameworkInternalsAndOneLetterNames)
{
    // The upper-case FRAMEWORK row shows that case is ignored; /tmp/a against /tmp/ab marks the
    // shortest accepted name.
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"/Users/me/Projects/Demo", true},
        {"/Library/Frameworks/Foo.FRAMEWORK/Foo", false},
        {"/opt/lib/Versions/A/x.dylib", false},
        {"/tmp/a", false},
        {"/tmp/ab", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathOpener::isSafeOpenPath(QString::fromUtf8(c.path)), c.safe) << c.path;
}

TEST(PathOpener, PicturesOfEightThousandBytesOrLessAreRefused)
{
    TestHome home;
    const QString small = home.path(QStringLiteral("small.png"));
    const QString large = home.path(QStringLiteral("large.jpg"));
    // The two sizes sit on either side of the limit. The content is just repeated letters, so size
    // decides here, not the picture format.
    ASSERT_TRUE(writeTestFile(small, QByteArray(8000, 'x')));
    ASSERT_TRUE(writeTestFile(large, QByteArray(8001, 'x')));
    EXPECT_FALSE(PathOpener::imageFileLooksValid(small));
    EXPECT_TRUE(PathOpener::imageFileLooksValid(large));
    EXPECT_FALSE(PathOpener::imageFileLooksValid(home.path(QStringLiteral("missing.png"))));

    EXPECT_EQ(PathOpener::open(small).text, QStringLiteral("Error: image file is empty or corrupt — ") + small);
    // A missing path yields an empty text, unlike the error for a small picture.
    EXPECT_EQ(PathOpener::open(home.path(QStringLiteral("nothing-here.txt"))).text, QString());
}

} // namespace
