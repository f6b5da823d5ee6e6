/*
 * Decides whether a change calls for new per-file code docs, runs the script that writes them, and
 * keeps the page that tells where they are. Callers ask shouldRun first, because run looks only
 * for the script and not at which tree it is in. The script's result is read from its output text,
 * and a pointer page that cannot be written is logged without stopping the run.
 */
#include "services/docs/ProjectCodeDocs.h"

#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/generation/ProjectFileScan.h"
#include "services/projects/KnownProjectsRegistry.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace ProjectCodeDocs {

namespace {

// Counted in characters from the end of the output and cut before trimming, so the reported tail
// may be shorter.
constexpr qsizetype kOutputTail = 800;

} // namespace

bool shouldRun(const QString& projectRoot, const std::optional<QString>& changedFile)
{
    if (!KnownProjectsRegistry::isDuziveSourcePath(projectRoot))
        return false;
    if (!changedFile || changedFile->isEmpty())
        return true;
    static const QSet<QString> codeExtensions{"swift", "py", "yml", "yaml", "md"};
    const QString& file = *changedFile;
    // The prefixes need a path relative to the tree. "Sources/App/icon.png" passes by its folder
    // and "notes/plan.md" by its extension, while "assets/logo.png" passes neither.
    return file == QLatin1String("project.yml") || file.startsWith(QLatin1String("Sources/"))
        || file.startsWith(QLatin1String("scripts/duzive_mac_orvane_template/Sources/"))
        || codeExtensions.contains(ProjectFileScan::extension(PathText::lastComponent(file)));
}

void writePointer(const QString& projectRoot)
{
    if (!KnownProjectsRegistry::isDuziveSourcePath(projectRoot))
        return;
    const QString docs = PathText::join(projectRoot, QStringLiteral("Docs"));
    // The listed outputs lie beside the tree, not in it: for "/work/app" the Markdown path is
    // "/work/docs/code/duzive/markdown".
    const QString base = PathText::parent(projectRoot);
    const QString page = QStringLiteral("# DUZIVE per-file code docs\n\nGenerated from the repository root with:\n\n"
                                        "`python3 build_code_docs.py`\n\nOutputs:\n\n- Markdown: `")
        + base + QStringLiteral("/docs/code/duzive/markdown`\n- PDFs: `") + base
        + QStringLiteral("/docs/code/duzive/pdfs`\n- Code-PDFs mirror: `") + DuziveInstallLayout::codePDFsRoot()
        + QStringLiteral("`\n\nOpen `index.json` in those folders to see the full per-file list.");
    std::optional<QString> failure;
    if (!QDir().mkpath(docs))
        failure = QStringLiteral("cannot create the folder ") + docs;
    else
        failure = Utf8File::writeAtomically(PathText::join(docs, QStringLiteral("CODE_DOCS.md")), page);
    if (failure)
        StudioLog::info(QStringLiteral("DUZIVE code docs pointer write failed: ") + *failure);
}

QString run(const QString& projectRoot, const QString& trigger, const CancelToken* cancel)
{
    if (!QFileInfo(PathText::join(projectRoot, QStringLiteral("build_code_docs.py"))).isFile())
        return QStringLiteral("⚠️ DUZIVE code docs skipped (") + trigger + QStringLiteral("): build_code_docs.py not found.");
    writePointer(projectRoot);
    // "2>&1" folds the error stream into the output, which is how a Python traceback reaches the
    // search below.
    const QString output = ToolExecutor::runTerminal(QStringLiteral("python3 build_code_docs.py 2>&1"), projectRoot, cancel);
    // Writing again leaves the page with this text even if the script touched it.
    writePointer(projectRoot);
    // Only the report is shortened; the failure marks are searched in the whole output, so one
    // that stands before the tail still counts.
    const QString tail = output.right(kOutputTail).trimmed();
    // The runner's own failures (time limit, no shell) begin with "Error:" and carry no exit mark.
    if (output.contains(QLatin1String("[exit ")) || output.toLower().contains(QLatin1String("traceback"))
        || output.startsWith(QLatin1String("Error:")))
        return QStringLiteral("❌ DUZIVE code docs (") + trigger + QStringLiteral(") failed.\n") + tail;
    return QStringLiteral("✅ DUZIVE code docs refreshed (") + trigger + QStringLiteral(").\n") + tail;
}

} // namespace ProjectCodeDocs
