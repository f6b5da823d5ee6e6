#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

class CancelToken;

// The program's own end-to-end and release runs, asked for in the chat: writing a
// harness script for a new kind of app, the orchestration smoke run, and the full
// release (Mac image, Windows installer, uploads, web deploy). Every function blocks
// (scripts, builds, uploads): worker threads only. `cancel` absent: the current tool
// call's token.
namespace E2EOrchestrator {

// Writes "e2e_<slug>_duzive.sh" beside the harness template, its placeholders filled
// from the request, mode 0755, replacing an older one. The request reaches the script
// only as text inside double quotes: every \, ", $ and ` in the four values is escaped,
// so nothing of it runs. A success, "✅ E2E harness created: …", or a failure, "❌ Missing
// template: …" or "❌ Could not write E2E script: …", each followed by the playbook.
ToolResult createE2EScript(const QString& request);

// The smoke script's last 2,500 characters when it passes, else "❌ Missing or failed …";
// a success only when the run shown exited with status zero.
ToolResult runSmokeOrchestration(const CancelToken* cancel = nullptr);

// Smoke test, Mac image, its upload, the Windows installer and its upload when the
// Windows checkout has its script, the web deploy when the web checkout has one. A
// failing smoke test or Mac build stops the run; a success, "✅ **DUZIVE release
// orchestration complete**", only when every later step succeeded too, else a failure
// that names the failed steps.
ToolResult startFullDeploy(const CancelToken* cancel = nullptr);

} // namespace E2EOrchestrator
