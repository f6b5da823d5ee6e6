#include "services/workspace/VaultEntry.h"

#include "platform/DateCodec.h"
#include "platform/JsonFields.h"

#include <QJsonValue>

namespace {

struct VaultCategoryNames {
    VaultCategory category;
    const char* raw;
    const char* title;
};

constexpr VaultCategoryNames kVaultCategoryNames[] = {
    {VaultCategory::sshKeys, "SSH_KEYS", "SSH Keys"},
    {VaultCategory::loginServices, "LOGIN_SERVICES", "Login Services"},
    {VaultCategory::apiTokens, "API_TOKENS", "API Tokens"},
    {VaultCategory::adminPasswords, "ADMIN_PASSWORDS", "Admin Passwords"},
    {VaultCategory::other, "OTHER", "Other"},
};

const VaultCategoryNames& vaultCategoryNames(VaultCategory category)
{
    for (const VaultCategoryNames& names : kVaultCategoryNames) {
        if (names.category == category)
            return names;
    }
    return kVaultCategoryNames[4];
}

} // namespace

QString toRaw(VaultCategory category)
{
    return QString::fromLatin1(vaultCategoryNames(category).raw);
}

std::optional<VaultCategory> vaultCategoryFromRaw(const QString& raw)
{
    for (const VaultCategoryNames& names : kVaultCategoryNames) {
        if (raw == QLatin1String(names.raw))
            return names.category;
    }
    return std::nullopt;
}

QString vaultCategoryTitle(VaultCategory category)
{
    return QString::fromLatin1(vaultCategoryNames(category).title);
}

QJsonObject VaultEntry::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("category"), toRaw(category)},
        {QStringLiteral("secret"), secret},
        {QStringLiteral("updatedAt"), DateCodec::toReferenceSeconds(updatedAt)},
    };
    if (host)
        json.insert(QStringLiteral("host"), *host);
    if (username)
        json.insert(QStringLiteral("username"), *username);
    if (notes)
        json.insert(QStringLiteral("notes"), *notes);
    return json;
}

std::optional<VaultEntry> VaultEntry::fromJson(const QJsonObject& json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue name = json.value(QStringLiteral("name"));
    const QJsonValue category = json.value(QStringLiteral("category"));
    const QJsonValue secret = json.value(QStringLiteral("secret"));
    const QJsonValue updatedAt = json.value(QStringLiteral("updatedAt"));
    if (!id.isString() || !name.isString() || !category.isString() || !secret.isString() || !updatedAt.isDouble())
        return std::nullopt;
    const std::optional<VaultCategory> kind = vaultCategoryFromRaw(category.toString());
    if (!kind)
        return std::nullopt;
    VaultEntry entry;
    entry.id = id.toString();
    entry.name = name.toString();
    entry.category = *kind;
    entry.secret = secret.toString();
    entry.updatedAt = DateCodec::fromReferenceSeconds(updatedAt.toDouble());
    if (!JsonFields::readOptionalText(json, "host", entry.host)
        || !JsonFields::readOptionalText(json, "username", entry.username)
        || !JsonFields::readOptionalText(json, "notes", entry.notes))
        return std::nullopt;
    return entry;
}
