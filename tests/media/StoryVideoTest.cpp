/*
 * Follows a topic on its way to a narrated video: the script builder cuts it into scenes, and each
 * scene gets a picture, a voice and a clip before the clips are joined and copied to other
 * formats. The plain tests at the top pin down the text rules; those on the fixture run real
 * ffmpeg behind the recording wrapper, with fake servers for pictures and for ElevenLabs. A run
 * stops at its first failure, so the message tells how far it came. The last test covers
 * publishing, which uploads nothing and opens the folder of the file.
 */
#include "services/media/StoryVideoGenerator.h"

#include "MediaServers.h"
#include "RecordingFfmpeg.h"
#include "platform/ProcessRunner.h"
#include "services/foundation/PlatformWords.h"
#include "services/media/MediaApiKeys.h"
#include "services/media/MediaConfig.h"
#include "services/media/SocialPublisher.h"
#include "services/media/StoryScriptBuilder.h"
#include "services/media/TTSService.h"
#include "support/EventLoopWait.h"
#include "support/FakeOpeners.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// without a separate check.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Gives nullopt when ffprobe prints no number, as for a file that is missing or not media. That
// makes it a test for real audio as well as a measure of length.
std::optional<double> probeDuration(const QString& path)
{
    ProcessRunner::Options options;
    options.executable = "ffprobe";
    options.arguments = {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path};
    bool ok = false;
    const double seconds = ProcessRunner::run(options).output.trimmed().toDouble(&ok);
    return ok ? std::optional(seconds) : std::nullopt;
}

QString probeVideo(const QString& path)
{
    ProcessRunner::Options options;
    options.executable = "ffprobe";
    options.arguments = {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name,width,height",
                         "-of", "csv=p=0", path};
    return ProcessRunner::run(options).output.trimmed();
}

TEST(StoryScriptBuilder, ScenesAreCutAtFullStopsOnly)
{
    struct Case {
        QString topic;
        QStringList narrations; // empty: the eight chapters of the whole topic
    };
    // It takes at least four sentences to use the topic's own words: three fall back to the eight
    // chapters. "!" and "?" do not cut, so "Wait! Go? Run." stays one scene. Empty pieces vanish,
    // and tabs and no-break spaces are trimmed, but a line break is not: the "\n" after "Four."
    // becomes a scene of its own, "\n.".
    const Case cases[] = {
        {"A knight's quest", {}},
        {"Dawn. Dusk. Night.", {}},
        {"Dawn. Dusk. Night. Day.", {"Dawn.", "Dusk.", "Night.", "Day."}},
        {"One. Two. Three. Four.\n", {"One.", "Two.", "Three.", "Four.", "\n."}},
        {"Wait! Go? Run. Hide. Jump. Fly.", {"Wait! Go? Run.", "Hide.", "Jump.", "Fly."}},
        {"..A.\u00a0\tB . C..D.", {"A.", "B.", "C.", "D."}},
    };
    for (const Case& c : cases) {
        const QList<StoryScene> scenes = StoryScriptBuilder::scenes(c.topic);
        if (c.narrations.isEmpty()) {
            ASSERT_EQ(scenes.size(), 8) << c.topic.toStdString();
            // Chapters are counted from 1, so index 2 holds chapter 3.
            EXPECT_EQ(scenes.at(2).narration,
                      "Chapter 3 of " + c.topic + ". This is part 3 of an epic visual story brought to life with AI.");
            EXPECT_EQ(scenes.at(2).imagePrompt,
                      "photorealistic cinematic scene " + c.topic + " part 3, dramatic lighting, detailed, 8k");
            continue;
        }
        QStringList narrations;
        for (const StoryScene& scene : scenes)
            narrations.append(scene.narration);
        EXPECT_EQ(narrations, c.narrations) << c.topic.toStdString();
        // The narration keeps its full stop and the image prompt drops it: "Dawn." is spoken and
        // "Dawn" is drawn.
        EXPECT_EQ(scenes.first().imagePrompt, "photorealistic cinematic scene: " + c.narrations.first().chopped(1)
                                                  + ", dramatic lighting, 8k");
    }
}

TEST(StoryScriptBuilder, TheBuiltInStoryFollowsItsForm)
{
    // Either name selects the built-in story, whatever its case. The second topic has four
    // sentences and would otherwise make four scenes, so ten show that the name is looked at
    // first.
    for (const QString& topic : {QString("the life of SIDDHARTHA, documentary"), QString("Buddha. One. Two. Three.")}) {
        const QList<StoryScene> scenes = StoryScriptBuilder::scenes(topic);
        ASSERT_EQ(scenes.size(), 10) << topic.toStdString();
        for (const StoryScene& scene : scenes) {
            EXPECT_GE(scene.narration.size(), 81) << scene.narration.toStdString();
            EXPECT_LE(scene.narration.size(), 96) << scene.narration.toStdString();
            EXPECT_TRUE(scene.imagePrompt.startsWith("photorealistic ")) << scene.imagePrompt.toStdString();
        }
    }
}

