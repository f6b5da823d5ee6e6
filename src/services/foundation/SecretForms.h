#pragma once

#include <QByteArray>
#include <QString>

// The credential forms that providers, registries, hosts and tools print or users
// paste, beyond the phrase rules: provider and service keys by their prefixes, webhook
// URLs, authorization headers, session cookies, connection-string keys, .netrc and
// .pgpass lines, private-key armours, command-line password options, names of secrets
// with a value after them, sentences that tell a secret, and long random values after
// such names. Masked in one reading of the text (SecretFormScanner).
namespace SecretForms {

// `text` (valid UTF-16) with every form found replaced by `replacement`.
QString mask(const QString& text, QStringView replacement);

// Whether base64 decodes to "user:password": printable text with a colon.
bool decodesToCredentials(const QByteArray& encoded);

} // namespace SecretForms
