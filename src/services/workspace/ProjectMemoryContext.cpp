// The project's memory as the block every prompt of the project carries.

#include "services/workspace/ProjectMemoryStore.h"

#include <QStringList>

namespace ProjectMemoryStore {

namespace {

// An empty list adds nothing, not even its heading, so the prompt has no bare sections.
void appendMemoryContextSection(QStringList& lines, const QString& heading, const QList<Entry>& entries)
{
    if (entries.isEmpty())
        return;
    lines.append(heading);
    for (const Entry& entry : entries)
        lines.append(QStringLiteral("  \u2022 ") + entry.text);
}

} // namespace

// Builds the block from the stored memory, or gives none when there is no project root or no
// stored rule.
std::optional<QString> contextBlock(const std::optional<QString>& projectRoot)
{
    if (!projectRoot || projectRoot->isEmpty())
        return std::nullopt;
    const Memory memory = load(*projectRoot);
    // This check has to come first, because the opening line and the two closing instructions
    // below are added unconditionally and would otherwise appear for a project without rules.
    if (memory.tasks.isEmpty() && memory.restrictions.isEmpty() && memory.doNot.isEmpty() && memory.notes.isEmpty())
        return std::nullopt;

    // A memory with a single restriction gives five lines: this one, "Restrictions:", its bullet
    // and the two closing instructions.
    QStringList lines{QStringLiteral("PROJECT MEMORY (user-set — obey in EVERY chat for this project; never ignore):")};
    appendMemoryContextSection(lines, QStringLiteral("Tasks / goals:"), memory.tasks);
    appendMemoryContextSection(lines, QStringLiteral("Restrictions:"), memory.restrictions);
    appendMemoryContextSection(lines, QStringLiteral("Do NOT (user forbade — cite before any conflicting edit):"),
                               memory.doNot);
    appendMemoryContextSection(lines, QStringLiteral("Notes:"), memory.notes);
    // These instructions do not depend on which sections are filled, and they follow the rules
    // they refer to.
    lines.append(QStringLiteral("USER AUTHORITY: Implement the user's exact idea for this project. Do not substitute "
                                "your own design unless they say \"design it yourself\", \"you decide\", or "
                                "\"surprise me\"."));
    lines.append(QStringLiteral("Before write_file/edit_file that might conflict: quote the matching rule, explain why "
                                "change is needed, ask whether to override or skip."));
    return lines.join(QLatin1Char('\n'));
}

} // namespace ProjectMemoryStore