TEST(StoryVideoGenerator, SubtitleTimesAndFileTitles)
{
    const struct {
        double seconds;
        // Milliseconds are cut, not rounded: 0.9999 stays at 999 instead of reaching the next
        // second. 3725.4567 is 3600 + 120 + 5.4567, which gives 01:02:05,456.
        const char* text;
    } times[] = {{0, "00:00:00,000"}, {5.5, "00:00:05,500"}, {0.9999, "00:00:00,999"}, {3725.4567, "01:02:05,456"}};
    for (const auto& t : times)
        EXPECT_EQ(StoryVideoGenerator::formatSRT(t.seconds), t.text) << t.seconds;

    // Each character that is not kept becomes one underscore and runs are not merged, so ": "
    // gives two.
    EXPECT_EQ(StoryVideoGenerator::safeTitle("My Story: Part 1/2!"), "My_Story__Part_1_2_");
    // The é, two spaces and the emoji make four underscores: the emoji counts once although it
    // takes two UTF-16 units.
    EXPECT_EQ(StoryVideoGenerator::safeTitle("Caf\u00e9 \U0001F600 ok-_"), "Caf____ok-_");
    EXPECT_EQ(StoryVideoGenerator::safeTitle(QString(70, 'x')), QString(60, 'x'));
}

class StoryVideoTest : public MediaServersFixture {
protected:
    // The voice URL points at the local fake for each test here, so a test that sets a key still
    // talks to that server.
    void SetUp() override
    {
        MediaServersFixture::SetUp();
        ffmpeg = std::make_unique<RecordingFfmpeg>(testHome.path("tools"));
        MediaConfig::elevenLabsURLSetting.set(voice.baseUrl());
    }
    // PATH is restored before the base fixture is torn down.
    void TearDown() override
    {
        ffmpeg.reset();
        MediaServersFixture::TearDown();
    }

    // The arguments are copied into the task, and the call returns when the whole story is done or
    // has failed.
    static MediaGenerator::MediaOutcome story(const QString& topic, std::optional<QString> title,
                                              std::optional<QString> saveDir = std::nullopt)
    {
        return offMainThread([=] { return StoryVideoGenerator::createStoryVideo(topic, title, saveDir); }).get();
    }

    std::unique_ptr<RecordingFfmpeg> ffmpeg;
    FakeHttpServer voice;
};

