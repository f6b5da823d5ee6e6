/*
 * Exercises the sealed credentials file in a project's .vault folder, the chat sentences that save
 * to it, and the memory block that goes into prompts. Tests save through ProjectVault or
 * VaultUpdater and read back with loadEntries, in some cases after changing the file or its key on
 * disk. The project root passed to each call selects the file, and the key's account name is
 * derived from it as well. Tests that damage a vault or put a plain file next to it therefore give
 * each case a project folder of its own.
 */
#include "workspace/ProjectMemoryFixture.h"

#include "platform/Utf8File.h"
#include "services/foundation/StudioLog.h"
#include "services/workspace/ProjectMemoryStore.h"
#include "platform/SecretStore.h"
#include "services/workspace/CredentialProvider.h"
#include "services/workspace/ProjectVault.h"
#include "services/workspace/VaultKeychain.h"
#include "services/workspace/VaultUpdater.h"
#include "support/FakeSshLogin.h"
#include "support/ScopedService.h"
#include "support/TestClock.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

namespace {

// Returns an empty array for a file that cannot be opened, just as for an empty one.
QByteArray readTestFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sealed project vault, the chat's listing and credential save, and the memory
// block a project's prompts carry.
class ProjectVaultTest : public ProjectMemoryFixture {
protected:
    // The category is sshKeys whatever the name says, and age moves the time back by that many
    // seconds. The calls below pass 0, so their entries share one time and a check of their order
    // tests the stored order, not a sort by date. Whole seconds keep loaded entries equal to saved
    // ones.
    static VaultEntry entry(const QString& name, const std::optional<QString>& host,
                            const std::optional<QString>& user, const QString& secret, qint64 age)
    {
        return VaultEntry{QUuid::createUuid().toString(QUuid::WithoutBraces), name, VaultCategory::sshKeys, host, user,
                          secret, std::nullopt, QDateTime::fromSecsSinceEpoch(1'800'000'000 - age, Qt::UTC)};
    }
};

TEST_F(ProjectVaultTest, SealedVaultRoundTripsAndAChangedByteEmptiesIt)
{
    const QList<VaultEntry> entries{entry("SSH deploy@10.0.0.5", "10.0.0.5", "deploy", "s3cret", 0)};
    ASSERT_TRUE(ProjectVault::saveEntries(entries, root));
    EXPECT_EQ(ProjectVault::loadEntries(root), entries);
    // The folder is the owner's alone.
    const QFileDevice::Permissions folder = QFileInfo(root + "/.vault").permissions();
    // All three owner bits must be set here, while the mask below fails on a single group or other
    // bit.
    EXPECT_TRUE(folder.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(folder & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));

    QFile file(ProjectVault::encryptedMapPath(root));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // The same QFile is opened again for writing below, and an open QFile cannot be opened a
    // second time.
    file.close();
    EXPECT_FALSE(bytes.contains("s3cret"));
    // One flipped bit is enough: the load must give no entries at all, not a list with one garbled
    // value.
    bytes[20] = char(bytes[20] ^ 0x01);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    EXPECT_TRUE(ProjectVault::loadEntries(root).isEmpty());
}

// A sealed file that this key cannot open loads as empty and stays as it is; the next
// change renames it aside, bytes unchanged, and then saves.
TEST_F(ProjectVaultTest, AnUnreadableVaultIsSetAsideByTheNextChange)
{
    // The third case's lambda holds a reference to this string, so it has to outlive the table.
    const QString service = QString::fromLatin1(VaultKeychain::kService);
    struct Case {
        const char* name;
        // Gets both the project and the sealed bytes, because a case may spoil either side: the
        // first two change the bytes, the last leaves them alone and replaces the key.
        std::function<void(const QString& projectRoot, QByteArray& sealed)> damage;
    };
    const Case cases[] = {
        {"a flipped byte", [](const QString&, QByteArray& sealed) { sealed[20] = char(sealed[20] ^ 0x01); }},
        {"cut below 28 bytes", [](const QString&, QByteArray& sealed) { sealed.truncate(27); }},
        {"another key", [&service](const QString& projectRoot, QByteArray&) {
             // Overwrites this project's stored key with 32 bytes of 'o' in Base64. It has the
             // form of a key but is not the one the file was sealed with, so intact bytes fail to
             // open.
             ASSERT_TRUE(SecretStore::shared().write(service, VaultKeychain::accountID(projectRoot),
                                                     QString::fromLatin1(QByteArray(32, 'o').toBase64())));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the folder name, so each case starts without a vault and finds
        // only its own set-aside file later.
        const QString project = home.path(QStringLiteral("Projects/") + QString::fromLatin1(c.name));
        // Has to come first: it creates both the sealed bytes and the key that the damage step
        // works on.
        ASSERT_TRUE(ProjectVault::saveEntries({entry("Mail", std::nullopt, std::nullopt, "m41l", 0)}, project));
        const QString path = ProjectVault::encryptedMapPath(project);
        QByteArray sealed = readTestFile(path);
        c.damage(project, sealed);
        // For the replaced key this writes back the same bytes, so the three cases can share the
        // steps that follow.
        ASSERT_TRUE(writeTestFile(path, sealed));

        EXPECT_TRUE(ProjectVault::loadEntries(project).isEmpty());
        EXPECT_EQ(readTestFile(path), sealed) << "loading leaves it alone";
        const VaultEntry token = entry("API Token", std::nullopt, std::nullopt, "t0ken", 0);
        // The change starts from an empty list, so afterwards the vault holds the token alone and
        // the old "Mail" entry is not in it. That entry now exists only in the file set aside.
        ASSERT_TRUE(ProjectVault::upsert(token, project));
        EXPECT_EQ(ProjectVault::loadEntries(project), QList<VaultEntry>{token});
        const QDir folder(project + QStringLiteral("/.vault"));
        // The end of the name differs from run to run, hence the wildcard. Exactly one match shows
        // that neither the two loads nor the save made a second copy.
        const QStringList aside = folder.entryList({QStringLiteral("credentials.map.enc.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readTestFile(folder.filePath(aside.first())), sealed);
    }
}

// A plain map beside the vault (the unsealed form of earlier versions, or one a command
// planted) is never taken in: not by a load, not by a change, whatever the sealed file
// holds. It stays byte for byte, and the log and the chat's listing name it.
TEST_F(ProjectVaultTest, APlainMapBesideTheVaultIsNeverImported)
{
    const VaultEntry planted = entry("Deploy", "10.0.0.1", "root", "planted", 0);
    // The planted entry is written with toJson, in a well-formed map. Code that did read this file
    // would find a usable entry, so a pass cannot be put down to a parse error.
    const QByteArray plainBytes =
        QJsonDocument(QJsonObject{{"version", 1}, {"entries", QJsonArray{planted.toJson()}}}).toJson(QJsonDocument::Compact);
    const VaultEntry sealedEntry = entry("New", "10.0.0.2", "root", "sealed", 0);
    struct Case {
        const char* name;
        // Prepares the sealed side before the plain file is added. The list in loaded is what
        // loadEntries must return with the plain file present, and again once an added entry has
        // been removed.
        std::function<void(const QString& project)> sealed;
        QList<VaultEntry> loaded;
    };
    const Case cases[] = {
        {"no sealed file", [](const QString&) {}, {}},
        {"a readable sealed file", [&](const QString& project) {
             ASSERT_TRUE(ProjectVault::saveEntries({sealedEntry}, project));
         }, {sealedEntry}},
        {"a sealed file this key cannot open", [&](const QString& project) {
             ASSERT_TRUE(ProjectVault::saveEntries({sealedEntry}, project));
             QByteArray bytes = readTestFile(ProjectVault::encryptedMapPath(project));
             // Same damage as in the test above: the file is there but cannot be opened, so the
             // expected list is empty and the next change sets it aside.
             bytes[20] = char(bytes[20] ^ 0x01);
             ASSERT_TRUE(writeTestFile(ProjectVault::encryptedMapPath(project), bytes));
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString project = home.path(QStringLiteral("Projects/") + QString::fromLatin1(c.name));
        c.sealed(project);
        const QString plain = project + QStringLiteral("/.vault/credentials.map.json");
        // In the first case nothing has made the .vault folder yet, so this write has to create it
        // along with the file.
        ASSERT_TRUE(writeTestFile(plain, plainBytes));

        EXPECT_EQ(ProjectVault::loadEntries(project), c.loaded);
        EXPECT_EQ(ProjectVault::strayPlainMapPath(project), plain);
        const VaultEntry added = entry("Mail", std::nullopt, std::nullopt, "m41l", 0);
        ASSERT_TRUE(ProjectVault::upsert(added, project));
        // Old entries come first and the new one last. With the unreadable file c.loaded is empty,
        // so "Mail" stands alone; a planted "Deploy" would show up here as an extra entry.
        EXPECT_EQ(ProjectVault::loadEntries(project), c.loaded + QList<VaultEntry>{added});
        EXPECT_TRUE(ProjectVault::removeEntry(added.id, project));
        EXPECT_EQ(ProjectVault::loadEntries(project), c.loaded);
        EXPECT_EQ(readTestFile(plain), plainBytes) << "left in place, untouched";

        const QString listing = VaultUpdater::formatVaultList(project);
        // The path may be named in the listing, but nothing from inside the plain file may be
        // shown.
        EXPECT_FALSE(listing.contains(QStringLiteral("Deploy")));
        EXPECT_TRUE(listing.endsWith(QStringLiteral("\n⚠️ Not imported: `") + plain
                                     + QStringLiteral("` is a plain credentials file beside the sealed vault. DUZIVE "
                                                      "takes no credentials from a file it did not seal itself, so it "
                                                      "was left in place. If its credentials are yours, give them to "
                                                      "DUZIVE in the chat, then delete the file.")))
            << qPrintable(listing);
        // By now the vault has been loaded, changed and listed several times, yet the warning must
        // appear exactly once. The log is shared by the cases, but the searched text contains this
        // case's path, so warnings from the others are not counted.
        const QString log = StudioLog::recentText(StudioLog::kMaxEntries);
        EXPECT_EQ(log.count(QStringLiteral("[WARN] Project vault: ") + plain
                            + QStringLiteral(" was not imported. DUZIVE takes no credentials from a plain file it did "
                                             "not seal itself; the file is left in place.")),
                  1)
            << qPrintable(log);
    }
    // Without one, the listing says nothing of it.
    EXPECT_FALSE(ProjectVault::strayPlainMapPath(root).has_value());
    EXPECT_FALSE(VaultUpdater::formatVaultList(root).contains(QStringLiteral("Not imported")));
}

TEST_F(ProjectVaultTest, EverySaveMakesTheFolderTheOwnersAlone)
{
    ASSERT_TRUE(QDir().mkpath(root + "/.vault"));
    // Qt keeps one hex digit each for owner, user, group and other, so 0x7777 opens the folder to
    // everyone. Making it beforehand shows that a save narrows a folder that already exists, not
    // just one it creates itself.
    ASSERT_TRUE(QFile::setPermissions(root + "/.vault", QFileDevice::Permissions(0x7777)));
    // An empty list still counts as a save and must set the permissions too.
    ASSERT_TRUE(ProjectVault::saveEntries({}, root));
    EXPECT_EQ(fileMode(root + "/.vault"), 0700);
    EXPECT_TRUE(ProjectVault::loadEntries(root).isEmpty());
}

TEST_F(ProjectVaultTest, UpsertReplacesInPlaceByHostAndUserElseByName)
{
    ASSERT_TRUE(ProjectVault::saveEntries({entry("SSH deploy@10.0.0.5", "10.0.0.5", "deploy", "one", 0),
                                           entry("Backup", std::nullopt, std::nullopt, "two", 0)},
                                          root));
    // Same host, no user: replaces the first entry where it stands.
    ASSERT_TRUE(ProjectVault::upsert(entry("Gateway", "10.0.0.5", std::nullopt, "three", 0), root));
    // Another host, the same name in other capitals: replaces the second.
    ASSERT_TRUE(ProjectVault::upsert(entry("BACKUP", "10.0.0.9", "admin", "four", 0), root));
    // Nothing matches: appended.
    ASSERT_TRUE(ProjectVault::upsert(entry("Mail", std::nullopt, std::nullopt, "five", 0), root));
    // The secrets show both things at once: which entries were replaced, by value, and whether
    // they kept their place, by position.
    QStringList secrets;
    for (const VaultEntry& stored : ProjectVault::loadEntries(root))
        secrets.append(stored.secret);
    EXPECT_EQ(secrets, QStringList({"three", "four", "five"}));
}

TEST_F(ProjectVaultTest, MatchRuleHostAndUserFirstThenTheNameIgnoringCase)
{
    struct Case {
        const char* why;
        std::optional<QString> storedHost, storedUser;
        QString storedName;
        std::optional<QString> newHost, newUser;
        QString newName;
        bool match;
    };
    const std::optional<QString> none;
    // Host and user are compared ignoring case, and a missing or empty user on either side fits
    // any user. If that finds no match, the names decide. Example: "Prod DB" for root and "PROD
    // db" for deploy share a host but not a user, yet both names lower-case to "prod db", so they
    // match. "Stage DB" in the same position does not.
    const Case cases[] = {
        {"same host and user", "db.example", "root", "A", "DB.EXAMPLE", "ROOT", "B", true},
        {"same host, new entry has no user", "db.example", "root", "A", "DB.Example", none, "B", true},
        {"same host, stored entry has no user", "db.example", none, "A", "db.example", "deploy", "B", true},
        {"same host, an empty user counts as none", "db.example", "", "A", "db.example", "deploy", "B", true},
        {"same host, other users, same name in other capitals", "db.example", "root", "Prod DB", "db.example",
         "deploy", "PROD db", true},
        {"same host, other users, other names", "db.example", "root", "Prod DB", "db.example", "deploy", "Stage DB",
         false},
        {"other hosts, same name in other capitals", "a.example", "root", "Backup", "b.example", "root", "BACKUP",
         true},
        {"other hosts, other names", "a.example", "root", "Backup", "b.example", "root", "Mail", false},
        {"new entry has no host: the name decides", "a.example", "root", "Backup", none, none, "backup", true},
        {"stored entry has no host: the name decides", none, none, "Backup", "a.example", "root", "Mail", false},
        {"names compare exactly after lower-casing (no trimming)", none, none, "Backup", none, none, "Backup ", false},
    };
    for (const Case& c : cases) {
        // Ids and secrets differ in every pair, so a match can come only from host, user and name.
        const VaultEntry stored{"1", c.storedName, VaultCategory::sshKeys, c.storedHost, c.storedUser, "s",
                                std::nullopt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC)};
        const VaultEntry incoming{"2", c.newName, VaultCategory::sshKeys, c.newHost, c.newUser, "t",
                                  std::nullopt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC)};
        EXPECT_EQ(ProjectVault::matches(stored, incoming), c.match) << c.why;
    }

    // Through the store: the same host and another user with the same name replaces the
    // stored entry in its place; another name is appended.
    ASSERT_TRUE(ProjectVault::saveEntries({entry("Prod DB", "db.example", "root", "one", 0),
                                           entry("Mail", std::nullopt, std::nullopt, "two", 0)},
                                          root));
    // Users root and deploy differ, so the name makes the match and "three" takes the place of
    // "one". "Stage DB" then fits neither this entry nor "Mail" and goes to the end, which gives
    // three, two, four.
    ASSERT_TRUE(ProjectVault::upsert(entry("PROD db", "db.example", "deploy", "three", 0), root));
    ASSERT_TRUE(ProjectVault::upsert(entry("Stage DB", "db.example", "ops", "four", 0), root));
    QStringList secrets;
    for (const VaultEntry& stored : ProjectVault::loadEntries(root))
        secrets.append(stored.secret);
    EXPECT_EQ(secrets, QStringList({"three", "two", "four"}));
}

TEST_F(ProjectVaultTest, CredentialFormsAndWhatTheChatShows)
{
    struct Case {
        QString prompt;
        // No name means that the prompt must save nothing; the secret is then not looked at.
        std::optional<QString> name;
        QString secret;
    };
    // Sentences with a user and an address are named "SSH user@address", the API key form gets a
    // fixed name, and "vault save" takes the name from the prompt. The last two must be left
    // alone. The first of them differs from the opening case only in having a host name where that
    // has a numeric address; the other also asks for the list.
    const QList<Case> cases{
        {"password is hunter22 for deploy@10.0.0.5", "SSH deploy@10.0.0.5", "hunter22"},
        {"here is ip 10.0.0.6 login root password pa55", "SSH root@10.0.0.6", "pa55"},
        {"save password abc123 for ops@10.0.0.7", "SSH ops@10.0.0.7", "abc123"},
        {"password for admin@10.0.0.8 is zz9", "SSH admin@10.0.0.8", "zz9"},
        {"vault api key is sk-123456", "API Token", "sk-123456"},
        {"vault save deploy-token t0k", "deploy-token", "t0k"},
        {"password is hunter22 for deploy@build.example", std::nullopt, QString()},
        {"list vault and save password abc for ops@10.0.0.7", std::nullopt, QString()},
    };
    TestClock::Scope clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        // Gives each saved entry a later time than the one before. Without the step the times
        // could be equal, and the newest-first listing below would have no fixed order.
        clock.clock().advance(std::chrono::seconds(1));
        // The false turns the login check off, which is why verified must stay unset below.
        const std::optional<VaultUpdater::UpdateResult> saved =
            VaultUpdater::processIfCredentialIntent(c.prompt, root, false);
        // Ends the test on a mismatch, so below this line a result also means that c.name has a
        // value to read.
        ASSERT_EQ(saved.has_value(), c.name.has_value());
        if (saved) {
            EXPECT_EQ(saved->saved.name, *c.name);
            EXPECT_EQ(saved->saved.secret, c.secret);
            EXPECT_FALSE(saved->message.contains(c.secret));
            EXPECT_FALSE(saved->verified.has_value());
        }
    }
    // Newest first, every secret masked; a short secret as four bullets.
    const QString listing = VaultUpdater::formatVaultList(root);
    EXPECT_TRUE(listing.startsWith("🔐 **Project vault** (6 entries)\n• **deploy-token** [Other] · secret •••\n"))
        << listing.toStdString();
    EXPECT_EQ(CredentialProvider::maskedSecret("ab"), "••••");
    // A long secret is cut to 12 bullets, so the mask does not give away that this one has 20
    // characters.
    EXPECT_EQ(CredentialProvider::maskedSecret(QString(20, 'x')), QString(12, QChar(0x2022)));
}

// An API key keeps the request as its note, but never the key nor another secret in it.
TEST_F(ProjectVaultTest, AnApiKeysNoteIsTheRequestWithEverySecretRedacted)
{
    // The key stands in the request twice, once in brackets, next to a second secret in another
    // form. The blanks at both ends must be gone from the note, which has to begin with "vault".
    const auto saved = VaultUpdater::processIfCredentialIntent(
        "  vault api key is abc-123-xyz for billing (abc-123-xyz), DB_PASSWORD=hunter22  ", root, false);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->saved.secret, "abc-123-xyz");
    // With no stored entry, value(0) gives a default one and the note becomes an empty string. The
    // check below then fails instead of the test crashing.
    const QString notes = ProjectVault::loadEntries(root).value(0).notes.value_or(QString());
    EXPECT_TRUE(notes.startsWith("vault api key is [SECRET_REDACTED] for billing ([SECRET_REDACTED]), DB_PASSWORD="))
        << notes.toStdString();
    // The expected start stops at "DB_PASSWORD=", so what replaces the second secret is left open;
    // only its absence is required.
    EXPECT_FALSE(notes.contains("abc-123-xyz"));
    EXPECT_FALSE(notes.contains("hunter22"));
}

TEST_F(ProjectVaultTest, SshSaveNotesAVerifiedLoginAndSavesAFailedOneAnyway)
{
    QStringList commands;
    QStringList passwords;
    // The fake stands in for the SSH service while this object lives, so it has to be made before
    // the two saves. It records each call and writes to the two lists above, which must outlive
    // it.
    const ScopedService<SshLogin> ssh(std::make_shared<FakeSshLogin>(
        [&](const QString& host, const QString& user, const QString& command, const QString&,
            const QString& password, const CancelToken*) {
            commands.append(user + "@" + host + " " + command);
            passwords.append(password);
            // A failed login comes back as text, not as an exception. Just one host gives the word
            // that the probe command echoes.
            return host == "10.0.0.5" ? QString("vault-ok") : QString("Error: Permission denied");
        }));
    const auto ok = VaultUpdater::processIfCredentialIntent("password is hunter22 for deploy@10.0.0.5", root, true);
    const auto refused = VaultUpdater::processIfCredentialIntent("password is nope for deploy@10.0.0.9", root, true);
    EXPECT_EQ(passwords, QStringList({"hunter22", "nope"}));
    // Both results must be there before they are read through the pointers below.
    ASSERT_TRUE(ok && refused);
    // The password reaches the login as an argument of its own and must not turn up in the
    // command.
    EXPECT_EQ(commands, QStringList({"deploy@10.0.0.5 echo vault-ok", "deploy@10.0.0.9 echo vault-ok"}));
    EXPECT_EQ(ok->verified, std::optional<bool>(true));
    // Only the start is compared; what follows it in the note is left open.
    EXPECT_TRUE(ok->saved.notes.value_or(QString()).startsWith("SSH verified "));
    EXPECT_TRUE(ok->message.endsWith("\n✅ SSH login verified"));
    EXPECT_EQ(refused->verified, std::optional<bool>(false));
    EXPECT_TRUE(refused->message.endsWith("\n⚠️ SSH verification failed — entry saved anyway"));
    // The refused login is stored as well, so a failed check changes the reply but does not lose
    // the credential.
    EXPECT_EQ(ProjectVault::loadEntries(root).size(), 2);
}

TEST_F(ProjectVaultTest, MemoryBlockListsTheNonEmptyKindsAndTheAuthorityLines)
{
    // Has to run before the captures below: with nothing remembered there is no block at all, not
    // even the authority lines.
    EXPECT_FALSE(ProjectMemoryStore::contextBlock(root).has_value());
    EXPECT_FALSE(ProjectMemoryStore::contextBlock(std::nullopt).has_value());
    ASSERT_TRUE(ProjectMemoryStore::capture("Remember this: use tabs", root));
    ASSERT_TRUE(ProjectMemoryStore::capture("never touch styles.css", root));
    // The note was captured first but is listed last, so the order of the kinds is fixed. Only
    // what follows the trigger words is kept: "never touch styles.css" becomes "styles.css". Tasks
    // and restrictions are empty and get no heading.
    EXPECT_EQ(ProjectMemoryStore::contextBlock(root),
              std::optional<QString>(
                  "PROJECT MEMORY (user-set — obey in EVERY chat for this project; never ignore):\n"
                  "Do NOT (user forbade — cite before any conflicting edit):\n  • styles.css\nNotes:\n  • use tabs\n"
                  "USER AUTHORITY: Implement the user's exact idea for this project. Do not substitute your own design "
                  "unless they say \"design it yourself\", \"you decide\", or \"surprise me\".\n"
                  "Before write_file/edit_file that might conflict: quote the matching rule, explain why change is "
                  "needed, ask whether to override or skip."));
}

} // namespace
