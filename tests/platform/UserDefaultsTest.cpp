/*
 * Runs UserDefaults against a JSON file in a test home and checks both what memory answers and
 * what reaches the disk. A change is visible to readers at once, while the file is written later
 * from the event loop, by a flush or when the object goes away; tests therefore flush or close a
 * scope before a second instance opens the file. Each value is stored with its type, and a reader
 * of another type gets an empty optional, as for a missing key. Change signals arrive on the main
 * thread, so tests with worker threads process events before counting them.
 */
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "support/EventLoopWait.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <thread>

namespace {


// One entry for each typed reader, so that a test can list which of them accept a value.
enum class Kind { Bool, Integer, Double, String, Data, Array, Dictionary, StringList };

// What each reader makes of the value under `key`: the readable ones, by kind.
std::vector<Kind> readableKinds(const UserDefaults& d, const QString& key)
{
    // The lists are compared element by element, so the expected ones must keep this order:
    // Integer before Double, Array before StringList.
    std::vector<Kind> kinds;
    // This asks whether the optional holds a value, not what the value is: a stored false is still
    // readable as a bool.
    if (d.boolValue(key)) kinds.push_back(Kind::Bool);
    if (d.integerValue(key)) kinds.push_back(Kind::Integer);
    if (d.doubleValue(key)) kinds.push_back(Kind::Double);
    if (d.stringValue(key)) kinds.push_back(Kind::String);
    if (d.dataValue(key)) kinds.push_back(Kind::Data);
    if (d.arrayValue(key)) kinds.push_back(Kind::Array);
    if (d.dictionaryValue(key)) kinds.push_back(Kind::Dictionary);
    if (d.stringListValue(key)) kinds.push_back(Kind::StringList);
    return kinds;
}

class UserDefaultsTest : public TestHomeFixture {
protected:
    // The file lies one folder below the test home, so a test that writes it by hand makes that
    // folder first.
    QString file() const { return testHome.path(QStringLiteral("prefs/defaults.json")); }
};

TEST_F(UserDefaultsTest, ValuesReadBackAsTheirTypeOnlyAfterReopening)
{
    const QJsonArray array{1, QStringLiteral("two")};
    const QJsonObject dictionary{{QStringLiteral("nested"), QJsonObject{{QStringLiteral("x"), 1.5}}}};
    // The length is given because the first byte is zero and would end the string: 3 + 6 = 9. The
    // literal is split because the b of "binary" is a hex digit and would be read as part of \x10.
    const QByteArray bytes("\x00\xff\x10" "binary", 9);
    {
        // No flush here: the end of the scope has to bring the pending changes to the file before
        // the next instance opens it.
        UserDefaults d(file());
        d.setBool(QStringLiteral("b"), false);
        // A double holds 53 bits exactly, so this 63-bit number would come back changed if it
        // passed through a JSON number read as double.
        d.setInteger(QStringLiteral("i"), std::numeric_limits<qint64>::max());
        d.setInteger(QStringLiteral("neg"), -42);
        d.setDouble(QStringLiteral("d"), 0.1);
        d.setString(QStringLiteral("s"), QString::fromUtf8("héllo 👋"));
        d.setData(QStringLiteral("data"), bytes);
        d.setArray(QStringLiteral("a"), array);
        d.setDictionary(QStringLiteral("dict"), dictionary);
        d.setStringList(QStringLiteral("list"), {QStringLiteral("x"), QStringLiteral("y")});
    }
    const UserDefaults d(file());
    // The comparison is with an optional, so a missing key would fail here rather than pass as
    // false.
    EXPECT_EQ(d.boolValue(QStringLiteral("b")), false);
    EXPECT_EQ(d.integerValue(QStringLiteral("i")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(d.integerValue(QStringLiteral("neg")), -42);
    EXPECT_EQ(d.doubleValue(QStringLiteral("d")), 0.1);
    EXPECT_EQ(d.stringValue(QStringLiteral("s")), QString::fromUtf8("héllo 👋"));
    EXPECT_EQ(d.dataValue(QStringLiteral("data")), bytes);
    EXPECT_EQ(d.arrayValue(QStringLiteral("a")), array);
    EXPECT_EQ(d.dictionaryValue(QStringLiteral("dict")), dictionary);
    EXPECT_EQ(d.stringListValue(QStringLiteral("list")), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
}

TEST_F(UserDefaultsTest, AWrongTypeReadsAsAbsent)
{
    UserDefaults d(file());
    d.setBool(QStringLiteral("bool"), true);
    d.setInteger(QStringLiteral("int"), 3);
    // A whole number on purpose: the type it was stored with decides, not whether the value would
    // fit an integer.
    d.setDouble(QStringLiteral("double"), 3.0);
    d.setString(QStringLiteral("string"), QStringLiteral("3"));
    d.setData(QStringLiteral("data"), "3");
    d.setArray(QStringLiteral("array"), QJsonArray{3});
    d.setStringList(QStringLiteral("strings"), {QStringLiteral("3")});
    d.setDictionary(QStringLiteral("dictionary"), QJsonObject{{QStringLiteral("3"), 3}});

    const struct {
        const char* key;
        std::vector<Kind> readable;
    } cases[] = {
        {"bool", {Kind::Bool}},
        // An integer is a number for the double reader too; the reverse is not true.
        {"int", {Kind::Integer, Kind::Double}},
        {"double", {Kind::Double}},
        {"string", {Kind::String}},
        {"data", {Kind::Data}},
        // A list of numbers is no list of texts; a list of texts is an array too.
        {"array", {Kind::Array}},
        {"strings", {Kind::Array, Kind::StringList}},
        {"dictionary", {Kind::Dictionary}},
        {"missing", {}},
    };
    // The whole list must match, so a reader that accepts too much fails as surely as one that
    // accepts too little.
    for (const auto& c : cases)
        EXPECT_EQ(readableKinds(d, QString::fromLatin1(c.key)), c.readable) << c.key;
    EXPECT_EQ(d.doubleValue(QStringLiteral("int")), 3.0);
    // The fallback is used for a value of the wrong type as well as for a missing key; the text
    // "3" is not converted.
    EXPECT_EQ(d.integerOr(QStringLiteral("string"), 7), 7);
    EXPECT_EQ(d.stringOr(QStringLiteral("int"), QStringLiteral("fallback")), QStringLiteral("fallback"));
}

TEST_F(UserDefaultsTest, AbsentIsToldApartFromFalseZeroAndEmpty)
{
    UserDefaults d(file());
    d.setBool(QStringLiteral("off"), false);
    d.setInteger(QStringLiteral("zero"), 0);
    d.setString(QStringLiteral("empty"), QString());
    EXPECT_TRUE(d.contains(QStringLiteral("off")));
    EXPECT_EQ(d.boolValue(QStringLiteral("off")), false);
    EXPECT_EQ(d.integerValue(QStringLiteral("zero")), 0);
    // A null and an empty QString compare equal, so this shows that the key is present and empty,
    // and not that null was kept apart.
    EXPECT_EQ(d.stringValue(QStringLiteral("empty")), QString());
    EXPECT_FALSE(d.contains(QStringLiteral("never")));
    EXPECT_EQ(d.boolValue(QStringLiteral("never")), std::nullopt);
    EXPECT_TRUE(d.boolOr(QStringLiteral("never"), true));

    // The zero must be on disk before it is removed; otherwise the reopened file could lack it
    // simply because it was never written.
    d.flush();
    d.remove(QStringLiteral("zero"));
    EXPECT_FALSE(d.contains(QStringLiteral("zero")));
    d.flush();
    EXPECT_FALSE(UserDefaults(file()).contains(QStringLiteral("zero")));
    EXPECT_TRUE(UserDefaults(file()).contains(QStringLiteral("off")));
}

TEST_F(UserDefaultsTest, KeysAreVerbatim)
{
    UserDefaults d(file());
    // Dots, slashes, quotes and outer spaces are part of the key: none of them makes a path or
    // gets trimmed.
    const QString odd = QString::fromUtf8(" dotted.key/with \"quotes\" and 🔑 ");
    d.setString(odd, QStringLiteral("v"));
    d.setString(QStringLiteral("Case"), QStringLiteral("upper"));
    d.setString(QStringLiteral("case"), QStringLiteral("lower"));
    d.flush();
    const UserDefaults reopened(file());
    EXPECT_EQ(reopened.stringValue(odd), QStringLiteral("v"));
    // The same key without its outer spaces is a different key, so it finds nothing.
    EXPECT_EQ(reopened.stringValue(odd.trimmed()), std::nullopt);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("Case")), QStringLiteral("upper"));
    EXPECT_EQ(reopened.stringValue(QStringLiteral("case")), QStringLiteral("lower"));
}

TEST_F(UserDefaultsTest, DoublesJsonCannotHoldSurvive)
{
    {
        UserDefaults d(file());
        d.setDouble(QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN());
        // The negative one is used so that losing the sign would show as well.
        d.setDouble(QStringLiteral("inf"), -std::numeric_limits<double>::infinity());
    }
    const UserDefaults d(file());
    ASSERT_TRUE(d.doubleValue(QStringLiteral("nan")));
    // NaN is unequal to itself, so it cannot be checked with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(*d.doubleValue(QStringLiteral("nan"))));
    EXPECT_EQ(d.doubleValue(QStringLiteral("inf")), -std::numeric_limits<double>::infinity());
    // However the file spells such a number, that spelling must not become readable as a text
    // value.
    EXPECT_EQ(d.stringValue(QStringLiteral("nan")), std::nullopt);
}

TEST_F(UserDefaultsTest, FileIsOwnerOnlyEvenWhenItWasLooser)
{
    UserDefaults d(file());
    d.setBool(QStringLiteral("x"), true);
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(fileMode(file()), 0600);

    // Owner read and write plus read for group and others is 0644.
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther);
    ASSERT_EQ(fileMode(file()), 0644);
    // The value has to differ from the stored one, since setting the same value again counts as no
    // change.
    d.setBool(QStringLiteral("x"), false);
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(fileMode(file()), 0600);
}

TEST_F(UserDefaultsTest, ConcurrentWritersOfDifferentKeysKeepBothValues)
{
    UserDefaults d(file());
    constexpr int kWrites = 40;
    // The prefixes keep the keys of the two threads apart, 40 each, so any of the 80 missing later
    // means that one writer overwrote the other's state.
    auto writer = [&](const QString& prefix) {
        for (int i = 0; i < kWrites; ++i)
            d.setInteger(prefix + QString::number(i), i);
    };
    std::thread first(writer, QStringLiteral("a"));
    std::thread second(writer, QStringLiteral("b"));
    first.join();
    second.join();
    // Both threads have ended by now, so this flush covers every change they made.
    ASSERT_TRUE(d.flush());

    const UserDefaults reopened(file());
    for (int i = 0; i < kWrites; ++i) {
        ASSERT_EQ(reopened.integerValue(QStringLiteral("a") + QString::number(i)), i);
        ASSERT_EQ(reopened.integerValue(QStringLiteral("b") + QString::number(i)), i);
    }
}

// Two processes on one file: each writes its whole state, the later write wins, and a
// reload picks it up. flush() stands for "before another process must read the file".
TEST_F(UserDefaultsTest, TwoInstancesOnOneFileNeverLoseTheirOwnWrites)
{
    // Both instances open before anything is written, so neither learns of the other's keys by
    // loading.
    UserDefaults first(file());
    UserDefaults second(file());
    first.setString(QStringLiteral("mine"), QStringLiteral("first"));
    first.flush();
    second.setString(QStringLiteral("theirs"), QStringLiteral("second"));
    second.flush();
    // The second instance has no "mine" in memory, so its flush may have dropped that key from the
    // file. The first still holds it and writes it back together with "later".
    first.setString(QStringLiteral("later"), QStringLiteral("first again"));
    first.flush();
    EXPECT_EQ(first.stringValue(QStringLiteral("mine")), QStringLiteral("first"));
    const UserDefaults reopened(file());
    EXPECT_EQ(reopened.stringValue(QStringLiteral("mine")), QStringLiteral("first"));
    EXPECT_EQ(reopened.stringValue(QStringLiteral("later")), QStringLiteral("first again"));

    // Without a reload the second instance would go on answering from the state it had in memory.
    second.reload();
    EXPECT_EQ(second.stringValue(QStringLiteral("later")), QStringLiteral("first again"));
}

TEST_F(UserDefaultsTest, ADamagedFileReadsAsEmptyAndIsKeptAside)
{
    QDir().mkpath(QFileInfo(file()).path());
    // JSON cut off in the middle of an entry, as an interrupted write would leave it.
    const QByteArray damaged = "{\"half\": {\"type\": \"int\", \"va";
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    UserDefaults d(file());
    EXPECT_TRUE(d.keys().isEmpty());
    // A new change is needed so that the flush has something to write; the damaged bytes must be
    // out of the way before that file takes their place.
    d.setBool(QStringLiteral("fresh"), true);
    ASSERT_TRUE(d.flush());
    // The name after the dash can vary, so the copy is looked up by pattern and must be found
    // exactly once.
    const QStringList aside = QFileInfo(file()).dir().entryList({QStringLiteral("defaults.json.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(file()).dir().filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy holds the damaged bytes exactly, so whatever was still readable in them can be
    // recovered by hand.
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_EQ(UserDefaults(file()).boolValue(QStringLiteral("fresh")), true);

    // Only the damaged state is moved aside, once.
    d.setBool(QStringLiteral("again"), true);
    ASSERT_TRUE(d.flush());
    EXPECT_EQ(QFileInfo(file()).dir().entryList({QStringLiteral("defaults.json.damaged-*")}).size(), 1);
}

TEST_F(UserDefaultsTest, EntriesOfAnUnknownShapeReadAsAbsentButSurviveAWrite)
{
    QDir().mkpath(QFileInfo(file()).path());
    // An entry is an object with a type and a value. This one names a type that no reader knows,
    // the next has a known type with a value that does not fit it, and "plain" below has no such
    // object at all.
    const QJsonObject foreign{{QStringLiteral("type"), QStringLiteral("url")}, {QStringLiteral("value"), 1}};
    const QJsonObject handWritten{{QStringLiteral("type"), QStringLiteral("int")}, {QStringLiteral("value"), 2.5}};
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("plain"), 5},
                                          {QStringLiteral("foreign"), foreign},
                                          {QStringLiteral("handWritten"), handWritten}})
                    .toJson());
    }
    UserDefaults d(file());
    // The key counts as present even though no reader accepts its value.
    EXPECT_TRUE(d.contains(QStringLiteral("plain")));
    EXPECT_EQ(readableKinds(d, QStringLiteral("plain")), std::vector<Kind>{});
    EXPECT_EQ(readableKinds(d, QStringLiteral("foreign")), std::vector<Kind>{});
    EXPECT_EQ(d.integerValue(QStringLiteral("handWritten")), std::nullopt);
    // An unrelated change forces the whole file to be written anew, which is when entries that are
    // not understood could get lost.
    d.setBool(QStringLiteral("new"), true);
    ASSERT_TRUE(d.flush());

    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(f.readAll()).object();
    // The entries come back as they were, neither wrapped in a type nor dropped.
    EXPECT_EQ(written.value(QStringLiteral("plain")), QJsonValue(5));
    EXPECT_EQ(written.value(QStringLiteral("foreign")), QJsonValue(foreign));
}

