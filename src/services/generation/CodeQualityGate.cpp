/*
 * Runs a shell check or build chosen by project kind and adds an audit of how well the sources are
 * commented. runTests() normalizes the folder once and uses it for both parts. The audit goes
 * through walk(), which picks the files, while gateFinding() judges each text on its own by
 * counting lines.
 */
#include "services/generation/CodeQualityGate.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace CodeQualityGate {

namespace {

// The root is level 0 and the limit is inclusive: files in a/b/c/d are still visited, those in
// a/b/c/d/e are not.
constexpr int kGateDeepestLevel = 4;
constexpr qsizetype kGateShownFindings = 8;
// Sources are small; a larger file is not the agent's hand-written code.
constexpr qint64 kGateReadLimit = 2 * 1024 * 1024;

// The scheme is taken from the project's file name, so "Foo.xcodeproj" builds scheme "Foo". Output
// goes through tail to keep the report short, and by default the shell then reports tail's exit
// status, which leaves a build failure to be read from the text.
const QString kGateXcodeScript = QStringLiteral(
    "if ls *.xcodeproj 1>/dev/null 2>&1; then\n"
    "  scheme=$(ls *.xcodeproj | sed 's/.xcodeproj//')\n"
    "  xcodebuild -scheme \"$scheme\" -destination 'platform=macOS' build 2>&1 | tail -8\n"
    "  if xcodebuild -list 2>/dev/null | grep -q \"Test\"; then\n"
    "    echo '--- unit tests ---'\n"
    "    xcodebuild -scheme \"$scheme\" -destination 'platform=macOS' test 2>&1 | tail -20\n"
    "  else\n"
    "    echo '(no test target — add Tests in Max mode for new apps)'\n"
    "  fi\n"
    "else\n"
    "  echo 'No xcodeproj'\n"
    "fi");

// Tries the strongest check first: pytest when it is installed and a tests folder exists, then
// unittest when tests/test_main.py is there, and otherwise a bare import of app.main. The import
// relies on the project folder being the working directory.
const QString kGatePythonScript = QStringLiteral(
    "if [ -d tests ] && command -v pytest >/dev/null; then\n"
    "  python3 -m pytest tests -q 2>&1 | tail -25\n"
    "elif [ -f tests/test_main.py ]; then\n"
    "  python3 -m unittest discover -s tests -q 2>&1 | tail -20\n"
    "else\n"
    "  python3 -c 'import app.main; print(\"import ok\")' 2>&1\n"
    "  echo '(tip: add tests/ with pytest in Max mode)'\n"
    "fi");

bool gateKindIn(const QString& kind, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return kind == QLatin1String(name); });
}

// Only the last extension counts, in either case: "app.min.js" and "Main.PY" are audited, a name
// without an extension is not.
bool gateIsAuditedFile(const QString& name)
{
    static const QStringList extensions{"swift", "py", "js", "ts", "ino", "sh", "html", "css"};
    return extensions.contains(QFileInfo(name).suffix().toLower());
}

// A finding for one file's text, none when it is commented well enough.
std::optional<QString> gateFinding(const QString& name, const QString& text)
{
    // Very short texts are passed over, whatever they contain.
    if (Text::length(text) <= 80)
        return std::nullopt;
    int comments = 0;
    int functions = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = Text::trimmed(line);
        if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1Char('#'))
            || line.contains(QLatin1String("/*")))
            ++comments;
        if (line.contains(QLatin1String("func ")) || line.contains(QLatin1String("def "))
            || line.contains(QLatin1String("function ")))
            ++functions;
    }
    // From six functions on, a third as many comment lines are needed, rounded down: 7 functions
    // need 2, 12 need 4. Two to five functions need 2, and a file with fewer is never flagged.
    const bool lacking = functions >= 6 ? comments < functions / 3 : functions >= 2 && comments < 2;
    if (!lacking)
        return std::nullopt;
    return QStringLiteral("  ⚠ ") + name + QStringLiteral(" — add agent-readable comments (") + QString::number(comments)
        + QStringLiteral(" comment lines, ") + QString::number(functions) + QStringLiteral(" functions)");
}

} // namespace

void walk(const QString& folder, int depth, const std::function<void(const QString& path, const QString& name)>& visit)
{
    if (depth > kGateDeepestLevel)
        return;
    // Unsorted listing leaves the order to the file system, so callers must not depend on it.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                       QDir::Unsorted);
    for (const QString& entry : entries) {
        // The leading dot also covers ".git" and ".venv". The other names must match in full, so
        // "build.sh" is still visited.
        if (entry.startsWith(QLatin1Char('.')) || entry == QLatin1String("node_modules") || entry == QLatin1String("build"))
            continue;
        const QString full = PathText::join(folder, entry);
        const QFileInfo info(full);
        // The listing includes links whose target is gone; they are dropped here.
        if (!info.exists())
            continue;
        // A link to a folder counts as a folder, so the depth limit is also what ends a loop of
        // links.
        if (info.isDir())
            walk(full, depth + 1, visit);
        else
            visit(full, entry);
    }
}

QString auditComments(const QString& folder)
{
    QStringList findings;
    walk(folder, 0, [&](const QString& path, const QString& name) {
        if (!gateIsAuditedFile(name))
            return;
        // A file that yields no text is left out of the audit without a finding.
        const std::optional<QString> text = Utf8File::read(path, kGateReadLimit);
        if (!text)
            return;
        if (const std::optional<QString> finding = gateFinding(name, *text))
            findings.append(*finding);
    });
    // A folder without any audited file gets this answer too.
    if (findings.isEmpty())
        return QStringLiteral("✅ Comment audit: looks OK (functions have comments)");
    // With eleven findings the first eight are listed, in the order of the walk.
    return QStringLiteral("COMMENT AUDIT — improve before marking done:\n")
        + findings.mid(0, kGateShownFindings).join(QLatin1Char('\n'));
}

ToolResult runTests(const QString& projectPath, const QString& projectType, const CancelToken* cancel)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    const QString kind = projectType.toLower();
    QString report = QStringLiteral("🧪 Project tests — ") + folder + QStringLiteral("\n\n");
    ToolResult run;
    if (gateKindIn(kind, {"apple_app", "swift_app", "swift", "swiftui", "mac_app", "ios_app"})) {
        run = ToolExecutor::runTerminalResult(kGateXcodeScript, folder, cancel);
    } else if (gateKindIn(kind, {"python_server", "fastapi", "python"})) {
        run = ToolExecutor::runTerminalResult(kGatePythonScript, folder, cancel);
    } else if (gateKindIn(kind, {"html_site", "html", "website"})) {
        report += QStringLiteral("Open in Browser panel and run browser_audit after navigate.\n");
        // Both branches end in an echo, so a missing index.html shows in the text and not in the
        // exit status.
        run = ToolExecutor::runTerminalResult(
            QStringLiteral("test -f index.html && echo 'index.html ok' || echo 'missing index.html'"), folder, cancel);
    } else if (gateKindIn(kind, {"arduino", "ino"})) {
        run = ProjectScaffolder::build(QStringLiteral("arduino"), folder, cancel);
    } else {
        // For other kinds, bash -n parses the scripts without running them, and "|| true" leaves
        // the status to ls alone.
        run = ToolExecutor::runTerminalResult(QStringLiteral("ls -la && (bash -n *.sh 2>/dev/null || true)"), folder, cancel);
    }
    // The tests could not run when their command could not; failing tests are the
    // report's own news.
    return ToolResult{run.ok, report + run.text + QStringLiteral("\n\n") + auditComments(folder), {}};
}

} // namespace CodeQualityGate
