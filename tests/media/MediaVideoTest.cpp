/*
 * Checks how a clip is made: still frames are rendered by the fake SD server, listed in a text
 * file and joined by the real ffmpeg, which runs behind a recording wrapper. The tests read three
 * records of one run: the requests at the server, the arguments the wrapper logged, and the files
 * left in the output folder. Frame folders vanish after a good encode and stay after a failed one,
 * so breaking the encoder is also the way to look inside them.
 */
#include "services/media/MediaGenerator.h"

#include "MediaServers.h"
#include "RecordingFfmpeg.h"
#include "platform/ProcessRunner.h"
#include "services/media/MediaConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <atomic>
#include <gtest/gtest.h>

namespace {

class MediaVideoTest : public MediaServersFixture {
protected:
    // The wrapper is built after the base fixture because its folder lies inside the test home.
    void SetUp() override
    {
        MediaServersFixture::SetUp();
        ffmpeg = std::make_unique<RecordingFfmpeg>(testHome.path("tools"));
    }
    // The wrapper goes first: its destructor puts PATH back while the rest of the fixture is still
    // standing.
    void TearDown() override
    {
        ffmpeg.reset();
        MediaServersFixture::TearDown();
    }

    static MediaGenerator::MediaOutcome video(const QString& prompt, std::optional<QString> savePath, int seconds)
    {
        return offMainThread([=] {
                   return MediaGenerator::generateVideo(prompt, "photorealistic", savePath, seconds);
               })
            .get();
    }

    // What ffprobe reads of the first video stream: "codec,width,height".
    static QString probe(const QString& path)
    {
        ProcessRunner::Options options;
        options.executable = "ffprobe";
        // With csv=p=0 ffprobe leaves out the section name, so the output is bare values that can
        // be compared as one string.
        options.arguments = {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name,width,height",
                             "-of", "csv=p=0", path};
        return ProcessRunner::run(options).output.trimmed();
    }

    QString outputDir() const { return data + "/media"; }
    QStringList frameFolders() const { return QDir(outputDir()).entryList({"frames_*"}, QDir::Dirs); }