TEST_F(UserDefaultsTest, StandardFollowsTheTestHome)
{
    EXPECT_EQ(UserDefaults::standard().filePath(), testHome.defaultsFile());
    UserDefaults::standard().setString(QStringLiteral("k"), QStringLiteral("v"));
    // Without this the write would still be waiting for the event loop when the file is looked
    // for.
    UserDefaults::standard().flush();
    EXPECT_TRUE(QFile::exists(testHome.path(QStringLiteral("config/DUZIVE/defaults.json"))));
}

TEST_F(UserDefaultsTest, ABurstOfChangesIsWrittenAFewTimesAndTheLastValueLands)
{
    UserDefaults d(file());
    for (int i = 0; i < 1000; ++i)
        d.setInteger(QStringLiteral("slider"), i);
    // No events are processed between the changes and this check, so the delayed write has not
    // been counted yet.
    EXPECT_EQ(d.writeCount(), 0u) << "no change writes the file on the calling thread";
    EXPECT_EQ(d.integerValue(QStringLiteral("slider")), 999) << "memory has it at once";

    // Processing events is what lets the delayed write start; the condition ends the wait once a
    // write is counted.
    ASSERT_TRUE(processEventsUntil([&] { return d.writeCount() > 0; })) << "the delayed write never came";
    // Work may still be going on in the pool, so it has to finish before another instance reads
    // the file.
    WorkPool::pool()->waitForDone();
    EXPECT_EQ(UserDefaults(file()).integerValue(QStringLiteral("slider")), 999);

    // Changes from several threads reach the disk without a flush, too.
    const quint64 before = d.writeCount();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied, since the loop changes it while the threads run; each
        // thread writes its own key, so the last value of each is certain.
        writers.emplace_back([&d, t] {
            for (int i = 0; i < 250; ++i)
                d.setInteger(QStringLiteral("w") + QString::number(t), i);
        });
    }
    for (auto& w : writers)
        w.join();
    ASSERT_TRUE(processEventsUntil([&] { return d.writeCount() > before; }));
    // The write just seen may have started before the last changes were in memory; the flush
    // brings the rest to disk before the file is reopened.
    ASSERT_TRUE(d.flush());
    // 1000 + 4 * 250 = 2000 changes have to share at most ten writes.
    EXPECT_LE(d.writeCount(), 10u);
    const UserDefaults reopened(file());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reopened.integerValue(QStringLiteral("w") + QString::number(t)), 249);
}

