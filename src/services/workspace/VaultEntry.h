#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The kind of a stored credential; the raw value is what the vault file holds.
enum class VaultCategory { sshKeys, loginServices, apiTokens, adminPasswords, other };
QString toRaw(VaultCategory category);
std::optional<VaultCategory> vaultCategoryFromRaw(const QString& raw);
// The name the views and the chat show.
QString vaultCategoryTitle(VaultCategory category);

// One credential of a project's vault. The secret is in clear here and only here: it
// is sealed in the vault file and never shown.
struct VaultEntry {
    QString id;
    QString name;
    VaultCategory category = VaultCategory::other;
    std::optional<QString> host;
    std::optional<QString> username;
    QString secret;
    std::optional<QString> notes;
    QDateTime updatedAt;
    bool operator==(const VaultEntry&) const = default;

    // "id", "name", "category", "secret", "updatedAt" (seconds since 2001) always;
    // "host", "username", "notes" only when present.
    QJsonObject toJson() const;
    // None for a missing required key, a wrong JSON type or an unknown category.
    static std::optional<VaultEntry> fromJson(const QJsonObject& json);
};