    // Held by pointer so that SetUp and TearDown decide its lifetime; as a plain member it would
    // outlive TearDown.
    std::unique_ptr<RecordingFfmpeg> ffmpeg;
};

// Two frames a second, 4 to 16, and the encoder cut at the seconds asked for.
TEST_F(MediaVideoTest, FramesAndDurationFollowTheSeconds)
{
    scriptSD(noisyPng(512, 512));
    const struct {
        int seconds;
        // The count is twice the seconds, held between 4 and 16: 1 second gives 2 and is raised to
        // 4, 3 seconds give 6, and 30 seconds give 60 and are cut to 16.
        int frames;
    } cases[] = {{0, 4}, {1, 4}, {3, 6}, {8, 16}, {30, 16}};
    for (const auto& c : cases) {
        sd.clearRequests();
        // The wrapper's log keeps growing through the loop, unlike the server's, which is cleared
        // for each case. The earlier count is what shows that a case adds exactly one run.
        const int runsBefore = int(ffmpeg->runs().size());
        const MediaGenerator::MediaOutcome outcome = video("a harbour at night", std::nullopt, c.seconds);
        ASSERT_TRUE(outcome.file) << c.seconds << ": " << outcome.text.toStdString();
        const auto renders = sd.requests("POST", "/sdapi/v1/txt2img");
        EXPECT_EQ(renders.size(), c.frames) << c.seconds;
        // Variations are numbered from 0, so the last of 16 frames asks for variation 15.
        EXPECT_TRUE(QJsonDocument::fromJson(renders.last().body)
                        .object()
                        .value("prompt")
                        .toString()
                        .contains("a harbour at night, camera angle variation " + QString::number(c.frames - 1)
                                  + ", cinematic"));
        const QList<QStringList> runs = ffmpeg->runs();
        ASSERT_EQ(runs.size(), runsBefore + 1);
        const QStringList args = runs.last();
        // The encoder gets the seconds as asked, not as held to the frame limits: 30 stays 30
        // although only 16 frames exist.
        EXPECT_EQ(args.at(args.indexOf("-t") + 1), QString::number(c.seconds)) << c.seconds;
        EXPECT_EQ(args.last(), *outcome.file);
    }
}

TEST_F(MediaVideoTest, AClipIs1280x720H264AndLeavesNoFrames)
{
    scriptSD(noisyPng(512, 512));
    const MediaGenerator::MediaOutcome outcome = video("a harbour at night", std::nullopt, 4);
    ASSERT_TRUE(outcome.file) << outcome.text.toStdString();
    const QString path = *outcome.file;
    EXPECT_EQ(QFileInfo(path).path(), outputDir());
    // The name is built from the fixture's clock in whole seconds, which makes it predictable
    // here.
    EXPECT_EQ(QFileInfo(path).fileName(), "vid_" + QString::number(time.clock().now().toSecsSinceEpoch()) + ".mp4");
    EXPECT_TRUE(outcome.text.startsWith("✅ Video saved → " + path + "\n")) << outcome.text.toStdString();
    EXPECT_EQ(probe(path), "h264,1280,720");
    EXPECT_TRUE(frameFolders().isEmpty());
}

// Frames 3 and 5 fail: the clip is made of the other six; the first failing ends it all.
TEST_F(MediaVideoTest, OnlyTheFirstFrameDecides)
{
    scriptSD({});
    // Atomic because the handler is called by the server and not by the test's own code.
    std::atomic<int> render{0};
    const QByteArray image = txt2imgAnswer(noisyPng(512, 512));
    sd.setHandler([&](const FakeHttpServer::RecordedRequest&) {
        // The index starts at 0, so it matches the number in the frame's file name: a failure at
        // index 3 leaves out frame_003.png.
        const int index = render++;
        return index == 3 || index == 5 ? FakeHttpServer::json("IndexError") : FakeHttpServer::json(image);
    });
    // The broken encoder leaves the frames and their list to look at.
    ffmpeg->breakEncoder();
    EXPECT_FALSE(video("a harbour", std::nullopt, 4).file);
    ASSERT_EQ(frameFolders().size(), 1);
    const QString frames = outputDir() + "/" + frameFolders().first();
    QFile list(frames + "/list.txt");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QString expected;
    // The names keep their gaps, as the surviving frames are not renumbered. The order of this
    // list is the order of the clip.
    for (const char* name : {"000", "001", "002", "004", "006", "007"})
        expected += "file '" + frames + "/frame_" + name + ".png'\n";
    EXPECT_EQ(QString::fromUtf8(list.readAll()), expected);

    const int runsBefore = int(ffmpeg->runs().size());
    sd.setHandler([](const FakeHttpServer::RecordedRequest&) { return FakeHttpServer::json("IndexError"); });
    const MediaGenerator::MediaOutcome failed = video("a harbour", std::nullopt, 4);
    EXPECT_FALSE(failed.file);
    EXPECT_TRUE(failed.text.startsWith("❌ SD API error on " + sd.baseUrl())) << failed.text.toStdString();
    EXPECT_EQ(ffmpeg->runs().size(), runsBefore) << "no video is attempted";
    // The log was not cleared between the two clips: eight renders belong to the first and a
    // single one to the second, which gave up at once.
    EXPECT_EQ(sd.requests("POST", "/sdapi/v1/txt2img").size(), 8 + 1);
}

TEST_F(MediaVideoTest, AFailedEncodeIsNeverReportedAsSaved)
{
    scriptSD(noisyPng(512, 512));
    // An earlier clip at the target must not pass for this one.
    const QString target = data + "/media/clips/old.mp4";
    ASSERT_TRUE(writeTestFile(target, "an earlier clip"));
    ffmpeg->breakEncoder();
    const MediaGenerator::MediaOutcome broken = video("a harbour", target, 2);
    EXPECT_FALSE(broken.file);
    EXPECT_TRUE(broken.text.startsWith("Video assembly failed:\nencoder broke")) << broken.text.toStdString();
    // The old file has to be gone even though the broken encoder wrote nothing, otherwise its
    // presence could be taken for success.
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_EQ(frameFolders().size(), 1);
    // Two seconds give four frames, and they stay on disk after the failed encode.
    EXPECT_EQ(QDir(outputDir() + "/" + frameFolders().first()).entryList({"frame_*.png"}).size(), 4);

    ffmpeg->hideFfmpeg();
    const MediaGenerator::MediaOutcome missing = video("a harbour", std::nullopt, 2);
    EXPECT_EQ(missing.text, "Video assembly failed:\nInstall ffmpeg: sudo apt install ffmpeg");
    EXPECT_FALSE(missing.file);
}

// A frame path with a quote in it reads back whole from the concat list.
TEST_F(MediaVideoTest, ASavePathIsNormalisedAndAQuotedFolderWorks)
{
    scriptSD(noisyPng(512, 512));
    // The frames are written below this folder, so the quote ends up in each path of the concat
    // list.
    MediaConfig::outputDirSetting.set(data + "/it's media");
    ASSERT_TRUE(QDir().mkpath(testHome.home() + "/clips"));
    // The "~" has to become the test home, and the outcome must report the expanded path.
    const MediaGenerator::MediaOutcome outcome = video("a harbour", "~/clips/harbour.mp4", 1);
    ASSERT_TRUE(outcome.file) << outcome.text.toStdString();
    EXPECT_EQ(*outcome.file, testHome.home() + "/clips/harbour.mp4");
    EXPECT_EQ(probe(*outcome.file), "h264,1280,720");
}

} // namespace
