/*
 * Runs MediaStore on real files in a test home, with image generation answered by a fake SD
 * server. The tests write files of chosen ages, let the store scan, select, generate, rename,
 * duplicate or delete, and then compare its list, selection, section and status text with the
 * disk. The store's work is made of coroutines, so each is waited for before its results are read.
 * Entries are often copied out of the list first, because later operations replace or move them.
 */
#include "services/media/MediaStore.h"

#include "MediaServers.h"
#include "services/media/MediaConfig.h"
#include "services/media/MediaFileActions.h"
#include "support/ScopedService.h"
#include "views/workspace/DuziveContextActions.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Adds a store and the real file actions to the fake servers. The files a test writes lie under
// the folder the store scans, so a refresh finds them.
class MediaStoreTest : public MediaServersFixture {
protected:
    QString media() const { return data + "/media"; }

    // A file whose modification time is `minutesAgo` before now.
    QString file(const QString& relative, int minutesAgo = 0)
    {
        const QString path = media() + "/" + relative;
        EXPECT_TRUE(writeTestFile(path, "media bytes"));
        QFile f(path);
        // A file time can be set only on an open file, and ReadWrite leaves the bytes in place.
        // The age decides the place in the list, which runs newest first: 5 minutes means 300 s
        // before now.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
        return path;
    }

    QStringList listed() const
    {
        QStringList paths;
        // Cuts the media folder and its slash, so "<media>/Normal/a.png" becomes "Normal/a.png".
        // This suits only entries that lie under media().
        for (const MediaAsset& asset : store.assets())
            paths.append(asset.path.mid(media().size() + 1));
        return paths;
    }

    void refresh() { QCoro::waitFor(store.refresh()); }

    MediaStore store;
    ScopedService<MediaFileActions> fileActions{std::make_shared<MediaFileActions>(MediaFileActions{
        &DuziveContextActions::renameItem, &DuziveContextActions::duplicateItem, &DuziveContextActions::deleteItem})};
};

TEST_F(MediaStoreTest, ARefreshListsTheFoldersByTheirRules)
{
    refresh();
    EXPECT_TRUE(QFileInfo(media() + "/Normal").isDir());
    EXPECT_TRUE(QFileInfo(media() + "/Adult").isDir());
    EXPECT_TRUE(store.assets().isEmpty());
    EXPECT_FALSE(store.selected());

    // The ages of 1 to 5 minutes fix the expected order. The text file, the GIF and the files
    // named "hidden" are 1 minute old too, so one wrongly listed would turn up near the front.
    file("Normal/Sunset_over_sea.PNG", 1);
    file("Normal/notes.txt", 1);
    file("Normal/anim.gif", 1);
    file("Normal/Adult/hidden.png", 1);
    // A folder named Normal or Adult is skipped below either of the two, here three levels down.
    // Writing this file also creates Normal/deep, where the link is placed later.
    file("Normal/deep/er/Normal/hidden.mp4", 1);
    file("Adult/sub/clip.mp4", 3);
    file("Adult/Normal/hidden.webm", 1);
    file("vid_1.mp4", 2);
    file("frames_1/frame_000.png", 5);
    file("models/teapot.GLB", 4);
    // A link back into a folder being scanned ends there.
    ASSERT_TRUE(QFile::link(media() + "/Normal", media() + "/Normal/deep/loop"));
    refresh();

    EXPECT_EQ(listed(), QStringList({"Normal/Sunset_over_sea.PNG", "vid_1.mp4", "Adult/sub/clip.mp4",
                                     "models/teapot.GLB", "frames_1/frame_000.png"}));
    const MediaAsset& sunset = store.assets().first();
    // A scan lowers the extension for the kind, so ".PNG" gives "png". The prompt is the file name
    // without extension, its underscores turned into blanks.
    EXPECT_EQ(sunset.kind, "png");
    EXPECT_EQ(sunset.prompt, "Sunset over sea");
    EXPECT_FALSE(sunset.isAdult);
    EXPECT_TRUE(store.assets().at(2).isAdult);
    EXPECT_EQ(store.assets().at(3).kind, "glb");

    store.setSection(MediaLibrarySection::adult);
    // Adult/sub/clip.mp4 alone remains: subfolders of Adult count as adult, and Adult/Normal is
    // not scanned.
    ASSERT_EQ(store.filteredAssets().size(), 1);
    EXPECT_EQ(store.filteredAssets().first().kind, "mp4");

    // Equal dates keep the scan order: the Normal folder, then Adult, then the rest.
    file("b.png", 10);
    file("Adult/a.png", 10);
    // The files are written in the reverse of the expected order. Each age is counted from a fresh
    // current time, so even if the clock moves between two writes, newest first gives c, a, b as
    // well. At 10 minutes they follow the five older entries of the list, hence mid(5).
    file("Normal/c.png", 10);
    refresh();
    EXPECT_EQ(listed().mid(5), QStringList({"Normal/c.png", "Adult/a.png", "b.png"}));

    // Every entry is new after a refresh, so the selection names none of them.
    store.setSelectedID(store.assets().first().id);
    ASSERT_TRUE(store.selected());
    refresh();
    EXPECT_FALSE(store.selected());
}

