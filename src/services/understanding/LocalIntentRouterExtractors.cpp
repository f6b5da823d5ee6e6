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

// What the words "run", "execute" or "command" introduce.
struct NamedCommand {
    bool asked = false;          // one of the words is there
    std::optional<QString> text; // the command line, when the user named one plainly
};

// Words of a sentence that no command line typed without quotes holds: "run the
// backup and tell me how it went" is a wish for the model to read, not a command.
bool readsAsSentence(const QString& rest)
{
    static const QSet<QString> prose{
        QStringLiteral("and"),  QStringLiteral("then"),  QStringLiteral("please"), QStringLiteral("me"),
        QStringLiteral("my"),   QStringLiteral("the"),   QStringLiteral("what"),   QStringLiteral("which"),
        QStringLiteral("how"),  QStringLiteral("why"),   QStringLiteral("tell"),   QStringLiteral("whether"),
        QStringLiteral("you"),  QStringLiteral("your"),  QStringLiteral("it"),     QStringLiteral("is"),
        QStringLiteral("are"),  QStringLiteral("if"),    QStringLiteral("so"),     QStringLiteral("see"),
    };
    static const QRegularExpression whitespace(QStringLiteral(R"(\s+)"));
    for (const QString& word : rest.toLower().split(whitespace, Qt::SkipEmptyParts)) {
        if (prose.contains(KeywordMatch::trimmedWhere(word, [](QChar c) { return c.isPunct(); })))
            return true;
    }
    return false;
}

// The command after the first "run", "execute" or "command": the text in quotes right
// after it (whatever follows the closing quote), else the rest of the request when it
// reads as one command line; none when it reads as a sentence or is empty.
NamedCommand namedCommand(const QString& text)
{
    static const QRegularExpression word(QStringLiteral(R"((?i)(?:run|execute|command)\s+)"));
    const QRegularExpressionMatch match = word.match(text);
    if (!match.hasMatch())
        return {};
    NamedCommand named{true, std::nullopt};
    const qsizetype start = match.capturedEnd(0);
    const QChar open = start < text.size() ? text.at(start) : QChar();
    if (open == u'"' || open == u'\'' || open == u'`') {
        const qsizetype close = text.indexOf(open, start + 1);
        if (close > start + 1) {
            named.text = text.mid(start + 1, close - start - 1).trimmed();
            if (named.text->isEmpty())
                named.text.reset();
            return named;
        }
    }
    QString rest = text.mid(start).trimmed();
    rest = KeywordMatch::trimmedWhere(rest, [](QChar c) { return c == u'"' || c == u'\'' || c.isSpace(); });
    if (!rest.isEmpty() && !readsAsSentence(rest))
        named.text = rest;
    return named;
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
    // Only a command the user named runs remotely; a request that asks for one in other
    // words goes to the model, which can ask. Without any, the login alone is checked.
    const NamedCommand named = namedCommand(text);
    if (named.asked && !named.text)
        return std::nullopt;
    const QString command = named.text.value_or(QStringLiteral("echo vodozev-ok"));
    const RequestFacts::SshHostDefaults profile = facts ? facts->sshHostDefaults(host) : RequestFacts::SshHostDefaults{};
    if (user.isEmpty() && !unsafeUserWritten && isSafeSSHUser(profile.user))
        user = profile.user;
    QVariantMap args{{QStringLiteral("host"), host}, {QStringLiteral("user"), user}, {QStringLiteral("command"), command}};
    if (!profile.identityFile.isEmpty())
        args.insert(QStringLiteral("identity_file"), QString(profile.identityFile).replace(u'~', QDir::homePath()));
    return args;
}

} // namespace LocalIntentRouter
