/*
 * Checks that a path ending in .xcodeproj gives its parent folder and another path is returned as
 * it stands, with or without a closing quote.
 */
#include "services/tools/XcodeOpenCommand.h"

#include <gtest/gtest.h>

TEST(XcodeOpenCommandTest, FolderIsReadFromTheOpenCommand)
{
    const struct {
        const char* command;
        // Empty for a command not recognised, such as one with the application name in quotes.
        std::optional<QString> expected;
    } cases[] = {
        {"cd /x && open -a Xcode '/work/Demo/Demo.xcodeproj'", QStringLiteral("/work/Demo")},
        {"open -a Xcode   '/work/Plain'", QStringLiteral("/work/Plain")},
        {"open -a Xcode \"/work/Quoted/Q.xcodeproj\" && echo ok", QStringLiteral("/work/Quoted")},
        {"open -a Xcode \"/work/Unclosed", QStringLiteral("/work/Unclosed")},
        {"open -a \"Xcode\" '/work/Demo'", std::nullopt},
        {"open /work/Demo", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolExecutor::xcodeFolderOpenedBy(QString::fromUtf8(c.command)), c.expected) << c.command;
}
