#pragma once

#include <QString>

// The program's own release and end-to-end workflow: the requests that ask for it, and
// the fixed pieces of it that build and ship nothing (where the harness scripts live, the
// playbook text, the short name of a harness). Every request test reads the request in
// lower case.
namespace OrchestrationPlaybook {

// Any request about orchestrating the program's release, smoke or end-to-end runs.
bool looksLikeOrchestrationRequest(const QString& lower);
bool looksLikeSmokeOrchestration(const QString& lower);
bool looksLikeFullDeploy(const QString& lower);
bool looksLikeCreateE2EScript(const QString& lower);

// The release checkout's scripts folder when it exists, else the "scripts" folder beside
// the running program. Read from the settings on every call, so a checkout set later is seen.
QString scriptsRoot();
// scriptsRoot() + "/e2e_template_duzive.sh".
QString e2eTemplatePath();
// The playbook, in Markdown, with this machine's real folders and program path.
QString workflowMarkdown();

// A short identifier for a harness: at most three words of the request that are not
// stop words, lower case, joined with "_"; "feature" when none is left. Letters and
// numbers of any script make words; everything else separates them.
QString slug(const QString& text);

} // namespace OrchestrationPlaybook