TEST_F(MediaStoreTest, SelectingAPathFindsOrAddsItsFile)
{
    file("Adult/night.png");
    refresh();
    const int before = int(store.assets().size());

    store.selectAsset(media() + "/Adult/night.png");
    // Selecting an entry also switches the section to the one it belongs to, so that it is
    // visible.
    EXPECT_EQ(store.section(), MediaLibrarySection::adult);
    EXPECT_EQ(store.selected()->path, media() + "/Adult/night.png");

    // An unlisted file joins at the front with its extension as written.
    const QString clip = testHome.home() + "/Movies/Holiday.MOV";
    ASSERT_TRUE(writeTestFile(clip, "x"));
    store.selectAsset("~/Movies/Holiday.MOV");
    ASSERT_EQ(store.assets().size(), before + 1);
    const MediaAsset added = store.assets().first();
    EXPECT_EQ(added.path, clip);
    // Unlike a scan, adding a single path keeps the case of the extension and uses the whole file
    // name as prompt.
    EXPECT_EQ(added.kind, "MOV");
    EXPECT_EQ(added.prompt, "Holiday.MOV");
    EXPECT_EQ(store.selectedID(), added.id);
    EXPECT_EQ(store.section(), MediaLibrarySection::normal);

    // The "~" form finds the listed entry; a missing file changes nothing.
    store.selectAsset(media() + "/Adult/night.png");
    // The selection was moved to night.png just before, so getting the old id back shows that "~"
    // was expanded and matched with the stored full path. Had it not matched, a second entry would
    // have joined and the count below would be off.
    store.selectAsset("~/Movies/Holiday.MOV");
    EXPECT_EQ(store.selectedID(), added.id);
    store.selectAsset("~/Movies/gone.mp4");
    EXPECT_EQ(store.assets().size(), before + 1);
    EXPECT_EQ(store.selectedID(), added.id);
}

TEST_F(MediaStoreTest, AGeneratedImageJoinsTheFrontOfItsSection)
{
    scriptSD(noisyPng(512, 512));
    file("Normal/old.png", 5);
    refresh();
    EXPECT_EQ(store.status(), "Ready — images save locally (no social upload)");

    // A QCoro task starts running when it is called and comes back at its first suspension. The
    // busy state can therefore be checked here, before waitFor lets the work finish.
    QCoro::Task<void> normal = store.generateImage("a red fox", "photorealistic");
    EXPECT_TRUE(store.isGenerating());
    EXPECT_EQ(store.status(), "Generating image…");
    QCoro::waitFor(std::move(normal));
    // Notices from the worker still wait in the main loop; without this the last ones could be
    // missing below.
    notices.drain();
    EXPECT_FALSE(store.isGenerating());
    EXPECT_EQ(store.status(), "Image saved to Normal folder");
    ASSERT_EQ(store.assets().size(), 2);
    const MediaAsset fox = store.assets().first();
    // A generated entry has the kind "image" and the full prompt, whereas a scan would take both
    // from the file name.
    EXPECT_EQ(fox.kind, "image");
    EXPECT_EQ(fox.prompt, "a red fox");
    EXPECT_EQ(QFileInfo(fox.path).path(), media() + "/Normal");
    EXPECT_TRUE(QFileInfo(fox.path).isFile());
    EXPECT_EQ(store.selectedID(), fox.id);
    const QList<QVariantMap> progress = notices.progress();
    // Ticks may come between the two, so only the first and last notices are pinned.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.first(), (QVariantMap{{"fraction", 0.05}, {"phase", "Generating image"}, {"detail", "a red fox"},
                                             {"model", QString()}}));
    EXPECT_EQ(progress.last(), (QVariantMap{{"fraction", 1.0}, {"phase", "Complete"}, {"detail", "Image saved"},
                                            {"model", QString()}}));

    // An adult picture lies where its section and status put it.
    QCoro::waitFor(store.generateImage("a red fox at night", "photorealistic", true));
    EXPECT_EQ(store.status(), "Image saved to Adult folder");
    const MediaAsset night = store.assets().first();
    EXPECT_TRUE(night.isAdult);
    EXPECT_EQ(QFileInfo(night.path).path(), media() + "/Adult");
    EXPECT_TRUE(QFileInfo(night.path).isFile());
    EXPECT_EQ(store.section(), MediaLibrarySection::adult);
    // The rescan judges by folder alone, so finding the picture under Adult again shows that the
    // entry and the file on disk agree.
    refresh();
    store.setSection(MediaLibrarySection::adult);
    ASSERT_EQ(store.filteredAssets().size(), 1);
    EXPECT_EQ(store.filteredAssets().first().path, night.path);
}

