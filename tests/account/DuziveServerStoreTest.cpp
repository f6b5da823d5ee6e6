/*
 * Checks how DuziveServerStore loads, repairs and persists its list of server profiles, and in
 * which order it offers their base addresses. Most tests seed the static settings first and build
 * a store afterwards, because loading and repair happen during construction. Results are then read
 * both through the store and from the raw settings, so a value kept only in memory would show up
 * as a mismatch. A second store over the same settings plays the part of a restart. The lan and
 * cloud servers of the fixture supply the addresses of the two built-in profiles.
 */
#include "support/CloudServersFixture.h"

#include "platform/UserDefaults.h"
#include "services/account/DuziveServerStore.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

using Profile = DuziveServerProfile;

// Turns profile lists into their stored JSON form and back, so that a test can seed or inspect the
// setting without going through a store.
class DuziveServerStoreTest : public CloudServersFixture {
protected:
    static QByteArray listJson(const QList<Profile>& profiles)
    {
        QJsonArray array;
        for (const Profile& p : profiles)
            array.append(p.toJson());
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    }
    // A missing setting and data that is not a JSON array both give an empty list. The result of
    // fromJson is dereferenced unchecked, so each stored entry must be a complete profile when
    // this is called.
    static QList<Profile> storedList()
    {
        QList<Profile> result;
        const auto data = DuziveServerStore::serversSetting.stored();
        if (!data)
            return result;
        for (const QJsonValue& value : QJsonDocument::fromJson(*data).array())
            result.append(*Profile::fromJson(value.toObject()));
        return result;
    }

    // Its id matches neither built-in, so a repair has to keep it and add the built-ins around it.
    const Profile user{QStringLiteral("USER-1"), QStringLiteral("Mine"), QStringLiteral("http://127.0.0.3:8080")};
};

TEST_F(DuziveServerStoreTest, FirstStartStoresTheBuiltInsAndTheCloudAsActive)
{
    DuziveServerStore store;
    const QList<Profile> builtIns{Profile::builtInCloud(), Profile::builtInLan()};
    EXPECT_EQ(store.servers(), builtIns);
    EXPECT_EQ(storedList(), builtIns);
    EXPECT_EQ(store.activeServerId(), "duzive-cloud");
    EXPECT_EQ(DuziveServerStore::activeServerIdSetting.stored(), QString("duzive-cloud"));
    // The bases do not follow the list order: LAN comes first here although the cloud profile
    // heads the list. The active cloud profile has a base that is already present, so it adds no
    // third entry.
    EXPECT_EQ(store.apiBases(), QStringList({lan.baseUrl(), cloud.baseUrl()}));
    EXPECT_EQ(Profile::builtInLan().name, "Local Server (LAN)");
    EXPECT_EQ(Profile::builtInCloud().name, "DUZIVE Cloud");
}

TEST_F(DuziveServerStoreTest, ShippedBasesAreTheLanServerOnPort8787AndAnEncryptedCloud)
{
    DuziveServerBases::lanServer.remove();
    // A blank value has to count as no value. Together with the removed LAN setting this covers
    // both ways of falling back to the shipped addresses.
    DuziveServerBases::cloud.set(QStringLiteral("  "));
    EXPECT_TRUE(DuziveServerBases::lanServerBase().startsWith("http://"));
    EXPECT_TRUE(DuziveServerBases::lanServerBase().endsWith(":8787"));
    EXPECT_TRUE(DuziveServerBases::cloudBase().startsWith("https://"));
}

