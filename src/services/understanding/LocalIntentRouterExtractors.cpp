// Tool arguments that sit inside a request: a web address, an image file, a bare site
// name, an SSH target with its command.
#include "services/understanding/LocalIntentRouter.h"

#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/understanding/RequestFacts.h"

#include <QDir>
#include <QRegularExpression>

namespace LocalIntentRouter {

namespace {

// The vendor cloud's domain: the chat gateway's host without its first label.
QString vendorCloudDomain(const RequestFacts& facts)
{
    const QString host = facts.publicChatHost();
    const qsizetype dot = host.indexOf(u'.');
    return dot >= 0 && host.indexOf(u'.', dot + 1) >= 0 ? host.mid(dot + 1) : host;
}

// A user name ssh cannot read as an option.
bool isSafeSSHUser(const QString& user)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    return safe.match(user).hasMatch();
}

} // namespace

std::optional<QString> extractURL(const QString& text)
{
    if (const auto written = firstMatch(QStringLiteral(R"((https?://[^\s]+))"), text)) {
        return KeywordMatch::trimmedWhere(*written, [](QChar c) { return c == u'.' || c == u',' || c == u')'; });
    }
    if (const auto site = firstMatch(
            QStringLiteral(R"((?i)(?:open|go to|navigate to|browse|inspect|audit|fix)\s+(?:the\s+)?(?:site\s+)?([a-z0-9][-a-z0-9.]*\.[a-z]{2,}(?:/[^\s]+)?))"),
            text)) {
        return site->startsWith(QLatin1String("http")) ? *site : QStringLiteral("https://") + *site;
    }
    return std::nullopt;
}

std::optional<QString> extractImagePath(const QString& text)
{
    // A home-relative path is looked for first: the absolute pattern would otherwise
    // take the "/name.png" tail of "Desktop/name.png" as a root-level file.
    static const QRegularExpression homeRelative(
        QStringLiteral(R"(((?:Desktop|Documents)/[^\s'"]+\.(?:png|jpg|jpeg|webp|gif)))"));
    static const QRegularExpression absolute(QStringLiteral(R"(([~/][^\s'"]+\.(?:png|jpg|jpeg|webp|gif)))"));
    const QRegularExpressionMatch relative = homeRelative.match(text);
    const QRegularExpressionMatch rooted = absolute.match(text);
    // "~/Desktop/x.png" and "/home/me/Documents/x.png" are rooted paths that merely
    // contain the folder name: the rooted match starts before the relative one.
    if (relative.hasMatch() && (!rooted.hasMatch() || rooted.capturedStart(1) >= relative.capturedStart(1)))
        return WorkspaceBoundaryGuard::normalizeWorkspacePath(QStringLiteral("~/") + relative.captured(1));
    if (rooted.hasMatch())
        return WorkspaceBoundaryGuard::normalizeWorkspacePath(rooted.captured(1));
    return std::nullopt;
}

std::optional<QString> extractBareDomain(const QString& text)
{
    const auto domain = firstMatch(QStringLiteral(R"(([a-z0-9][-a-z0-9.]*\.[a-z]{2,}(?:/[^\s,]+)?))"), text.toLower());
    return domain ? std::optional<QString>(QStringLiteral("https://") + *domain) : std::nullopt;
}

std::optional<QVariantMap> parseSSH(const QString& text)
{
    const std::shared_ptr<RequestFacts> facts = RequestFacts::registered();
    QString host = firstMatch(QStringLiteral(R"((\d{1,3}(?:\.\d{1,3}){3}))"), text).value_or(QString());
    if (host.isEmpty() && facts && text.contains(vendorCloudDomain(*facts), Qt::CaseInsensitive))
        host = facts->lanHostAddress();
    if (host.isEmpty())
        return std::nullopt;
    QString user = firstMatch(QStringLiteral(R"((?i)(?:user|as)\s+([\w-]+))"), text).value_or(QString());
    // ssh would read "-oProxyCommand=…" as an option; such a "user" is dropped, not fixed.
    const bool unsafeUserWritten = !user.isEmpty() && !isSafeSSHUser(user);
    if (unsafeUserWritten)
        user.clear();
    QString command = firstMatch(QStringLiteral(R"((?i)(?:run|execute|command)\s+['"]?(.+?)['"]?\s*$)"), text)
                          .value_or(QString());
    if (command.isEmpty())
        command = QStringLiteral("echo vodozev-ok");
    const RequestFacts::SshHostDefaults profile = facts ? facts->sshHostDefaults(host) : RequestFacts::SshHostDefaults{};
    if (user.isEmpty() && !unsafeUserWritten && isSafeSSHUser(profile.user))
        user = profile.user;
    QVariantMap args{{QStringLiteral("host"), host}, {QStringLiteral("user"), user}, {QStringLiteral("command"), command}};
    if (!profile.identityFile.isEmpty())
        args.insert(QStringLiteral("identity_file"), QString(profile.identityFile).replace(u'~', QDir::homePath()));
    return args;
}

} // namespace LocalIntentRouter
