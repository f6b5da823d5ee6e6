/*
 * Checks where generated media is stored and which server addresses and voice are used, first with
 * the defaults and then with stored settings. An empty output folder falls back to the default,
 * whereas an empty server address is kept.
 */
#include "services/media/MediaConfig.h"

#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "support/InstalledStudioFixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using MediaConfigTest = InstalledStudioFixture;

TEST_F(MediaConfigTest, OutputFolderFollowsTheInstallUnlessSet)
{
    EXPECT_EQ(MediaConfig::outputDir(), data + "/media");
    EXPECT_FALSE(QFileInfo::exists(data + "/media/Normal"));
    // Asking for the folder creates it: the check above finds it missing, and the one below finds
    // it there.
    EXPECT_EQ(MediaConfig::normalDir(), data + "/media/Normal");
    EXPECT_TRUE(QFileInfo(data + "/media/Normal").isDir());
    EXPECT_EQ(MediaConfig::adultDir(), data + "/media/Adult");
    EXPECT_TRUE(QFileInfo(data + "/media/Adult").isDir());

    MediaConfig::outputDirSetting.set(testHome.path("Pictures/made"));
    EXPECT_EQ(MediaConfig::normalDir(), testHome.path("Pictures/made/Normal"));
    // An empty folder setting would put files into whatever the current folder is.
    MediaConfig::outputDirSetting.set(QString());
    EXPECT_EQ(MediaConfig::outputDir(), data + "/media");
}

TEST_F(MediaConfigTest, ServerAddressesAreUsedAsStoredEvenWhenEmpty)
{
    // The default addresses are built from this host plus a fixed port per service.
    AIClient::EndpointSettings::lanHost.set("127.0.0.9");
    EXPECT_EQ(MediaConfig::sdWebUIURL(), "http://127.0.0.9:7860");
    EXPECT_EQ(MediaConfig::comfyUIURL(), "http://127.0.0.9:8188");
    EXPECT_EQ(MediaConfig::elevenLabsVoiceId(), "45p21Ojl7AiiUv2gmOBU");

    MediaConfig::sdWebUIURLSetting.set(QString());
    MediaConfig::comfyUIURLSetting.set("http://127.0.0.1:9000/");
    MediaConfig::elevenLabsVoiceIdSetting.set("voice-7");
    // Stays empty rather than returning to the default address.
    EXPECT_EQ(MediaConfig::sdWebUIURL(), "");
    // The trailing slash is kept, so code that appends a path has to deal with it.
    EXPECT_EQ(MediaConfig::comfyUIURL(), "http://127.0.0.1:9000/");
    EXPECT_EQ(MediaConfig::elevenLabsVoiceId(), "voice-7");
}

} // namespace
