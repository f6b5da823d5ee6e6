#include "platform/MountAliases.h"

#include <gtest/gtest.h>

namespace {

// A machine's mount table: / and a /home partition, /home bound again under /srv, a
// subfolder of the root file system bound into a container's tree, and a path with a
// space in it (written \040 in the table).
const QByteArray kTable = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                          "30 22 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
                          "31 22 8:2 / /srv/home rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
                          "32 22 8:2 /ann /srv/ann\\040home rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
                          "33 22 8:1 /etc /var/lib/box/etc ro,relatime - ext4 /dev/sda1 rw\n"
                          "34 22 0:25 / /tmp rw,nosuid - tmpfs tmpfs rw\n";

} // namespace

TEST(MountAliasesTest, EveryOtherPathOfTheSameFileIsFound)
{
    struct Case {
        const char* path;
        QStringList aliases;
    } const cases[] = {
        {"/home/ann/.ssh/id_rsa", {"/srv/home/ann/.ssh/id_rsa", "/srv/ann home/.ssh/id_rsa"}},
        {"/home/ann", {"/srv/home/ann", "/srv/ann home"}},
        {"/home/bob/.netrc", {"/srv/home/bob/.netrc"}},
        // Reached through the second mount, the first is its alias.
        {"/srv/home/bob/.netrc", {"/home/bob/.netrc"}},
        {"/etc/shadow", {"/var/lib/box/etc/shadow"}},
        // The root file system's own files outside the bound folder, and another file
        // system that is mounted once, have no alias.
        {"/usr/bin/env", {}},
        {"/tmp/x", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MountAliases::in(kTable, {QString::fromUtf8(c.path)}), c.aliases) << c.path;
}

TEST(MountAliasesTest, PathsGivenTogetherAreNotEachOthersAliasesTwice)
{
    const QStringList both = {QStringLiteral("/home/bob/.netrc"), QStringLiteral("/srv/home/bob/.netrc")};
    EXPECT_TRUE(MountAliases::in(kTable, both).isEmpty());
    EXPECT_TRUE(MountAliases::in("garbage\n\n1 2\n", both).isEmpty());
}
