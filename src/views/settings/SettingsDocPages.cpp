/*
 * Supplies the built-in documentation as Markdown and converts a small part of Markdown to HTML.
 * pages() gathers the texts, each made by its own function, which fills in hosts, paths and
 * platform wording at the time of the call. inlineMarkdownHtml() is independent of them: it takes
 * a string and goes through it once, character by character. It knows headings, bold and code
 * spans, and passes list dashes and table bars through as plain text.
 */
#include "views/settings/SettingsDocPages.h"

#include "services/account/DuziveServerProfile.h"
#include "services/ai/AIEndpoints.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/foundation/PlatformWords.h"
#include "services/tools/LoginShell.h"

#include <QFileInfo>

#include <QUrl>

namespace SettingsDocPages {

namespace {

QString welcomeBody()
{
    // The numbers refer to the order of the arguments, not to their place in the text, which is
    // why %3 may come first. All four are replaced in one pass, so a percent sign inside an
    // inserted value is not expanded again.
    return QStringLiteral(
        "# DUZIVE Studio Documentation\n\n"
        "DUZIVE Studio is your own AI code editor. The tools run %3; the models run on servers you "
        "control: the LAN inference host (%1) and the %2 cloud.\n\n"
        "## Quick start\n"
        "1. Open **DUZIVE Studio** from %4 or its launcher on the Desktop.\n"
        "2. Settings → Models → **Test Connection**.\n"
        "3. In the agent panel, type a task and press **Enter**.\n"
        "4. The agent runs tools by itself: files, terminal, SSH, browser.\n\n"
        "## What you can do\n"
        "- **Files**: `.py`, `.html`, `.sh`, `.ino`, `.swift` and whole projects\n"
        "- **Apple apps**: scaffold and `xcodebuild`\n"
        "- **Arduino** sketches\n"
        "- **SSH deployment** to a cloud VM or a home server\n"
        "- **Browser automation**: navigate, fill forms, click\n"
        "- **3D game scaffolds**: Godot, Web3D, SceneKit\n"
        "- **Media**: story videos and images (needs the GPU server)\n")
        .arg(AIClient::lanHostAddress(), vendorDomain(), PlatformWords::onThisMachine(),
             PlatformWords::applicationsMenu());
}

// The step counts of the two modes are plain text, not read from the agent's settings, so they
// have to be edited here when the limits change.
QString agentBody()
{
    return QStringLiteral(
        "# Agent\n\n"
        "The agent panel runs %2 and executes tools — it does not just chat.\n\n"
        "## Modes\n"
        "- **Fast**: 12 steps, quick tasks\n"
        "- **Max**: 48 steps, full projects\n\n"
        "## Chat controls\n"
        "- **Enter**: send, or queue while the agent is busy\n"
        "- **Stop**: cancel the current job\n"
        "- **Queue**: type the next task while the agent runs; it is sent when the current one finishes\n"
        "- **Reapply**: right-click one of your messages to re-run from that point\n"
        "- **Edit queue**: change a queued message before it is sent\n"
        "- **Clear chat**: start a fresh conversation\n\n"
        "## Direct actions (instant, no AI wait)\n"
        "- `create folder on my desktop called Demo`\n"
        "- `create an arduino project` / `create an apple app` / `create a python project`\n"
        "- `open %1` (any web site)\n")
        .arg(vendorDomain(), PlatformWords::onThisMachine());
}

// Only the host address and the domain are looked up. The profile name, port 11434 and the model
// name are literal text and don't follow a change of the default profile.
QString modelsBody()
{
    return QStringLiteral(
        "# Models & Pricing\n\n"
        "The default profile **DUZIVE Smart** uses the Ollama server of the LAN inference host (`%1:11434`, "
        "model `qwen2.5-coder:7b`), with the %2 cloud's Open WebUI endpoint as fallback.\n\n"
        "## Add Google VM\n"
        "1. Settings → Models → **Add Model Server**\n"
        "2. Provider: **OpenAI API**\n"
        "3. Base URL: `http://<VM-IP>:8080/v1`\n"
        "4. Paste the API key if the server needs one\n"
        "5. **Test Connection**\n\n"
        "VM set-up notes: `~/Desktop/GOOGLE_VM_SETUP.md`\n")
        .arg(AIClient::lanHostAddress(), vendorDomain());
}

QString toolsBody()
{
    // Only the file name of the login shell is shown: a path of /bin/zsh makes the row read "run
    // zsh", followed by the platform's wording for this machine.
    return QStringLiteral(
        "# Tools\n\n"
        "| Tool | What it does |\n"
        "|------|--------------|\n"
        "| `create_directory` | make folders |\n"
        "| `write_file` | create any file |\n"
        "| `scaffold_project` | full project: apple, python, arduino, html… |\n"
        "| `build_project` | compile / verify |\n"
        "| `run_terminal` | run %1 %2 |\n"
        "| `ssh_run` | remote commands |\n"
        "| `browser_navigate` | open a URL in the built-in browser |\n"
        "| `browser_snapshot` | read the page for automation |\n"
        "| `browser_fill` / `browser_click` | form automation |\n"
        "| `scaffold_3d_game` | game projects |\n")
        .arg(QFileInfo(ToolExecutor::loginShell()).fileName(), PlatformWords::onThisMachine());
}

// The one page without placeholders, so its text is returned as it stands.
QString browserBody()
{
    return QStringLiteral(
        "# Browser Automation\n\n"
        "1. The agent calls `browser_navigate` and the page opens in the **Browser** panel.\n"
        "2. `browser_snapshot` lists the page's inputs and buttons.\n"
        "3. `browser_fill` and `browser_click` do logins, forms and sign-ups.\n\n"
        "**Note:** some sites show a CAPTCHA or a two-factor prompt. Complete it yourself, then tell the "
        "agent to continue.\n\n"
        "The **Browser automation** switch in Settings → Tools & MCPs must be on.\n");
}

QString sshBody()
{
    // %1 appears twice, as the host and inside the example command; one argument fills both, so
    // the example always names the host listed above it.
    return QStringLiteral(
        "# SSH & Deploy\n\n"
        "## Home AI server\n"
        "- Host: `%1` (the LAN inference host), with the account its host profile names\n"
        "- Example: `SSH %1 run uptime`\n\n"
        "## Cloud VM\n"
        "- Target: your VM's host and user\n"
        "- Key: `~/.ssh/google_compute_engine`\n"
        "- Host profiles: `%2`\n")
        .arg(AIClient::lanHostAddress(), SSHHostRegistry::profilePath());
}

QString cloneBody()
{
    // The single argument replaces every %1, from the title to the last line.
    return QStringLiteral(
        "# %1 HONEST Deploy\n\n"
        "The `vadudev_ozu` tool studies the source site and builds newly written code on the target — it "
        "never copies the site.\n\n"
        "## Actions\n"
        "- `playbook`: honest deploy steps\n"
        "- `audit_source`: learn the stack on the LAN server (read only)\n"
        "- `open_gcp_firewall`: open ports 80 and 443 on the cloud target\n"
        "- `verify_no_redirect`: no redirect to %1\n"
        "- `verify_local`: same as `verify_no_redirect`\n\n"
        "## Blocked\n"
        "`rada_vivora`, `install_stack`, `rsync`, `full`\n\n"
        "## Required\n"
        "`/` and `/admin` of the target answer **200** on its IP address directly.\n\n"
        "The %1 AI gateway is out of scope.\n")
        .arg(vendorDomain());
}

} // namespace

// Derives the bare domain from the cloud base URL, so the texts follow that setting: a host of
// "api.example.com" gives "example.com". The 4 is the length of "api." and must change with it. A
// host without that prefix is returned whole, and a URL without a host gives an empty string.
QString vendorDomain()
{
    QString host = QUrl(DuziveServerBases::cloudBase()).host();
    if (host.startsWith(QLatin1String("api.")))
        host.remove(0, 4);
    return host;
}

QList<Page> pages()
{
    // The texts are built anew on each call, so a later call picks up changed hosts or paths. The
    // last title is built from the domain as well.
    return {
        {QStringLiteral("welcome"), QStringLiteral("Welcome"), welcomeBody()},
        {QStringLiteral("agent"), QStringLiteral("Agent"), agentBody()},
        {QStringLiteral("models"), QStringLiteral("Models"), modelsBody()},
        {QStringLiteral("tools"), QStringLiteral("Tools"), toolsBody()},
        {QStringLiteral("browser"), QStringLiteral("Browser"), browserBody()},
        {QStringLiteral("ssh"), QStringLiteral("SSH & Deploy"), sshBody()},
        {QStringLiteral("vodozev_clone"), vendorDomain() + QStringLiteral(" Clone"), cloneBody()},
    };
}

namespace {

// The number of "#" that open a heading at `at` (one to three, then a space), or 0.
qsizetype headingMarks(const QString& markdown, qsizetype at)
{
    // Counting goes on to a fourth mark so that "####" can be told from "###" and refused by the
    // range check. "## Tools" gives 2, while "#tag" and a "##" that ends the text give 0, because
    // no space follows.
    qsizetype marks = 0;
    while (at + marks < markdown.size() && marks < 4 && markdown[at + marks] == QLatin1Char('#'))
        ++marks;
    const bool spaced = at + marks < markdown.size() && markdown[at + marks] == QLatin1Char(' ');
    return marks >= 1 && marks <= 3 && spaced ? marks : 0;
}

// A span is inline, so line breaks come only from the text's own newlines. Heading levels one to
// three all get this same style.
const QString kHeadingOpen = QStringLiteral("<span style=\"font-weight:600; font-size:large\">");
const QString kHeadingClose = QStringLiteral("</span>");

} // namespace

// Three flags carry the state from one character to the next: a marker opens its element or closes
// it, depending on its flag. Bold and code may run over several lines, while a heading ends with
// its line.
QString inlineMarkdownHtml(const QString& markdown)
{
    QString html;
    // Room for the text and a quarter more for the added markup, which saves regrowth; longer
    // output still fits, as the string grows by itself.
    html.reserve(markdown.size() + markdown.size() / 4);
    bool bold = false;
    bool code = false;
    bool heading = false;
    const qsizetype n = markdown.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A heading's marks are markup, not text: the line is drawn as a title.
        if ((i == 0 || markdown[i - 1] == QLatin1Char('\n')) && !code) {
            // Checked only at the start of a line and outside code, so a "#" in the middle of a
            // sentence or in a code span stays text.
            if (const qsizetype marks = headingMarks(markdown, i)) {
                html += kHeadingOpen;
                heading = true;
                // For "## A" at 0 the index moves to 2, the space, and the loop's own step then
                // goes to 3, the "A".
                i += marks; // the space after the marks goes too
                continue;
            }
        }
        const QChar c = markdown[i];
        // The title is closed before the newline itself is handled below, so the line break falls
        // outside the large type.
        if (c == QLatin1Char('\n') && heading) {
            html += kHeadingClose;
            heading = false;
        }
        // Inside a code span everything is literal up to its closing backtick.
        if (c == QLatin1Char('`')) {
            html += code ? QStringLiteral("</code>") : QStringLiteral("<code>");
            code = !code;
            continue;
        }
        // Two asterisks together switch bold, and the extra step skips the second one. A single
        // asterisk, one at the very end, or a pair inside code falls through and is written as it
        // is.
        if (!code && c == QLatin1Char('*') && i + 1 < n && markdown[i + 1] == QLatin1Char('*')) {
            html += bold ? QStringLiteral("</b>") : QStringLiteral("<b>");
            bold = !bold;
            ++i;
            continue;
        }
        // Escaping applies inside code spans too. Without it, a placeholder in angle brackets,
        // such as VM-IP on the Models page, would be taken for an unknown tag and disappear from
        // the display.
        switch (c.unicode()) {
        case '<':
            html += QStringLiteral("&lt;");
            break;
        case '>':
            html += QStringLiteral("&gt;");
            break;
        case '&':
            html += QStringLiteral("&amp;");
            break;
        // HTML treats a raw newline as a mere space, so each becomes a break; two in a row show as
        // an empty line.
        case '\n':
            html += QStringLiteral("<br>");
            break;
        default:
            html += c;
        }
    }
    // Whatever is still open at the end is closed here, code first and the title last, as for
    // markers opened within a title. A heading on a last line without a newline depends on this.
    if (code)
        html += QStringLiteral("</code>");
    if (bold)
        html += QStringLiteral("</b>");
    if (heading)
        html += kHeadingClose;
    return html;
}

} // namespace SettingsDocPages
