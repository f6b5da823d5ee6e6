#pragma once

#include <QString>

// How agent failures are shown. Most failure texts of a run describe something the
// agent works around by itself (another model, local tools, a retry, a repair step);
// those are shown calmly as a status instead of alarming the user with a red error.
namespace AgentMessagePresentation {

// True when the failure text is recoverable (a status), false when it is critical (an
// error). Curly quotes are folded to straight ones and the text lower-cased before the
// keyword rules; a text no rule accepts is recoverable only when it begins with
// "Error:" exactly as written. Pure; any thread; linear in the text.
bool isRecoverableFailure(const QString& text);

} // namespace AgentMessagePresentation
