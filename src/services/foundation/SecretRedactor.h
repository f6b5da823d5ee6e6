#pragma once

#include <QString>

// Masks passwords, API keys and tokens in free text before it is logged, stored, shown
// or sent. Works on the text alone and keeps no state; callable from any thread.
namespace SecretRedactor {

inline constexpr QStringView kReplacement = u"[SECRET_REDACTED]";

// The text with every match of every masking rule replaced by kReplacement, rule by
// rule in a fixed order, each rule seeing what the earlier ones left.
QString redact(const QString& text);

} // namespace SecretRedactor