// The whole road with real tools: pictures, the system voice, subtitled clips, the join,
// the subtitles of the whole video and the copies. The narration's shell syntax is
// spoken, never run.
TEST_F(StoryVideoTest, AStoryBecomesOneSubtitledVideoWithCopies)
{
    scriptSD(noisyPng(512, 512));
    // A relative "touch RAN" would write into the current folder, so this is set to a place where
    // the test can look for it.
    QDir::setCurrent(testHome.root());
    // Short narrations keep the encodes quick.
    const QString topic = "Bell $(touch RAN). Gull `touch RAN2`. Night. Dawn";
    // Quotes, a colon and a comma in the folder reach neither the subtitle filter nor the
    // concat list unescaped.
    const QString work = data + "/media/it's: a, story";
    ASSERT_TRUE(QDir().mkpath(work));
    const MediaGenerator::MediaOutcome outcome = story(topic, "Bells: 1/2", work);
    ASSERT_TRUE(outcome.file) << outcome.text.toStdString();

    // The title is cleaned for file names only: "Bells: 1/2" becomes "Bells__1_2" on disk and
    // stays as typed in the report and the metadata.
    const QString video = work + "/Bells__1_2.mp4";
    EXPECT_EQ(*outcome.file, video);
    EXPECT_EQ(outcome.text, "✅ STORY VIDEO COMPLETE (saved locally " + PlatformWords::onThisMachine()
                                + ")\nTitle: Bells: 1/2\nMain video → " + video + "\nSubtitles → " + work
                                + "/Bells__1_2.srt\nScenes: 4 with AI voice narration + images\nLocal exports:\n  • MOV → "
                                + work + "/Bells__1_2.mov\n  • WEBM → " + work + "/Bells__1_2.webm");
    EXPECT_EQ(probeVideo(video), "h264,1920,1080");
    // Both the current folder and the story's folder are searched, since a shell could have been
    // started in either.
    for (const QString name : {"RAN", "RAN2"}) {
        EXPECT_FALSE(QFileInfo::exists(testHome.root() + "/" + name)) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(work + "/" + name)) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(work + "/scene_01.wav")) << "the recording goes once it is an MP3";

    // Cues follow the narrations' lengths with half a second between scenes.
    const std::optional<double> first = probeDuration(work + "/scene_01.mp3");
    // The later times are computed from this measured length, because the system voice does not
    // promise a fixed one.
    ASSERT_TRUE(first && *first > 0.2);
    using StoryVideoGenerator::formatSRT;
    EXPECT_EQ(readText(work + "/scene_01.srt"),
              "1\n00:00:00,000 --> " + formatSRT(*first) + "\nBell $(touch RAN).\n");
    const QString whole = readText(work + "/Bells__1_2.srt");
    // The second cue starts half a second after the first one ends, so a narration of 2 seconds
    // would put it at 00:00:02,500.
    EXPECT_TRUE(whole.startsWith("1\n00:00:00,000 --> " + formatSRT(*first) + "\nBell $(touch RAN).\n\n2\n"
                                 + formatSRT(*first + 0.5) + " --> "))
        << whole.toStdString();
    EXPECT_TRUE(whole.contains("\n\n4\n")) << whole.toStdString();

    // The first clip is cut 0.3 s after its narration.
    const QList<QStringList> runs = ffmpeg->runs();
    // A run with "-loop" turns a still picture into a clip, and the first such run belongs to
    // scene 1.
    const auto clip = std::find_if(runs.begin(), runs.end(), [](const QStringList& a) { return a.contains("-loop"); });
    ASSERT_NE(clip, runs.end());
    // The shortest exact notation is used on both sides, so the argument can be compared as text
    // without a tolerance.
    EXPECT_EQ(clip->at(clip->indexOf("-t") + 1), QString::number(*first + 0.3, 'g', QLocale::FloatingPointShortest));
    // A quote cannot stand inside a quoted part of the concat list, so it is closed, an escaped
    // quote is added and it is opened again: it's becomes it'\''s.
    const QString quoted = QString(work).replace("'", "'\\''");
    EXPECT_EQ(readText(work + "/concat.txt"), "file '" + quoted + "/scene_01.mp4'\nfile '" + quoted
                                                  + "/scene_02.mp4'\nfile '" + quoted + "/scene_03.mp4'\nfile '"
                                                  + quoted + "/scene_04.mp4'\n");
    EXPECT_EQ(readText(work + "/video_metadata.txt"),
              "Title: Bells: 1/2\nDescription: AI-generated story video — " + topic
                  + "\nTags: AI, story, " + topic.left(40) + "\nFiles: " + video);
}

TEST_F(StoryVideoTest, ARunStopsAtTheFirstSceneThatFails)
{
    scriptSD(noisyPng(512, 512));
    const QString work = testHome.path("story");
    ASSERT_TRUE(QDir().mkpath(work));
    ffmpeg->breakEncoder();
    // With ffmpeg broken the voice is the first step to fail, since the recording has to be turned
    // into an MP3. The picture checked below was made before that.
    EXPECT_EQ(story("Dawn. Dusk.", std::nullopt, work).text, "Scene 1 voice failed — install ffmpeg: sudo apt install ffmpeg");
    EXPECT_TRUE(QFileInfo(work + "/scene_01.png").isFile()) << "what was made stays";

    // The encoder is still broken, yet now the image is blamed: it comes before the voice in a
    // scene.
    MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1");
    const MediaGenerator::MediaOutcome image = story("Dawn. Dusk.", std::nullopt, work);
    EXPECT_TRUE(image.text.startsWith("Scene 1 image failed:\n❌ SD API at http://127.0.0.1:1 is not responding."))
        << image.text.toStdString();
    EXPECT_FALSE(image.file);
}

TEST_F(StoryVideoTest, AFailedEncodeInAReusedFolderIsNotPassedOverByAnOldClip)
{
    scriptSD(noisyPng(512, 512));
    const QString work = testHome.path("story");
    ASSERT_TRUE(QDir().mkpath(work));
    // What an earlier story left in the folder.
    for (const char* old : {"/scene_01.mp4", "/Dawn.mp4"}) {
        QFile stale(work + old);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an earlier story");
    }
    // Only the runs that make clips fail. The voice still gets its MP3, so the story reaches the
    // assembly of the first scene.
    ffmpeg->breakRunsWith("-loop");
    const MediaGenerator::MediaOutcome outcome = story("Dawn.", "Dawn", work);
    EXPECT_EQ(outcome.text, "Scene 1 video assembly failed — need ffmpeg");
    EXPECT_FALSE(outcome.file);
    // The stale clip must be gone although the failed run wrote nothing in its place.
    EXPECT_FALSE(QFileInfo::exists(work + "/scene_01.mp4"));
}

