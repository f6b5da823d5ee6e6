#pragma once

#include <QString>
#include <QStringList>

// Whether a generated project is a working app or still the placeholder shell the
// scaffolder writes first, judged from its files alone: folder listings and fixed
// tokens in its sources. Nothing is built or run. Stateless; safe from any thread.
namespace SmokeTestProtocol {

struct AuditResult {
    QString path; // the normalised project folder
    QString name; // its last path component
    // "duzive_mobile", "pacman", "secure_browser_suite", "web_browser", "calculator",
    // "html_game", "apple_app" or "project"
    QString kind;
    bool isShell = false;      // the sources are still the bootstrap shell
    bool isFunctional = false; // no shell and no issue
    QStringList issues;        // one line per missing part, in the order checked
    bool operator==(const AuditResult&) const = default;
};

// Never fails: a missing or unreadable folder, or an unreadable file, holds nothing.
AuditResult audit(const QString& projectPath);

} // namespace SmokeTestProtocol
