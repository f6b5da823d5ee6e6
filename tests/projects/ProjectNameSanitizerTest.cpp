#include "services/projects/ProjectNameSanitizer.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjectNameSanitizer, CommandOnlyNames)
{
    struct Case {
        const char* name;
        bool commandOnly;
    };
    const Case cases[] = {
        {"", true},           {"  !!  ", true},       {"Run It!", true},       {"run", true},
        {"BUILD", true},      {"just-launch", true},  {"Product Run", true},   {"go", true},
        {"runner12", true},   // starts with "run", 8 characters
        {"runner123", false}, // 9 characters
        {"launchpad2", true}, // starts with "launch", 10 characters
        {"launchpad22", false},
        {"Weather", false},   {"Pocket Relay", false}, {"testing", false},     {"Ölmühle", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectNameSanitizer::isCommandOnlyName(QString::fromUtf8(c.name)), c.commandOnly) << c.name;
    EXPECT_EQ(ProjectNameSanitizer::commandOnlyNames().size(), 19);
}

} // namespace
