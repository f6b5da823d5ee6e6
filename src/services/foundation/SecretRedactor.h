#pragma once

#include <QString>

// Masks passwords, API keys and tokens in free text before it is logged, stored, shown
// or sent. Works on the text alone and keeps no state; callable from any thread.
namespace SecretRedactor {

inline constexpr QStringView kReplacement = u"[SECRET_REDACTED]";

// The text with every match of every masking rule replaced by kReplacement, rule by
// rule in a fixed order, each rule seeing what the earlier ones left. After the ten
// phrase rules come the key forms users paste (provider keys, Slack, Hugging Face and
// Groq tokens, NAME_TOKEN=… and PGPASSWORD=… settings, keys in URL queries and user
// parts, mysql's -p…, curl's -u user:password, a password echoed into sudo -S, Basic
// credentials, JSON Web Tokens, the body of a PEM, OpenSSH, PGP or SSH2 private key),
// then SecretForms's table of further credential forms in one reading. Where a name
// introduces a value, only the value is masked. Linear in the text's length whatever it
// holds.
QString redact(const QString& text);

// Compiles the rules now. They are compiled once, on first use, which takes several
// milliseconds: the application calls this on the pool as it starts, so that the first
// text masked on the main thread does not stall the first frame.
void prepare();

} // namespace SecretRedactor
