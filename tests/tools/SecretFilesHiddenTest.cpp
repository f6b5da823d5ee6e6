#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "services/account/StudioAccountStore.h"
#include "services/chat/ChatSelfLearnStore.h"
#include "services/cloud/StudioCompanionBridge.h"
#include "services/cloud/StudioFrpClient.h"
#include "services/foundation/AgentSandbox.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/resources/StabilityLogStore.h"
#include "services/tools/MCPApprovalStore.h"
#include "services/workspace/ProjectVault.h"
#include "ToolLayerFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <set>

namespace {

// Every place in DUZIVE's code that writes a file only its user may read, and what it
// keeps there. Where it keeps a secret, no agent may read the file (the sandbox's hidden
// table); the rest says why it is no secret. The source scan below finds every writer of
// a private file, so a new one is added here, and so to the hidden table, or the test fails.
struct PrivateWriter {
    const char* source; // under src/
    const char* keeps;
    // Where it writes, in the test home; empty for a writer that keeps no secret.
    std::function<QStringList(const QString& project)> files;
    const char* whyNoSecret = nullptr;
};

const QString kSecretsFallback = QStringLiteral("/secrets.json");

const PrivateWriter kPrivateWriters[] = {
    {"platform/FileSecretStore.cpp", "the secrets, where no keyring answers",
     [](const QString&) { return QStringList{PlatformPaths::applicationSupport() + kSecretsFallback}; }},
    {"platform/SharedSecretStore.cpp", "the secrets, where no keyring answers (the file store it makes)",
     [](const QString&) { return QStringList{PlatformPaths::applicationSupport() + kSecretsFallback}; }},
    {"platform/UserDefaults.cpp", "the settings, with the endpoints and accounts they name",
     [](const QString&) { return QStringList{UserDefaults::standard().filePath()}; }},
    {"services/account/StudioAccountStore.cpp", "the account's session tokens",
     [](const QString&) { return QStringList{StudioAccountStore::sessionFilePath()}; }},
    {"services/workspace/ProjectVault.cpp", "the project's sealed credentials (SSH host passwords among them)",
     [](const QString& project) { return QStringList{ProjectVault::encryptedMapPath(project)}; }},
    {"services/chat/ChatSelfLearnStore.cpp", "what the chat learnt of its user",
     [](const QString&) { return QStringList{ChatSelfLearnStore::fileURL()}; }},
    {"services/resources/StabilityLogStore.cpp", "the record of crashes and their commands",
     [](const QString&) { return QStringList{StabilityLogStore::filePath()}; }},
    {"services/tools/MCPApprovalStore.cpp", "which MCP servers the user let run",
     [](const QString&) { return QStringList{MCPApprovalStore::path()}; }},
    {"services/cloud/StudioCompanionBridge.cpp", "the frames the phone is shown",
     [](const QString&) { return QStringList{StudioCompanionBridge::frameCachePath()}; }},
    {"services/cloud/StudioFrpClient.cpp", "the tunnel's configuration with its relay token, and the token",
     [](const QString&) {
         return QStringList{StudioFrpClient::shared().configurationPath(), StudioFrpClient::tokenFilePath()};
     }},
    {"platform/AtomicFileWriter.cpp", "whatever its callers write", nullptr,
     "the writer itself: each caller is a row of its own"},
    {"platform/ProcessRunnerDetached.cpp", "a program's output where its caller says (a built app's log)", nullptr,
     "what the project's own program printed, in the project"},
    {"services/ai/RouteLog.cpp", "the end-to-end test's record of model routes", nullptr,
     "written only while that test runs, with every secret masked"},
};

// Files DUZIVE only reads secrets from, which an agent must not read either.
const struct {
    const char* keeps;
    std::function<QString()> file;
} kSecretsRead[] = {
    {"the SSH host profiles and the password files they name", [] { return SSHHostRegistry::profilePath(); }},
    {"the tunnel's relay token", [] { return StudioFrpClient::tokenFilePath(); }},
};

// The checkout this test program was built from: its build folder lies in it.
QString sourceFolder()
{
    QDir folder(QCoreApplication::applicationDirPath());
    do {
        if (QFileInfo::exists(folder.filePath(QStringLiteral("src/services/foundation/AgentSandbox.cpp"))))
            return folder.filePath(QStringLiteral("src"));
    } while (folder.cdUp());
    return {};
}

class SecretFilesHiddenTest : public ToolLayerFixture {};

} // namespace

TEST_F(SecretFilesHiddenTest, EveryPrivateFileWriterIsListed)
{
    const QString src = sourceFolder();
    ASSERT_FALSE(src.isEmpty()) << "no checkout above " << QCoreApplication::applicationDirPath().toStdString();
    std::set<QString> listed;
    for (const PrivateWriter& writer : kPrivateWriters)
        listed.insert(QString::fromLatin1(writer.source));
    // A private write: through the atomic writer or JSON file in private mode, a file
    // store, or a file opened with mode 0600.
    const QRegularExpression privateWrite(QStringLiteral(R"(Mode::Private|makeFileStore\(|\b0600\b)"));
    QDirIterator sources(src, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList unlisted;
    while (sources.hasNext()) {
        const QString path = sources.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString relative = QDir(src).relativeFilePath(path);
        if (privateWrite.match(QString::fromUtf8(file.readAll())).hasMatch() && !listed.count(relative))
            unlisted << relative;
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "private files written here are not in the table (and perhaps not hidden): "
                                    << unlisted.join(QStringLiteral(", ")).toStdString();
}

TEST_F(SecretFilesHiddenTest, EverySecretFileIsOnTheHiddenTable)
{
    const QString project = testHome.home() + QStringLiteral("/DUZIVE/Projects/App");
    ASSERT_TRUE(QDir().mkpath(project));
    const QStringList hidden = AgentSandbox::hiddenEntries();
    for (const PrivateWriter& writer : kPrivateWriters) {
        if (!writer.files) {
            EXPECT_NE(writer.whyNoSecret, nullptr) << writer.source;
            continue;
        }
        for (const QString& file : writer.files(project)) {
            ASSERT_FALSE(file.isEmpty()) << writer.source;
            // A project's vault is one per project: masked in its project's commands.
            if (file.startsWith(project + QStringLiteral("/.vault/")))
                continue;
            EXPECT_TRUE(PathText::liesUnderAny(file, hidden)) << writer.keeps << ": " << file.toStdString();
        }
    }
    for (const auto& read : kSecretsRead)
        EXPECT_TRUE(PathText::liesUnderAny(read.file(), hidden)) << read.keeps << ": " << read.file().toStdString();

    // And so are they from a command in the project, its vault included.
    if (Sandbox::mechanism() == Sandbox::Mechanism::none
        || (Sandbox::mechanism() == Sandbox::Mechanism::landlock && !Sandbox::namespacesUsable()))
        return;
    const AgentSandbox::Prepared prepared = AgentSandbox::prepare(project, project, testHome.path("tmp"));
    ASSERT_TRUE(prepared.policy) << prepared.error.toStdString();
    const QStringList unreadable = prepared.policy->hidden + prepared.policy->masked;
    for (const PrivateWriter& writer : kPrivateWriters) {
        for (const QString& file : writer.files ? writer.files(project) : QStringList())
            EXPECT_TRUE(PathText::liesUnderAny(file, unreadable)) << writer.keeps << ": " << file.toStdString();
    }
}
