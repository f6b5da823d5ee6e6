#include "services/git/GitProgramKeys.h"

#include <QStringView>

namespace GitProgramKeys {

namespace {

// Keys of the form section.variable.
const char* const kPlainKeys[] = {
    "core.sshcommand",            // the ssh of every ssh transport
    "core.gitproxy",              // the proxy program of git:// connections
    "core.askpass",               // asked for a user name or password
    "core.editor",                // commit messages, rebase lists
    "core.pager",                 // any paged output
    "core.alternaterefscommand",  // run for alternates when refs are advertised
    "credential.helper",          // every credential look-up (a push over https)
    "sequence.editor",            // rebase lists
    "diff.external",              // every diff
    "gpg.program",                // signed pushes, commits and tags (push.gpgSign)
    "interactive.difffilter",     // add -p
    "imap.tunnel",                // imap-send
    "init.templatedir",           // hooks copied into a new repository
    "instaweb.httpd",             // instaweb
    "web.browser",                // help -w, instaweb
    "gui.editor",                 // git gui
    "sendemail.tocmd",            // send-email
    "sendemail.cccmd",
    "sendemail.headercmd",
    "sendemail.smtpserver",       // a path here is a sendmail-like program
};

// Keys of the form section.<subsection>.variable.
const struct {
    const char* section;
    const char* variable;
} kSubsectionKeys[] = {
    {"credential", "helper"},      // credential.<url>.helper
    {"remote", "receivepack"},     // the program a push starts on the other end (a local path: here)
    {"remote", "uploadpack"},      // the same for fetches (a lazy fetch during a push)
    {"remote", "vcs"},             // picks the remote helper git-remote-<vcs>
    {"gpg", "program"},            // gpg.<format>.program
    {"gpg", "defaultkeycommand"},  // gpg.ssh.defaultKeyCommand
    {"diff", "textconv"},
    {"diff", "command"},
    {"filter", "clean"},           // run by status, add and anything that refreshes the index
    {"filter", "smudge"},
    {"filter", "process"},
    {"merge", "driver"},
    {"mergetool", "cmd"},
    {"mergetool", "path"},
    {"difftool", "cmd"},
    {"difftool", "path"},
    {"browser", "cmd"},
    {"browser", "path"},
    {"man", "cmd"},
    {"man", "path"},
    {"guitool", "cmd"},
    {"trailer", "command"},
    {"trailer", "cmd"},
    {"tar", "command"},            // archive formats
    {"hook", "command"},           // hooks named in the configuration (newer git)
};

bool isBoolean(const QString& value)
{
    for (const char* word : {"true", "false", "yes", "no", "on", "off", "1", "0"}) {
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

struct KeyParts {
    QStringView section;
    QStringView subsection; // empty for section.variable
    QStringView variable;
    bool hasSubsection = false;
};

KeyParts partsOf(const QString& key)
{
    KeyParts parts;
    const qsizetype first = key.indexOf(QLatin1Char('.'));
    const qsizetype last = key.lastIndexOf(QLatin1Char('.'));
    if (first < 0)
        return parts;
    parts.section = QStringView(key).left(first);
    parts.variable = QStringView(key).mid(last + 1);
    if (last > first) {
        parts.hasSubsection = true;
        parts.subsection = QStringView(key).mid(first + 1, last - first - 1);
    }
    return parts;
}

} // namespace

bool namesRemoteHelper(const QString& address)
{
    // git's rule: a transport name of letters, digits, "+", "-" and ".", then "::".
    const qsizetype separator = address.indexOf(QLatin1String("::"));
    if (separator <= 0)
        return false;
    for (qsizetype i = 0; i < separator; ++i) {
        const QChar ch = address[i];
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != u'+' && ch != u'-' && ch != u'.')
            return false;
    }
    return true;
}

bool namesProgram(const QString& key, const QString& value)
{
    if (value.isEmpty())
        return false;
    const KeyParts parts = partsOf(key);
    if (parts.section.isEmpty())
        return false;

    // Any alias: one without "!" still runs git with options of its own, and "-c" among
    // them names whatever program it likes.
    if (parts.section == u"alias")
        return true;
    // pager.<command>: true or false chooses the pager, any other value is one.
    if (parts.section == u"pager" && !parts.hasSubsection)
        return !isBoolean(value);
    if (parts.section == u"submodule" && parts.hasSubsection && parts.variable == u"update")
        return value.startsWith(QLatin1Char('!'));
    // The address of a remote, or the one a rewrite leads to, may name a remote helper.
    if (parts.section == u"remote" && parts.hasSubsection && (parts.variable == u"url" || parts.variable == u"pushurl"))
        return namesRemoteHelper(value);
    if (parts.section == u"url" && parts.hasSubsection
        && (parts.variable == u"insteadof" || parts.variable == u"pushinsteadof"))
        return namesRemoteHelper(parts.subsection.toString());
    if ((parts.section == u"branch" && parts.hasSubsection
         && (parts.variable == u"remote" || parts.variable == u"pushremote"))
        || key == QLatin1String("remote.pushdefault"))
        return namesRemoteHelper(value);

    if (!parts.hasSubsection) {
        for (const char* plain : kPlainKeys) {
            if (key == QLatin1String(plain))
                return key != QLatin1String("sendemail.smtpserver") || value.contains(QLatin1Char('/'));
        }
        return false;
    }
    for (const auto& entry : kSubsectionKeys) {
        if (parts.section == QLatin1String(entry.section) && parts.variable == QLatin1String(entry.variable))
            return true;
    }
    return false;
}

} // namespace GitProgramKeys
