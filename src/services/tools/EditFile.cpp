#include "services/tools/EditFile.h"

#include "platform/Utf8File.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/FileToolHandlers.h"
#include "services/tools/LocalChangeNote.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/WriteFile.h"

#include <mutex>

namespace ToolExecutor {

namespace {

struct TolerantMatcherSlot {
    std::mutex mutex;
    TolerantMatcher matcher;
};

TolerantMatcherSlot& tolerantMatcherSlot()
{
    static TolerantMatcherSlot instance;
    return instance;
}

std::optional<TolerantMatch> findTolerantly(const QString& text, const QString& needle)
{
    TolerantMatcher matcher;
    {
        TolerantMatcherSlot& slot = tolerantMatcherSlot();
        const std::lock_guard lock(slot.mutex);
        matcher = slot.matcher;
    }
    if (!matcher)
        return std::nullopt;
    std::optional<TolerantMatch> match = matcher(text, needle);
    // A range outside the text would corrupt the file instead of editing it.
    if (match && (match->start < 0 || match->end < match->start || match->end > text.size()))
        return std::nullopt;
    return match;
}

} // namespace

void setTolerantMatcher(TolerantMatcher matcher)
{
    TolerantMatcherSlot& slot = tolerantMatcherSlot();
    const std::lock_guard lock(slot.mutex);
    slot.matcher = std::move(matcher);
}

ToolResult editFile(const QString& path, const QString& oldText, const QString& newText)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (auto refusal = validateFilePath(target, QString(FileTools::editFile)))
        return ToolResult::failure(*refusal);
    const std::optional<QString> original = Utf8File::read(target);
    if (!original)
        return ToolResult::failure(QStringLiteral("Error: cannot read ") + target);

    // An empty needle matches everywhere: replacing "every occurrence" of it would put
    // the new text between every two characters of the file.
    QString edited;
    QString fuzzyNote;
    if (!oldText.isEmpty() && original->contains(oldText)) {
        edited = *original;
        edited.replace(oldText, newText);
    } else {
        const std::optional<TolerantMatch> match =
            oldText.isEmpty() ? std::nullopt : findTolerantly(*original, oldText);
        if (!match)
            return ToolResult::failure(QStringLiteral("Error: old_string not found in ") + target
                                       + QStringLiteral(" (exact + fuzzy patch failed)"));
        edited = *original;
        edited.replace(match->start, match->end - match->start, newText);
        fuzzyNote = QStringLiteral(" (fuzzy ") + match->mode + QStringLiteral(", score ")
            + QString::number(match->score, 'f', 2) + QLatin1Char(')');
    }

    if (auto why = replaceFileText(target, edited))
        return ToolResult::failure(QStringLiteral("Error: ") + *why);
    noteLocalChange(target, edited, false);
    return ToolResult::success(QStringLiteral("Edited ") + target + fuzzyNote, {ToolEffects::FileChanged{target}});
}

} // namespace ToolExecutor