TEST_F(StoryVideoTest, ElevenLabsSpeaksOnlyWithAudio)
{
    // The path has no extension; synthesize() adds ".mp3" itself, whichever voice speaks.
    const QString base = testHome.path("voice/scene_01");
    ASSERT_TRUE(QDir().mkpath(testHome.path("voice")));
    auto speak = [base] { return offMainThread([base] { return TTSService::synthesize("Hello there.", base); }).get(); };

    // No key: the system voice, and no request.
    std::optional<QString> spoken = speak();
    EXPECT_EQ(spoken, base + ".mp3");
    EXPECT_TRUE(probeDuration(base + ".mp3").value_or(0) > 0.3);
    EXPECT_TRUE(voice.requests().isEmpty());

    MediaApiKeys::write(MediaApiKeys::kElevenLabsApiKey, "xi-secret");
    const QString path = "/v1/text-to-speech/" + MediaConfig::elevenLabsVoiceId();
    voice.setReply("POST", path, FakeHttpServer::Reply{200, {}, "ID3-audio-bytes", "audio/mpeg"});
    spoken = speak();
    EXPECT_EQ(spoken, base + ".mp3");
    // The server's bytes are stored as they came. They are no real audio, which the last check of
    // this test makes use of.
    EXPECT_EQ(readText(base + ".mp3"), "ID3-audio-bytes");
    // The first, keyless call sent nothing, so this is the only request so far.
    ASSERT_EQ(voice.requests().size(), 1);
    const FakeHttpServer::RecordedRequest request = voice.requests().first();
    EXPECT_EQ(request.header("xi-api-key"), "xi-secret");
    EXPECT_EQ(request.header("Accept"), "audio/mpeg");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value("text").toString(), "Hello there.");
    EXPECT_EQ(body.value("model_id").toString(), "eleven_multilingual_v2");
    EXPECT_EQ(body.value("voice_settings").toObject().value("similarity_boost").toDouble(), 0.75);

    // An error answer is no speech: the system voice speaks instead.
    voice.setReply("POST", path, FakeHttpServer::json(R"({"detail":"quota exceeded"})", 401));
    spoken = speak();
    EXPECT_EQ(spoken, base + ".mp3");
    // A measurable length shows that the system voice has replaced the earlier fake bytes at the
    // same path.
    EXPECT_TRUE(probeDuration(base + ".mp3").value_or(0) > 0.3);
}

TEST_F(StoryVideoTest, PublishingOnlyRevealsTheFile)
{
    FakeOpeners openers(testHome.path("openers"));
    // Without a session bus the folder is opened instead of asking a file manager.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The guard runs on each way out of the test, a failed assertion included, so later tests find
    // the variable as it was.
    const auto restoreBus = qScopeGuard([bus] {
        if (!bus.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    });
    const QString shortText = "❌ Social upload disabled — DUZIVE saves photos and videos locally "
        + PlatformWords::onThisMachine() + " only.";
    // A blank path and a path to a missing file get the same short answer, which names no file.
    EXPECT_EQ(SocialPublisher::blockedLocalOnlyMessage("  \n"), shortText);
    EXPECT_EQ(SocialPublisher::blockedLocalOnlyMessage(data + "/none.mp4"), shortText);

    const QString clip = data + "/media/clip.mp4";
    ASSERT_TRUE(writeTestFile(clip, "clip"));
    // The path is trimmed before use: the space and the line break around it do not appear in the
    // message.
    EXPECT_EQ(offMainThread([clip] { return SocialPublisher::blockedLocalOnlyMessage(" " + clip + "\n"); }).get(),
              "❌ Social upload disabled — DUZIVE saves media locally only (no YouTube, Facebook, or X).\nYour file "
              "stays "
                  + PlatformWords::onThisMachine() + " → " + clip);
    // The opener is started apart from the answer, so events have to be processed until its call
    // is recorded.
    EXPECT_TRUE(processEventsUntil([&] { return !openers.calls().isEmpty(); }));
    // The folder is opened, not the clip, and it is opened once.
    EXPECT_EQ(openers.calls(), QStringList{"xdg-open: " + data + "/media|"});
}

} // namespace