TEST_F(MediaStoreTest, AFailedGenerationShowsItsTextCut)
{
    // Nothing listens on port 1, so both generators fail without an answer from a server.
    MediaConfig::sdWebUIURLSetting.set("http://127.0.0.1:1");
    file("Normal/old.png");
    refresh();
    const QList<MediaAsset> before = store.assets();
    store.setSelectedID(before.first().id);

    QCoro::waitFor(store.generate3D("a teapot"));
    EXPECT_FALSE(store.isGenerating());
    EXPECT_TRUE(store.status().startsWith("❌ SD API at http://127.0.0.1:1 is not responding."));
    // The 3D text is cut at exactly 300 characters, while an image failure may take at most 200
    // and can be shorter.
    EXPECT_EQ(store.status().size(), 300) << "the 3D text with its hint is longer";
    QCoro::waitFor(store.generateImage("a fox", "photorealistic"));
    EXPECT_LE(store.status().size(), 200);
    // The ids are part of what must stay the same: a failure neither adds an entry nor rescans,
    // since a refresh would give new ones.
    EXPECT_EQ(store.assets(), before);
    EXPECT_EQ(store.selectedID(), before.first().id);
}

// The entry is the file the generator says it made, not a path read back from its text:
// a folder with a blank in its name is kept whole.
TEST_F(MediaStoreTest, AGeneratedEntryIsTheFileTheGeneratorMade)
{
    scriptSD(noisyPng(512, 512));
    const QString spaced = data + "/my media";
    // Set after the fixture's own setup, so the store must follow the folder in force when it
    // generates.
    MediaConfig::outputDirSetting.set(spaced);
    QCoro::waitFor(store.generateImage("a red fox", "photorealistic"));
    EXPECT_EQ(store.status(), "Image saved to Normal folder");
    ASSERT_FALSE(store.assets().isEmpty());
    const MediaAsset fox = store.assets().first();
    EXPECT_EQ(QFileInfo(fox.path).path(), spaced + "/Normal");
    EXPECT_TRUE(QFileInfo(fox.path).isFile()) << fox.path.toStdString();
}

TEST_F(MediaStoreTest, RenameDuplicateAndDeleteKeepTheListInStep)
{
    file("Normal/cat.png", 1);
    file("Normal/dog.png", 2);
    file("Adult/owl.png", 3);
    refresh();
    // The newest file comes first, so this is cat.png.
    const MediaAsset cat = store.assets().at(0);

    QCoro::waitFor(store.duplicate(cat));
    EXPECT_EQ(store.status(), "Duplicated");
    EXPECT_EQ(store.assets().first().path, media() + "/Normal/cat copy.png");
    EXPECT_EQ(store.assets().first().prompt, "cat (copy)");
    QCoro::waitFor(store.duplicate(cat));
    // The first copy has taken "cat copy.png", so the next one gets a number, starting at 2. Three
    // files and two copies make five entries.
    EXPECT_EQ(store.assets().first().path, media() + "/Normal/cat copy 2.png");
    EXPECT_EQ(store.assets().size(), 5);

    // The name is used as given; a taken one fails; its own name is a rename all the same.
    QCoro::waitFor(store.rename(cat, "dog.png"));
    EXPECT_EQ(store.status(), "Rename failed");
    QCoro::waitFor(store.rename(cat, "cat.png"));
    EXPECT_EQ(store.status(), "Renamed");
    EXPECT_NE(store.assets().first().id, cat.id);
    // A rename replaces the entry by one with a new id at the front. The old `cat` no longer names
    // a listed entry, so the next rename needs this fresh one.
    const MediaAsset renamedAgain = store.assets().first();
    QCoro::waitFor(store.rename(renamedAgain, "kitten"));
    EXPECT_EQ(store.status(), "Renamed");
    const MediaAsset kitten = store.assets().first();
    EXPECT_EQ(kitten.path, media() + "/Normal/kitten");
    // The new name has no extension and none is added, so the kind is carried over from the old
    // entry.
    EXPECT_EQ(kitten.kind, "png");
    EXPECT_EQ(store.selectedID(), kitten.id);
    EXPECT_TRUE(QFileInfo(kitten.path).isFile());
    EXPECT_EQ(store.assets().size(), 5);

    // Deleting the selected entry selects the first of the section shown.
    QCoro::waitFor(store.remove(kitten));
    EXPECT_EQ(store.status(), "Deleted");
    EXPECT_FALSE(QFileInfo::exists(kitten.path));
    EXPECT_EQ(store.selectedID(), store.filteredAssets().first().id);
    const MediaAsset owl = store.assets().last();
    store.selectAsset(owl.path);
    // Selecting the owl switched to the Adult section, which this leaves empty. No entry of
    // another section is selected in its place, and the section stays.
    QCoro::waitFor(store.remove(store.filteredAssets().first()));
    EXPECT_FALSE(store.selectedID());
    EXPECT_EQ(store.section(), MediaLibrarySection::adult);

    const MediaAsset first = store.assets().first();
    store.setSelectedID(first.id);
    // Three entries are left here, and the one removed is not the selected one, so the selection
    // must not move.
    QCoro::waitFor(store.remove(store.assets().last()));
    EXPECT_EQ(store.selectedID(), first.id);
    EXPECT_EQ(store.assets().size(), 2);
}

} // namespace
