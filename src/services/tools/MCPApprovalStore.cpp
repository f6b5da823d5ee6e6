#include "services/tools/MCPApprovalStore.h"

#include "platform/Crypto.h"
#include "platform/JsonFile.h"
#include "platform/StoredKey.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"
#include "services/tools/MCPServerFiles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <mutex>

namespace MCPApprovalStore {

namespace {

const QString kDecisionKey = QStringLiteral("decision");
const QString kCommandKey = QStringLiteral("command");
const QString kArgsKey = QStringLiteral("args");
const QString kEnvironmentKey = QStringLiteral("environment");
const QString kFilesKey = QStringLiteral("files");
const QString kMacKey = QStringLiteral("mac");

// One read-change-write at a time, so that two answers given at once both stay.
std::mutex& fileMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString decisionText(Decision decision)
{
    return decision == Decision::allowed ? QStringLiteral("allowed") : QStringLiteral("refused");
}

std::optional<Decision> decisionFromText(const QString& text)
{
    if (text == QLatin1String("allowed"))
        return Decision::allowed;
    if (text == QLatin1String("refused"))
        return Decision::refused;
    return std::nullopt;
}

QJsonObject filesOf(const MCPClient::ServerConfig& server)
{
    QJsonObject files;
    const QMap<QString, QString> digests = MCPServerFiles::digests(server);
    for (auto it = digests.cbegin(); it != digests.cend(); ++it)
        files.insert(it.key(), it.value());
    return files;
}

// The command line an answer is given for, with the digest of each file it runs (the
// program, a script): an answer covers what runs, not only how it is named. Environment
// values are kept as digests: a changed value still tells, and the file holds no token of
// the server list.
QJsonObject commandLineOf(const MCPClient::ServerConfig& server, const QJsonObject& files)
{
    QJsonObject environment;
    for (auto it = server.env.cbegin(); it != server.env.cend(); ++it)
        environment.insert(it.key(), QString::fromLatin1(Crypto::sha256(it.value().toUtf8()).toHex()));
    return QJsonObject{
        {kCommandKey, server.command},
        {kArgsKey, QJsonArray::fromStringList(server.args)},
        {kEnvironmentKey, environment},
        {kFilesKey, files},
    };
}


std::optional<QByteArray> approvalKey()
{
    return StoredKey::loadOrCreate(QString::fromLatin1(kKeyService), QString::fromLatin1(kKeyAccount));
}

// The MAC of one answer: the name, the decision and the command line, in one JSON array
// (compact, object keys sorted), so that no two different answers share a message.
QByteArray approvalMac(const QString& name, const QString& decision, const QJsonObject& commandLine,
                       const QByteArray& key)
{
    const QJsonArray message{QStringLiteral("mcp-server-approval/1"), name, decision, commandLine};
    return Crypto::hmacSha256(QJsonDocument(message).toJson(QJsonDocument::Compact), key);
}

bool macFits(const QJsonObject& answer, const QString& name, const QJsonObject& commandLine, const QByteArray& key)
{
    const QByteArray stored = QByteArray::fromHex(answer.value(kMacKey).toString().toLatin1());
    return !stored.isEmpty()
        && Crypto::equalInConstantTime(stored, approvalMac(name, answer.value(kDecisionKey).toString(), commandLine, key));
}

// The recorded answers by server name; empty when there are none or the file is damaged.
QJsonObject readAnswers()
{
    const JsonFile::ReadResult read = JsonFile::read(path(), JsonFile::Shape::Object);
    if (read.state == JsonFile::ReadResult::State::Damaged) {
        StudioLog::warn(QStringLiteral("MCP server approvals: %1 could not be read (%2); it was set aside%3. "
                                       "No MCP server counts as approved until the user approves it again.")
                            .arg(path(), read.error,
                                 read.setAsidePath.isEmpty() ? QString() : QStringLiteral(" as ") + read.setAsidePath));
    }
    return read.loaded() ? read.document.object() : QJsonObject();
}

QJsonObject recordedAnswer(const QString& name)
{
    std::lock_guard lock(fileMutex());
    return readAnswers().value(name).toObject();
}

} // namespace

QString path()
{
    return QFileInfo(MCPClient::configPath()).absolutePath() + QStringLiteral("/mcp-server-approvals.json");
}

std::optional<Decision> decisionFor(const MCPClient::ServerConfig& server)
{
    const QJsonObject answer = recordedAnswer(server.name);
    const QJsonObject commandLine = commandLineOf(server, filesOf(server));
    for (auto it = commandLine.begin(); it != commandLine.end(); ++it) {
        if (answer.value(it.key()) != it.value())
            return std::nullopt;
    }
    const std::optional<Decision> decision = decisionFromText(answer.value(kDecisionKey).toString());
    if (!decision)
        return std::nullopt;
    const std::optional<QByteArray> key = approvalKey();
    if (!key) {
        StudioLog::warn(QStringLiteral("MCP server approvals: the answer for '%1' could not be checked: the secret "
                                       "store gave no key. The user is asked again.")
                            .arg(SecretRedactor::redact(server.name)));
        return std::nullopt;
    }
    if (!macFits(answer, server.name, commandLine, *key)) {
        StudioLog::warn(QStringLiteral("MCP server approvals: the answer for '%1' in %2 was not made by this DUZIVE "
                                       "(its MAC is missing or wrong); the user is asked again.")
                            .arg(SecretRedactor::redact(server.name), path()));
        return std::nullopt;
    }
    return decision;
}

QStringList changedFiles(const MCPClient::ServerConfig& server)
{
    const QJsonObject answer = recordedAnswer(server.name);
    if (answer.isEmpty())
        return {};
    // Only an answer for this very command line tells which of its files changed.
    const QJsonObject recorded = answer.value(kFilesKey).toObject();
    const QJsonObject sameLine = commandLineOf(server, recorded);
    for (auto it = sameLine.begin(); it != sameLine.end(); ++it) {
        if (answer.value(it.key()) != it.value())
            return {};
    }
    const QJsonObject files = filesOf(server);
    QStringList changed;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (recorded.value(it.key()) != it.value())
            changed << it.key();
    }
    return changed;
}

bool record(const MCPClient::ServerConfig& server, Decision decision)
{
    const std::optional<QByteArray> key = approvalKey();
    if (!key) {
        StudioLog::warn(QStringLiteral("MCP server approvals: the answer for '%1' was not saved: the secret store "
                                       "gave no key to sign it with. The user is asked again next time.")
                            .arg(SecretRedactor::redact(server.name)));
        return false;
    }
    const QJsonObject commandLine = commandLineOf(server, filesOf(server));
    QJsonObject answer = commandLine;
    answer.insert(kDecisionKey, decisionText(decision));
    answer.insert(kMacKey,
                  QString::fromLatin1(approvalMac(server.name, decisionText(decision), commandLine, *key).toHex()));

    std::lock_guard lock(fileMutex());
    QJsonObject answers = readAnswers();
    answers.insert(server.name, answer);
    const tl::expected<void, QString> written =
        JsonFile::write(path(), QJsonDocument(answers), JsonFile::Mode::Private, QJsonDocument::Indented);
    if (written)
        return true;
    StudioLog::warn(QStringLiteral("MCP server approvals: the answer for '%1' could not be saved to %2 (%3).")
                        .arg(SecretRedactor::redact(server.name), path(), written.error()));
    return false;
}

} // namespace MCPApprovalStore
