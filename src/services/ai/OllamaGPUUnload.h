#pragma once

#include <QString>
#include <QStringList>

class CancelToken;

// Lists the models an Ollama server holds and asks it to drop them, freeing GPU memory.
// Every function blocks the calling thread and reports no error: an endpoint that does
// not answer simply has nothing to unload.
namespace OllamaGPUUnload {

// The names of the loaded models ("/api/ps"), in reply order.
QStringList runningModels(const QString& base, const CancelToken* cancel = nullptr);
// Asks the server to unload `model` now; true when one of the unload paths accepted.
bool unload(const QString& model, const QString& base, const CancelToken* cancel = nullptr);
// Unloads every loaded model of the known endpoints; returns a summary line.
QString unloadAll(const CancelToken* cancel = nullptr);
// unloadAll() with an upper bound for the shutdown path: "GPU unload timed out" when the
// unloads take longer (they are then cancelled).
QString unloadAllBlocking(double timeoutSeconds);

} // namespace OllamaGPUUnload
