#include "services/workspace/VaultUpdater.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/Text.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/VaultRequestIntent.h"
#include "services/tools/SshLogin.h"
#include "services/workspace/CredentialProvider.h"
#include "services/workspace/ProjectVault.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <algorithm>

namespace VaultUpdater {

using VaultRequestIntent::looksLikeCredentialIntent;
using VaultRequestIntent::looksLikeVaultListIntent;

namespace {

enum class VaultFormGroups { secretUserHost, hostUserSecret, userHostSecret, secretOnly, nameSecret };

struct VaultCredentialForm {
    const char* pattern;
    VaultFormGroups groups;
};

// The ICU forms read the same on PCRE once \w and \d take Unicode properties.
const VaultCredentialForm kVaultCredentialForms[] = {
    {R"((?i)password\s+is\s+(\S+)\s+for\s+(\w+)@([\d\.]+))", VaultFormGroups::secretUserHost},
    {R"((?i)(?:here\s+is\s+)?(?:ip|host)\s+([\d\.]+)\s+login\s+(\w+)\s+password\s+(\S+))",
     VaultFormGroups::hostUserSecret},
    {R"((?i)(?:save|store|remember)\s+password\s+(\S+)\s+(?:for|to)\s+(\w+)@([\d\.]+))",
     VaultFormGroups::secretUserHost},
    {R"((?i)password\s+for\s+(\w+)@([\d\.]+)\s+is\s+(\S+))", VaultFormGroups::userHostSecret},
    {R"((?i)api[_\s-]?key\s+(?:is|:)\s+(\S+))", VaultFormGroups::secretOnly},
    {R"((?i)vault\s+save\s+(\S+)\s+(\S+))", VaultFormGroups::nameSecret},
};

std::optional<VaultEntry> vaultParseForm(const VaultCredentialForm& form, const QString& text)
{
    static thread_local QHash<const char*, QRegularExpression> compiled;
    auto it = compiled.find(form.pattern);
    if (it == compiled.end())
        it = compiled.insert(form.pattern, QRegularExpression(QString::fromUtf8(form.pattern),
                                                              QRegularExpression::UseUnicodePropertiesOption));
    if (!it->isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = it->match(text);
    if (!match.hasMatch())
        return std::nullopt;
    VaultEntry parsed;
    const auto ssh = [&parsed](const QString& user, const QString& host, const QString& secret) {
        parsed.name = QStringLiteral("SSH ") + user + QLatin1Char('@') + host;
        parsed.category = VaultCategory::sshKeys;
        parsed.host = host;
        parsed.username = user;
        parsed.secret = secret;
    };
    switch (form.groups) {
    case VaultFormGroups::secretUserHost:
        ssh(match.captured(2), match.captured(3), match.captured(1));
        break;
    case VaultFormGroups::hostUserSecret:
        ssh(match.captured(2), match.captured(1), match.captured(3));
        break;
    case VaultFormGroups::userHostSecret:
        ssh(match.captured(1), match.captured(2), match.captured(3));
        break;
    case VaultFormGroups::secretOnly:
        parsed.name = QStringLiteral("API Token");
        parsed.category = VaultCategory::apiTokens;
        parsed.secret = match.captured(1);
        // The request stays as the note, without the key in it, whatever else it names.
        parsed.notes = SecretRedactor::redact(QString(text).replace(parsed.secret, QStringLiteral("[SECRET_REDACTED]")));
        break;
    case VaultFormGroups::nameSecret:
        parsed.name = match.captured(1);
        parsed.category = VaultCategory::other;
        parsed.secret = match.captured(2);
        break;
    }
    return parsed;
}

// The login check of an SSH entry, with its password, through the registered SSH login:
// whether "vault-ok" came back. Without a login every check fails.
bool vaultVerifyLogin(const VaultEntry& entry, const CancelToken* cancel)
{
    const std::shared_ptr<SshLogin> login = SshLogin::registered();
    if (!login)
        return false;
    const QString user = entry.username.value_or(QStringLiteral("root"));
    const QString output = login->run(*entry.host, user, QStringLiteral("echo vault-ok"), QString(), entry.secret, cancel);
    return output.contains(QLatin1String("vault-ok")) && !output.startsWith(QLatin1String("Error"));
}

QString vaultEntryLine(const VaultEntry& entry)
{
    QString line = QStringLiteral("\u2022 **") + entry.name + QStringLiteral("** [") + vaultCategoryTitle(entry.category)
        + QLatin1Char(']');
    if (entry.host)
        line += QStringLiteral(" — ") + *entry.host;
    if (entry.username)
        line += QStringLiteral(" (") + *entry.username + QLatin1Char(')');
    return line + QStringLiteral(" · secret ") + CredentialProvider::maskedSecret(entry.secret);
}

} // namespace

std::optional<VaultEntry> parse(const QString& prompt)
{
    const QString text = Text::trimmed(prompt);
    for (const VaultCredentialForm& form : kVaultCredentialForms) {
        if (std::optional<VaultEntry> parsed = vaultParseForm(form, text))
            return parsed;
    }
    return std::nullopt;
}

bool handsOverCredential(const QString& prompt)
{
    const QString lower = prompt.toLower();
    return !looksLikeVaultListIntent(lower) && looksLikeCredentialIntent(lower) && parse(prompt).has_value();
}

std::optional<UpdateResult> processIfCredentialIntent(const QString& prompt, const QString& projectRoot,
                                                      bool verifySSH, const CancelToken* cancel)
{
    const QString lower = prompt.toLower();
    if (looksLikeVaultListIntent(lower) || !looksLikeCredentialIntent(lower))
        return std::nullopt;
    const std::optional<VaultEntry> parsed = parse(prompt);
    if (!parsed)
        return std::nullopt;

    VaultEntry entry = *parsed;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    entry.updatedAt = Clock::shared().now();

    std::optional<bool> verified;
    if (verifySSH && entry.host && !entry.host->isEmpty() && entry.category == VaultCategory::sshKeys) {
        verified = vaultVerifyLogin(entry, cancel);
        if (*verified) {
            QStringList notes;
            if (entry.notes && !entry.notes->isEmpty())
                notes.append(*entry.notes);
            notes.append(QStringLiteral("SSH verified ") + DateCodec::toIso8601(Clock::shared().now()));
            entry.notes = notes.join(QStringLiteral(" \u00B7 "));
        }
    }

    if (!ProjectVault::upsert(entry, projectRoot))
        return UpdateResult{entry, QStringLiteral("❌ Failed to save credential to vault."), verified, false};

    QStringList lines{QStringLiteral("🔐 **Saved to project vault** — `") + entry.name + QLatin1Char('`')};
    if (entry.host)
        lines.append(QStringLiteral("Host: ") + *entry.host);
    if (entry.username)
        lines.append(QStringLiteral("User: ") + *entry.username);
    lines.append(QStringLiteral("Secret: [SECRET_REDACTED]"));
    if (verified)
        lines.append(*verified ? QStringLiteral("✅ SSH login verified")
                               : QStringLiteral("⚠️ SSH verification failed — entry saved anyway"));
    return UpdateResult{entry, lines.join(QLatin1Char('\n')), verified, true};
}

QString formatVaultList(const QString& projectRoot)
{
    QList<VaultEntry> entries = ProjectVault::loadEntries(projectRoot);
    QStringList lines;
    if (entries.isEmpty()) {
        lines.append(QStringLiteral("🔐 Project vault is empty. Say e.g. \"password is s3cret-pass for deploy@10.0.0.5\" "
                                    "to save an SSH entry."));
    } else {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const VaultEntry& a, const VaultEntry& b) { return a.updatedAt > b.updatedAt; });
        lines.append(QStringLiteral("🔐 **Project vault** (") + QString::number(entries.size())
                     + QStringLiteral(" entries)"));
        for (const VaultEntry& entry : std::as_const(entries))
            lines.append(vaultEntryLine(entry));
    }
    if (const std::optional<QString> plain = ProjectVault::strayPlainMapPath(projectRoot))
        lines.append(QStringLiteral("⚠️ Not imported: `") + *plain
                     + QStringLiteral("` is a plain credentials file beside the sealed vault. DUZIVE takes no "
                                      "credentials from a file it did not seal itself, so it was left in place. If "
                                      "its credentials are yours, give them to DUZIVE in the chat, then delete the "
                                      "file."));
    return lines.join(QLatin1Char('\n'));
}

} // namespace VaultUpdater
