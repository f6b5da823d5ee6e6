/*
 * Checks typed settings on top of UserDefaults: a Setting names a key, a type and a default, and
 * falls back to that default when the key is absent, holds another type or holds a number out of
 * range. Several tests write through UserDefaults and read through the Setting, or the other way
 * round, which ties both to one stored form. The last test follows change notices to the main
 * thread.
 */
#include "platform/Setting.h"
#include "support/EventLoopWait.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

class SettingTest : public TestHomeFixture {};

const Setting<bool> onByDefault{"test.on", true};
const Setting<int> smallNumber{"test.small", 7};
const Setting<qint64> bigNumber{"test.big", -1};
const Setting<double> ratio{"test.ratio", 0.7};
const Setting<QString> text{"test.text", QStringLiteral("HTTP/2")};
const Setting<QByteArray> blob{"test.blob", QByteArray("none")};
const Setting<QStringList> paths{"test.paths", {}};
const Setting<QJsonObject> record{"test.record", QJsonObject{{QStringLiteral("d"), 1}}};

// Absent gives the default; a value of another type gives the default; a set value
// reads back typed; reset forgets it.
template <typename T>
void checkRoundTrip(const Setting<T>& setting, const T& value, void (*storeOtherType)(const QString& key))
{
    // storeOtherType must store a type that Setting<T> does not accept; otherwise stored() would
    // return a value and the nullopt check would fail.
    SCOPED_TRACE(setting.key().toStdString());
    EXPECT_FALSE(setting.isSet());
    EXPECT_EQ(setting.value(), setting.defaultValue());
    storeOtherType(setting.key());
    // isSet() only tells that the key is present, even when its value cannot be read as T.
    EXPECT_TRUE(setting.isSet());
    EXPECT_EQ(setting.stored(), std::nullopt);
    EXPECT_EQ(setting.value(), setting.defaultValue());
    setting.set(value);
    EXPECT_EQ(setting.value(), value);
    setting.reset();
    EXPECT_FALSE(setting.isSet());
    EXPECT_EQ(setting.value(), setting.defaultValue());
}

void storeText(const QString& key) { UserDefaults::standard().setString(key, QStringLiteral("1")); }
void storeBool(const QString& key) { UserDefaults::standard().setBool(key, true); }

TEST_F(SettingTest, EachTypeReadsTheDefaultUnlessItsOwnTypeIsStored)
{
    checkRoundTrip(onByDefault, false, storeText);
    checkRoundTrip(smallNumber, -3, storeText);
    // 2^40 does not fit in 32 bits, so a narrowing step on the way would change it.
    checkRoundTrip(bigNumber, qint64(1) << 40, storeText);
    checkRoundTrip(ratio, 1100.5, storeText);
    // Text is the setting's own type here, so a bool has to serve as the wrong one.
    checkRoundTrip(text, QStringLiteral("HTTP/1.1"), storeBool);
    // The explicit length matters: the leading zero byte would otherwise end the array at size 0.
    checkRoundTrip(blob, QByteArray("\x00\x01", 2), storeBool);
    checkRoundTrip(paths, QStringList{QStringLiteral("/a"), QStringLiteral("/b")}, storeText);
    checkRoundTrip(record, QJsonObject{{QStringLiteral("x"), true}}, storeText);
}

TEST_F(SettingTest, StoredFormIsTheOneUserDefaultsWrites)
{
    // A value written before settings were declared reads back through its declaration.
    UserDefaults::standard().setBool(QStringLiteral("test.on"), false);
    UserDefaults::standard().setInteger(QStringLiteral("test.ratio"), 3);
    EXPECT_FALSE(onByDefault.value());
    EXPECT_EQ(ratio.value(), 3.0) << "a whole number is a number";
    smallNumber.set(12);
    EXPECT_EQ(UserDefaults::standard().integerValue(QStringLiteral("test.small")), 12);
}

TEST_F(SettingTest, AWholeNumberThatDoesNotFitReadsAsTheDefault)
{
    // The low 32 bits of 2^40 are zero, so a read that cut the number down would give 0 instead of
    // the default 7.
    UserDefaults::standard().setInteger(smallNumber.key(), qint64(1) << 40);
    EXPECT_EQ(smallNumber.value(), 7);
    UserDefaults::standard().setInteger(smallNumber.key(), -(qint64(1) << 40));
    EXPECT_EQ(smallNumber.value(), 7);
    const Setting<quint16> port{"test.port", 11434};
    // Cut to 16 bits, -1 would read as 65535, which looks like a real port.
    UserDefaults::standard().setInteger(port.key(), -1);
    EXPECT_EQ(port.value(), 11434);
    UserDefaults::standard().setInteger(port.key(), 8080);
    EXPECT_EQ(port.value(), 8080);
}

TEST_F(SettingTest, WatchersHearTheirKeyOnlyWithTheNewValueOnTheMainThread)
{
    QObject context;
    std::vector<bool> heard;
    bool offMain = false;
    onByDefault.watch(&context, [&](bool value) {
        offMain |= QThread::currentThread() != qApp->thread();
        heard.push_back(value);
    });
    // If this change to another key were heard, `heard` would hold an extra entry.
    text.set(QStringLiteral("other key"));
    onByDefault.set(false);
    // Changes the setting off the main thread; the notice arrives once the event loop below runs.
    // Reset goes back to the default, so the value heard is true.
    std::thread([] { onByDefault.reset(); }).join();
    processEventsUntil([&] { return heard.size() >= 2; });
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_FALSE(offMain);
}

} // namespace
