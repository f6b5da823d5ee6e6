#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Standing instructions for coding agents kept as rule files in ".derozu/rules" (in the
// home folder and in a project), turned into one Markdown block for the system prompt.
// Read from disk each time; nothing is cached. Never fails: an unreadable file or
// folder contributes nothing.
namespace DerozuRulesLoader {

struct Section {
    QString label;
    QString body;
    bool operator==(const Section&) const = default;
};

// Characters (grapheme clusters) taken from one file, and the cap of a section's body
// and of the whole block.
inline constexpr qsizetype kMaxFileCharacters = 8000;
inline constexpr qsizetype kMaxBlockCharacters = 24000;

// The block, or the empty text when no folder yields a rule.
QString promptBlock(const std::optional<QString>& projectRoot);
// The project's rule folder; none for an absent or empty root.
std::optional<QString> projectRulesDirectory(const std::optional<QString>& projectRoot);
// One section for a folder with usable rule files, none otherwise.
QList<Section> loadDirectory(const QString& folder, const QString& label);
// The ".mdc" and ".md" files of the folder (one level), sorted by name, as full paths.
QStringList mdcFiles(const QString& folder);
// Without a leading "---" block closed by another "---" line.
QString stripFrontMatter(const QString& text);

} // namespace DerozuRulesLoader
