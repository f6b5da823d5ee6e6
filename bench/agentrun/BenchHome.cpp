#include "BenchHome.h"

#include <string_view>

#include "services/chat/ChatSessionStore.h"
#include "support/TestChatMessage.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

namespace {

QJsonObject entry(const char* type, const QJsonValue& value)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("value"), value}};
}

} // namespace

BenchHome::BenchHome(const QString& root, int modelPort) : m_root(root)
{
    for (const char* folder : {".config/DUZIVE", ".local/share", ".local/state", ".cache"}) {
        if (!QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(folder)))
            return;
    }
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::number(modelPort);
    const QJsonObject values{
        {QStringLiteral("duzive.ai.lanHost"), entry("string", QStringLiteral("127.0.0.1"))},
        {QStringLiteral("duzive.ai.lanOllamaPort"), entry("int", modelPort)},
        {QStringLiteral("duzive.ai.localOllamaPort"), entry("int", modelPort)},
        {QStringLiteral("duzive.ai.publicChatBase"), entry("string", base)},
        {QStringLiteral("duzive.ai.legacyGatewayBase"), entry("string", base + QStringLiteral("/api/v1"))},
        {QStringLiteral("duzive.mobile.lanServerBase"), entry("string", base)},
        {QStringLiteral("duzive.mobile.cloudApiBase"), entry("string", base)},
        {QStringLiteral("ws.hyperArmyEnabled"), entry("bool", false)},
        {QStringLiteral("ws.workerCount"), entry("int", 1)},
        {QStringLiteral("duzive.agentCpuCapPercent"), entry("double", 100000.0)},
    };
    // A home seeded before (the chat history) keeps the values its start wrote.
    const QString path = root + QStringLiteral("/.config/DUZIVE/defaults.json");
    QJsonObject merged;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly))
        merged = QJsonDocument::fromJson(existing.readAll()).object();
    for (auto value = values.begin(); value != values.end(); ++value)
        merged.insert(value.key(), value.value());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(merged).toJson());
    m_ok = file.commit();
}

void BenchHome::enter() const
{
    // A child started by hand on a display (QT_QPA_PLATFORM=xcb) keeps it, to be watched.
    const bool watched = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    for (const char* name : {"XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!watched || std::string_view(name) != "DISPLAY")
            qunsetenv(name);
    }
    const QByteArray root = QFile::encodeName(m_root);
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_STATE_HOME", root + "/.local/state");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    if (!watched)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DUZIVE_SKIP_INSTALL_GATE", "1");
    qputenv("LANG", "C.UTF-8");
}

bool BenchHome::seedHistory(int chats, int longChat)
{
    ChatSessionStore store;
    QDateTime date = QDateTime::currentDateTimeUtc().addDays(-30);
    for (int chat = 0; chat < chats; ++chat) {
        date = date.addSecs(60);
        const QList<StoredChatMessage> messages{
            testStoredChatMessage(QStringLiteral("user"), QStringLiteral("Question %1: what does the notes file hold?").arg(chat), date),
            testStoredChatMessage(QStringLiteral("assistant"), QStringLiteral("It lists the milk and the bread (answer %1).").arg(chat), date)};
        store.saveMessages(messages, QUuid::createUuid(), std::nullopt, QStringLiteral("Chat %1").arg(chat));
    }
    QList<StoredChatMessage> messages;
    messages.reserve(longChat);
    for (int i = 0; i < longChat; ++i) {
        date = date.addSecs(1);
        const bool user = i % 2 == 0;
        messages.append(testStoredChatMessage(
            user ? QStringLiteral("user") : QStringLiteral("assistant"),
            user ? QStringLiteral("Step %1: add the next section to the notes.").arg(i)
                 : QStringLiteral("Added section %1 to notes.md with **three** items:\n- milk\n- bread\n- `eggs`\n").arg(i),
            date));
    }
    const QUuid longID = QUuid::createUuid();
    store.saveMessages(messages, longID, std::nullopt, QStringLiteral("The long chat"));
    return store.lastActiveSessionID() == longID;
}
