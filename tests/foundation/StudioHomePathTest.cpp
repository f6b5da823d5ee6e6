#include "foundation/DuziveInstallLayoutFixture.h"

#include "services/foundation/StudioHomePath.h"

using namespace StudioHomePath;

class StudioHomePathTest : public DuziveInstallLayoutFixture {};

TEST_F(StudioHomePathTest, JoinDropsTildeAndLeadingSeparators)
{
    for (const char* form : {"~/Documents", "/Documents", "//Documents", "Documents"})
        EXPECT_EQ(join(form), inHome("Documents")) << form;
}

TEST_F(StudioHomePathTest, UnderHomeIsCaseSensitiveAndNeedsSeparator)
{
    EXPECT_TRUE(isUnderHome(inHome("Desktop"), "Desktop"));
    EXPECT_TRUE(isUnderHome("~/Desktop/file.txt", "Desktop"));
    EXPECT_FALSE(isUnderHome(inHome("DesktopOld/x"), "Desktop"));
    EXPECT_FALSE(isUnderHome("~/desktop/file.txt", "Desktop"));
    EXPECT_FALSE(isUnderHome("", "Desktop"));
}

TEST_F(StudioHomePathTest, PersonalFolders)
{
    const struct {
        QString path;
        bool personal;
    } cases[] = {
        {"~/desktop/file.txt", true},
        {"~/Downloads", true},
        {inHome("Desktop"), true},
        {inHome("Documents"), true},
        {"/media/usb/Backup/Documents/report.txt", true},
        {"/srv/x/downloads/", true},
        {inHome("DUZIVE/Projects"), false},
        {inHome("Documentation/x"), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looksLikePersonalFolderPath(c.path), c.personal) << c.path.toStdString();
}
