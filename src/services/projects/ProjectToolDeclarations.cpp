/*
 * Adds two documentation tools, one for a PDF and one for markdown, to the registry passed in,
 * taking their names from the shared constants so that declaration and callers use one spelling.
 */
#include "services/projects/ProjectToolDeclarations.h"

#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareProjectTools(ToolRegistry& registry)
{
    registry.add({.name = ProjectTools::generateProjectPdf,
                  .catalogue = {{360, ProjectTools::generateProjectPdf,
                                  "Full architecture PDF: server, web, code, shell, tree, file excerpts",
                                  {{"path"}, {"save_path"}, {"doc_type"}},
                                  {}}},
                  .presentation = {.icons = {{ProjectTools::generateProjectPdf, "doc.richtext"}}}});
    // Sets a kind and no icon, the reverse of the entry above; a field left out keeps its default.
    registry.add({.name = ProjectTools::generateProjectDocs,
                  .catalogue = {{370, ProjectTools::generateProjectDocs, "Generate markdown docs for project tree/features", {{"path"}}, {"path"}}},
                  .kind = ToolKind::research});
}

} // namespace ToolExecutor
