// The media library as the program loads it on first use: the library built beside
// `duzive`, loaded into this program, which is linked the way `duzive` is.
#include "services/dictation/SpeechAudioModule.h"
#include "services/foundation/ProgramModule.h"
#include "views/common/MediaViewsModule.h"
#include "views/media/VideoPlayerPanel.h"
#include "views/workbench/PdfViewerPanel.h"

#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

TEST(MediaModule, TheBuiltLibraryLoadsWithEverySeam)
{
    ProgramModule module(QStringLiteral(DUZIVE_MEDIA_MODULE));
    // The entry comes back untyped and is cast to the function type declared in the shared header;
    // it must be checked for null before it is called.
    const auto audio = reinterpret_cast<SpeechAudioModuleEntry>(module.entryFromFile(kSpeechAudioModuleEntry));
    ASSERT_NE(audio, nullptr) << module.error().toStdString();
    // Checked with ASSERT before another field is read, because a table laid out for a different
    // version would not match this program's struct.
    ASSERT_EQ(audio()->version, SpeechAudioModuleInterface::kVersion);
    EXPECT_NE(audio()->makeMicrophone, nullptr);

    const auto views = reinterpret_cast<MediaViewsModuleEntry>(module.entryFromFile(kMediaViewsModuleEntry));
    ASSERT_NE(views, nullptr) << module.error().toStdString();
    ASSERT_EQ(views()->version, MediaViewsInterface::kVersion);
    // The library's views are made and work inside this program.
    std::unique_ptr<VideoPlayerPanel> player(views()->makeVideoPlayer(nullptr));
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->playButton(), nullptr);
    EXPECT_FALSE(player->isPlaying());
    // With a null parent the unique_ptr is the only owner. Both views are declared after `module`,
    // so they are destroyed before it.
    std::unique_ptr<PdfViewerPanel> pdf(views()->makePdfViewer(QUrl::fromLocalFile(QStringLiteral("/nonexistent.pdf")), nullptr));
    ASSERT_NE(pdf, nullptr);
    // A file that does not exist still yields a viewer, one with no pages, instead of a null
    // pointer.
    EXPECT_EQ(pdf->pageCount(), 0);
    EXPECT_TRUE(pdf->showsContinuousColumnFittedToWidth());
    EXPECT_TRUE(module.error().isEmpty());
}

// Covers two failures: a library path that does not exist, and a library that is there but lacks
// the requested entry. Both return null, and the error names the path.
TEST(MediaModule, ALibraryThatCannotBeLoadedSaysWhy)
{
    ProgramModule module(QStringLiteral("/nonexistent/duzive-media.so"));
    EXPECT_EQ(module.entryFromFile(kMediaViewsModuleEntry), nullptr);
    EXPECT_TRUE(module.error().contains(QStringLiteral("/nonexistent/duzive-media.so"))) << module.error().toStdString();

    ProgramModule built(QStringLiteral(DUZIVE_MEDIA_MODULE));
    EXPECT_EQ(built.entryFromFile("no_such_entry"), nullptr);
    EXPECT_EQ(built.error(), QStringLiteral(DUZIVE_MEDIA_MODULE) + QStringLiteral(" has no entry point no_such_entry"));
}