// A damaged list is replaced, not repaired; a partial list gets one repair per start.
TEST_F(DuziveServerStoreTest, RepairMakesOneChangePerStart)
{
    // The position of an added profile depends on which one is missing. With only the user profile
    // stored, the first start puts the cloud in front, giving cloud, user; the second start
    // appends the LAN profile, giving cloud, user, LAN. If the cloud is already there, the LAN
    // profile is appended on the first start and the second changes nothing.
    const struct {
        const char* name;
        QByteArray stored;
        QList<Profile> afterFirst;
        QList<Profile> afterSecond;
    } cases[] = {
        {"empty list", "[]", {Profile::builtInCloud(), Profile::builtInLan()}, {Profile::builtInCloud(), Profile::builtInLan()}},
        {"not JSON", "{oops", {Profile::builtInCloud(), Profile::builtInLan()}, {Profile::builtInCloud(), Profile::builtInLan()}},
        {"entry without baseURL", R"([{"id":"a","name":"b"}])", {Profile::builtInCloud(), Profile::builtInLan()},
         {Profile::builtInCloud(), Profile::builtInLan()}},
        {"only a user profile", listJson({user}), {Profile::builtInCloud(), user},
         {Profile::builtInCloud(), user, Profile::builtInLan()}},
        {"cloud without LAN", listJson({user, Profile::builtInCloud()}), {user, Profile::builtInCloud(), Profile::builtInLan()},
         {user, Profile::builtInCloud(), Profile::builtInLan()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DuziveServerStore::serversSetting.set(c.stored);
        // The temporary store lives for this statement only and stands for one start. The next one
        // therefore works on what this one wrote, which is why the setting is checked after each.
        EXPECT_EQ(DuziveServerStore().servers(), c.afterFirst);
        EXPECT_EQ(storedList(), c.afterFirst);
        EXPECT_EQ(DuziveServerStore().servers(), c.afterSecond);
        EXPECT_EQ(storedList(), c.afterSecond);
    }
}

TEST_F(DuziveServerStoreTest, AFullListIsNotWrittenAgain)
{
    // The built-ins are deliberately not in their default order, so a store that put back the
    // default list would change the stored bytes.
    const QByteArray stored = listJson({Profile::builtInLan(), user, Profile::builtInCloud()});
    DuziveServerStore::serversSetting.set(stored);
    DuziveServerStore::activeServerIdSetting.set(user.id);
    DuziveServerStore store;
    EXPECT_EQ(DuziveServerStore::serversSetting.stored(), stored);
    EXPECT_EQ(store.activeServerId(), user.id);
    EXPECT_EQ(store.activeServer(), user);
}

TEST_F(DuziveServerStoreTest, AnActiveIdOfNoProfileFallsBackToTheCloudAndIsStored)
{
    // Ids are compared with their letter case, so the upper-case form matches no profile and the
    // fallback has to replace it in the setting too.
    DuziveServerStore::activeServerIdSetting.set(QStringLiteral("DUZIVE-CLOUD"));
    DuziveServerStore store;
    EXPECT_EQ(store.activeServerId(), "duzive-cloud");
    EXPECT_EQ(DuziveServerStore::activeServerIdSetting.stored(), QString("duzive-cloud"));

    store.setServers({user});
    EXPECT_EQ(store.activeServer(), Profile::builtInCloud()); // none with the id: a fresh copy
}

TEST_F(DuziveServerStoreTest, AddServerTrimsTheBaseAndKeepsTheActiveProfile)
{
    DuziveServerStore store;
    QSignalSpy changed(&store, &DuziveServerStore::serversChanged);
    // An empty name falls back to the trimmed base. Trimming removes white space at both ends,
    // line feeds and tabs included, but leaves the closing slash, which is only dropped when
    // apiBases builds its list.
    store.addServer(QString(), QStringLiteral(" \n http://127.0.0.3:9000/ \t"));
    ASSERT_EQ(store.servers().size(), 3);
    const Profile added = store.servers().last();
    EXPECT_EQ(added.baseURL, "http://127.0.0.3:9000/");
    EXPECT_EQ(added.name, "http://127.0.0.3:9000/");
    // 36 characters are the text form of a UUID with its four hyphens and without braces: 32 hex
    // digits plus 4. QUuid::fromString returns a null UUID for text it cannot parse.
    EXPECT_EQ(added.id.size(), 36);
    EXPECT_EQ(added.id, added.id.toUpper());
    EXPECT_FALSE(QUuid::fromString(added.id).isNull());
    EXPECT_EQ(store.activeServerId(), "duzive-cloud");
    EXPECT_EQ(storedList(), store.servers());
    EXPECT_EQ(changed.size(), 1);

    store.addServer(QStringLiteral(" Name "), QStringLiteral("http://x"));
    EXPECT_EQ(store.servers().last().name, " Name "); // the name is not trimmed
    // A base that is empty after trimming adds nothing. The count stays at 4: two built-ins and
    // the two profiles added above.
    store.addServer(QStringLiteral("blank"), QStringLiteral(" \n "));
    EXPECT_EQ(store.servers().size(), 4);
}

TEST_F(DuziveServerStoreTest, SwitchServerOnlyToAnExistingId)
{
    DuziveServerStore store;
    QSignalSpy changed(&store, &DuziveServerStore::changed);
    // An unknown id is ignored entirely: the active id, its setting and the signal count all stay
    // as they were.
    store.switchServer(QStringLiteral("nope"));
    EXPECT_EQ(store.activeServerId(), "duzive-cloud");
    EXPECT_EQ(DuziveServerStore::activeServerIdSetting.stored(), QString("duzive-cloud"));
    EXPECT_EQ(changed.size(), 0);

    store.switchServer(QStringLiteral("local-lan"));
    EXPECT_EQ(store.activeServerId(), "local-lan");
    EXPECT_EQ(DuziveServerStore::activeServerIdSetting.stored(), QString("local-lan"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(DuziveServerStore().activeServerId(), "local-lan"); // survives a restart
}

TEST_F(DuziveServerStoreTest, ApiBasesInTheirFiveSteps)
{
    const QString lanBase = lan.baseUrl();
    const QString cloudBase = cloud.baseUrl();
    const struct {
        const char* name;
        std::optional<QString> overrideBase;
        std::optional<QString> resolved;
        QString activeBase; // empty: the default active cloud profile
        QStringList expected;
    } cases[] = {
        {"nothing configured", {}, {}, {}, {lanBase, cloudBase}},
        {"override trimmed of white space, its slash kept; the active profile without it is a second entry",
         QStringLiteral(" \thttp://127.0.0.5:1/\n"), {}, QStringLiteral("http://127.0.0.5:1"),
         {"http://127.0.0.5:1/", lanBase, cloudBase, "http://127.0.0.5:1"}},
        {"resolved base without its slashes, listed once beside an equal override",
         QStringLiteral("http://127.0.0.6:2"), QStringLiteral("//http://127.0.0.6:2//"), {},
         {"http://127.0.0.6:2", lanBase, cloudBase}},
        {"resolved base keeps its white space", {}, QStringLiteral(" http://127.0.0.6:2/"), {},
         {" http://127.0.0.6:2", lanBase, cloudBase}},
        {"blank override and empty resolved base drop out", QStringLiteral(" \n"), QStringLiteral("///"), {},
         {lanBase, cloudBase}},
        {"active profile last, trimmed and without slashes", {}, {}, QStringLiteral(" http://127.0.0.7:3// "),
         {lanBase, cloudBase, "http://127.0.0.7:3"}},
        {"the active LAN profile repeats a built-in base", {}, {}, lanBase + "/", {lanBase, cloudBase}},
        {"letter case counts", QStringLiteral("HTTP://127.0.0.8:4"), QStringLiteral("http://127.0.0.8:4"), {},
         {"HTTP://127.0.0.8:4", "http://127.0.0.8:4", lanBase, cloudBase}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without both removals a case would inherit the added profile and the active choice of
        // the case before it.
        UserDefaults::standard().remove(DuziveServerStore::serversSetting.key());
        UserDefaults::standard().remove(DuziveServerStore::activeServerIdSetting.key());
        if (c.overrideBase)
            DuziveServerStore::apiBaseOverrideSetting.set(*c.overrideBase);
        else
            DuziveServerStore::apiBaseOverrideSetting.remove();
        if (c.resolved)
            DuziveServerStore::resolvedApiBaseSetting.set(*c.resolved);
        else
            DuziveServerStore::resolvedApiBaseSetting.remove();
        DuziveServerStore store;
        if (!c.activeBase.isEmpty()) {
            // addServer trims its base, so a value with outer white space would not arrive intact.
            // The placeholder obtains a profile with a new id, and setServers then puts the raw
            // base into it.
            store.addServer(QStringLiteral("chosen"), QStringLiteral("placeholder"));
            QList<Profile> servers = store.servers();
            servers.last().baseURL = c.activeBase;
            store.setServers(servers);
            store.switchServer(servers.last().id);
        }
        EXPECT_EQ(store.apiBases(), c.expected);
    }
}

TEST_F(DuziveServerStoreTest, UserChosenBasesAreTheOverrideAndTheActiveProfile)
{
    DuziveServerStore::apiBaseOverrideSetting.set(QStringLiteral(" http://127.0.0.5:1/ "));
    // Set only so that its absence from the result can be seen. A built-in profile does count as
    // chosen once it is the active one.
    DuziveServerStore::resolvedApiBaseSetting.set(QStringLiteral("http://127.0.0.6:2"));
    DuziveServerStore store;
    store.switchServer(QStringLiteral("local-lan"));
    EXPECT_EQ(store.userChosenBases(), QStringList({"http://127.0.0.5:1/", lan.baseUrl()}));
}

} // namespace
