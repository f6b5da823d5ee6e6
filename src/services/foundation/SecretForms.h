#pragma once

#include <QString>

// Every credential form that providers, registries, hosts and tools print or users
// paste, beyond the phrase rules (SecretRedactor), each in one row: provider and service
// keys by their prefixes, JSON Web Tokens, webhook URLs, keys in URL queries and user
// parts, authorization headers and Basic credentials, session cookies, connection-string
// keys, .netrc and .pgpass lines, private-key bodies and armours, command-line passwords
// (mysql's -p…, curl's -u, sudo -S, sshpass, …), names of secrets with a value after
// them, sentences that tell a secret, and long random values after such names. Masked
// in one reading of the text (SecretFormScanner).
namespace SecretForms {

// `text` (valid UTF-16) with every form found replaced by `replacement`.
QString mask(const QString& text, QStringView replacement);

} // namespace SecretForms