TEST_F(UserDefaultsTest, ChangesAreSignalledOnTheMainThreadWhoeverMadeThem)
{
    UserDefaults d(file());
    QStringList keys;
    bool offMainThread = false;
    QObject receiver;
    QObject::connect(&d, &UserDefaults::changed, &receiver, [&](const QString& key) {
        // Once set, the flag stays set, so a single call on the wrong thread is enough to fail the
        // check at the end.
        offMainThread |= QThread::currentThread() != qApp->thread();
        keys << key;
    });
    // Even a receiver connected without a context object runs on the main thread.
    bool directOffMainThread = false;
    // Qt calls a functor without a context in the thread that emits, so this shows that the signal
    // itself is emitted on the main thread and not just delivered there to the receiver above.
    QObject::connect(&d, &UserDefaults::changed,
                     [&](const QString&) { directOffMainThread |= QThread::currentThread() != qApp->thread(); });

    std::thread worker([&d] {
        // Setting and removing the same key are two changes and give two signals; they are not
        // merged into one.
        d.setBool(QStringLiteral("from.worker"), true);
        d.remove(QStringLiteral("from.worker"));
    });
    // The worker has ended before any events are processed, so its signals must wait for the main
    // thread rather than need the worker to be alive.
    worker.join();
    ASSERT_TRUE(processEventsUntil([&] { return keys.size() == 2; }));
    EXPECT_EQ(keys, QStringList({QStringLiteral("from.worker"), QStringLiteral("from.worker")}));
    EXPECT_FALSE(offMainThread);
    EXPECT_FALSE(directOffMainThread);

    // The same value again, or removing what is absent, is no change.
    d.setString(QStringLiteral("main"), QStringLiteral("x"));
    d.setString(QStringLiteral("main"), QStringLiteral("x"));
    d.remove(QStringLiteral("never.set"));
    // Two signals from the worker and one for the first "main" make three. No events are processed
    // in between, so a change made on the main thread is signalled before the call returns.
    EXPECT_EQ(keys.size(), 3);

    // A reload names exactly the keys another process changed.
    d.setString(QStringLiteral("kept"), QStringLiteral("same"));
    // "kept" must be in the file before the other instance loads it, because that instance writes
    // back the whole state it knows.
    ASSERT_TRUE(d.flush());
    {
        // The end of this scope writes the other instance's changes, so the reload below finds
        // them.
        UserDefaults other(file());
        other.setString(QStringLiteral("main"), QStringLiteral("y"));
        other.setBool(QStringLiteral("added"), true);
    }
    keys.clear();
    d.reload();
    // Sorted because the order in which a reload names the keys does not matter here. "main" went
    // from x to y and "added" is new, while "kept" is the same on both sides and is not named.
    keys.sort();
    EXPECT_EQ(keys, QStringList({QStringLiteral("added"), QStringLiteral("main")}));
}

TEST_F(UserDefaultsTest, AWriteThatFailsIsReportedAndKeptPending)
{
    // A plain file stands where the folder should be, so the write fails for root too, which
    // taking away rights would not achieve.
    const QString blocker = testHome.path(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    UserDefaults d(blocker + QStringLiteral("/defaults.json"));
    d.setBool(QStringLiteral("k"), true);
    EXPECT_FALSE(d.flush());
    // The failed write does not undo the change in memory.
    EXPECT_EQ(d.boolValue(QStringLiteral("k")), true);
    // Once the folder can be made, the pending change gets there.
    ASSERT_TRUE(QFile::remove(blocker));
    // Nothing was set since the failure, so this flush has something to write only because the
    // earlier change was kept pending.
    EXPECT_TRUE(d.flush());
    // Reopening reads from disk, which a true from flush() alone would not prove.
    EXPECT_EQ(UserDefaults(blocker + QStringLiteral("/defaults.json")).boolValue(QStringLiteral("k")), true);
}

} // namespace
