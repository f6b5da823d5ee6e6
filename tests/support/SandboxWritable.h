#pragma once

#include <QString>

// A file that a stand-in for a build tool may append to, to record its calls: DUZIVE runs
// the programs it starts in a project in the sandbox, where the test's own folders are
// read-only, so the record lies in the agent's build caches, the one folder outside the
// project that every sandboxed command may write. Its folder is made; the file is not.
QString sandboxWritableFile(const QString& name);
