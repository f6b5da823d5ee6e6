#pragma once

#include <QString>

// Masks passwords, API keys and tokens in free text before it is logged, stored, shown
// or sent. Works on the text alone and keeps no state; callable from any thread.
namespace SecretRedactor {

inline constexpr QStringView kReplacement = u"[SECRET_REDACTED]";

// The text with every match of every masking rule replaced by kReplacement: first the
// ten phrase rules, rule by rule in a fixed order, each seeing what the earlier ones
// left; then every other credential form (keys by their prefixes, tokens, settings,
// command-line passwords, private-key bodies; SecretForms's table) in one reading.
// Where a name introduces a value, only the value is masked. Linear in the text's length
// whatever it holds.
QString redact(const QString& text);

// Compiles the rules now. They are compiled once, on first use, which takes several
// milliseconds: the application calls this on the pool as it starts, so that the first
// text masked on the main thread does not stall the first frame.
void prepare();

} // namespace SecretRedactor
