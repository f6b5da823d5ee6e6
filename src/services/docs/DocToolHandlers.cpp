/*
 * Connects the two documentation tools to the generators that do the work. Each handler settles on
 * its project, checks the place it is about to write against the write gate, and calls a generator
 * only when that check raises no refusal. The PDF handler checks one output file, while the
 * Markdown handler checks the whole project folder.
 */
#include "services/docs/DocToolHandlers.h"

#include "platform/PathText.h"
#include "services/docs/ProjectDocGenerator.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/DocumentationGenerator.h"
#include "services/generation/ProjectDocPDF.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/XcodeProjectNames.h"

namespace ToolExecutor {

namespace {

// The folder or file a model names is written only inside the workspace, as every other
// tool's writes are.
std::optional<QString> writeRefusal(const QString& path)
{
    if (SafetyGate::assessWrite(path).blocked)
        return WorkspaceBoundaryGuard::blockWriteMessage(path);
    return std::nullopt;
}

// The project is the "path" argument, else the call's project root, else the default projects
// folder; an empty "path" counts as missing.
ToolResult generateProjectPdf(const ToolCall& call)
{
    QString project = str(call.args, QStringLiteral("path"));
    if (project.isEmpty())
        project = call.projectRoot ? *call.projectRoot : defaultProjectsRoot();
    const std::optional<QString> savePath = nilIfEmpty(str(call.args, QStringLiteral("save_path")));
    const QString docType = str(call.args, QStringLiteral("doc_type"), QStringLiteral("full"));
    // The output file is checked rather than the project, since "save_path" may place the PDF
    // elsewhere. outputPath and generate must get the same three arguments, or the check would
    // cover another file than the one written.
    if (const auto refusal = writeRefusal(ProjectDocPDF::outputPath(project, savePath, docType)))
        return ToolResult::failure(*refusal);
    return ProjectDocPDF::generate(project, savePath, docType);
}

// Runs the full set without a changed file, so a page is written for each source file, then adds
// PROJECT.md with the audited kind of project.
ToolResult generateProjectDocs(const ToolCall& call)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(workingPath(call.args, call.projectRoot));
    if (const auto refusal = writeRefusal(folder))
        return ToolResult::failure(*refusal);
    const ProjectDocResult docs = ProjectDocGenerator::generateAll(folder);
    const QString kind = SmokeTestProtocol::audit(folder).kind;
    const QString page = DocumentationGenerator::writeProjectMarkdown(folder, PathText::lastComponent(folder), kind);
    // The same text serves both outcomes: the summary line, a blank line, then where PROJECT.md
    // went.
    const QString text = docs.summary + QStringLiteral("\n\n📄 PROJECT.md → ") + page;
    // A folder that is not there got no documentation: the run must not count it as done.
    return docs.filesWritten > 0 ? ToolResult::success(text) : ToolResult::failure(text);
}

} // namespace

void registerDocToolHandlers(ToolRegistry& registry)
{
    registry.add({.name = ProjectTools::generateProjectPdf,
                  .catalogue = {{360, ProjectTools::generateProjectPdf,
                                  "Full architecture PDF: server, web, code, shell, tree, file excerpts",
                                  {{"path"}, {"save_path"}, {"doc_type"}},
                                  {}}},
                  .handler = generateProjectPdf,
                  .presentation = {.icons = {{ProjectTools::generateProjectPdf, "doc.richtext"}}}});
    registry.add({.name = ProjectTools::generateProjectDocs,
                  .catalogue = {{370, ProjectTools::generateProjectDocs, "Generate markdown docs for project tree/features",
                                  {{"path"}}, {"path"}}},
                  .handler = generateProjectDocs,
                  .kind = ToolKind::research});
}

} // namespace ToolExecutor
