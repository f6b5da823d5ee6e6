#include "services/tools/EditFile.h"

#include "platform/BoundedFile.h"
#include "platform/Utf8File.h"
#include "services/foundation/AgentFileRule.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/AgentFilePlace.h"
#include "services/tools/FileToolHandlers.h"
#include "services/tools/LocalChangeNote.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/WriteFile.h"

#include <fcntl.h>
#include <mutex>
#include <variant>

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

// The file's text read from the descriptor opened below its root without following a
// link (a link the user made as its last component followed first, as a write would),
// or the tool's whole answer when it cannot be read.
std::variant<QString, ToolResult> readOriginal(AgentFilePlace& place)
{
    const QString& target = place.path();
    if (place.failure())
        return ToolResult::failure(QStringLiteral("Error: ") + *place.failure());
    if (auto why = place.followLastLink())
        return ToolResult::failure(QStringLiteral("Error: ") + *why);
    const BeneathRoot::Opened file = place.root().openEntry(place.relative(), O_RDONLY | O_NONBLOCK);
    if (file.failure && file.failure->link)
        return ToolResult::failure(QStringLiteral("Error: ") + place.failureText(*file.failure));
    if (!file.failure) {
        // What the edit writes back the agent can read: a hidden file under another name
        // (a hard link) is refused like the hidden file itself.
        if (auto refusal = AgentFileRule::openedRefusal(file.fd.get(), target))
            return ToolResult::failure(*refusal);
        if (const auto bytes = BoundedFile::readOpened(file.fd.get(), Utf8File::kDefaultMaxBytes)) {
            if (std::optional<QString> text = Utf8File::decode(*bytes))
                return *text;
        }
    }
    return ToolResult::failure(QStringLiteral("Error: cannot read ") + target);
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
    AgentFilePlace place(target, false);
    std::variant<QString, ToolResult> read = readOriginal(place);
    if (ToolResult* failed = std::get_if<ToolResult>(&read))
        return *failed;
    const QString* original = std::get_if<QString>(&read);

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

    // Back to the file that was read, not through a link that appeared there since.
    if (auto written = replaceFileAt(place, edited.toUtf8()); !written)
        return ToolResult::failure(QStringLiteral("Error: ") + written.error());
    noteLocalChange(target, edited, false);
    return ToolResult::success(QStringLiteral("Edited ") + target + fuzzyNote, {ToolEffects::FileChanged{target}});
}

} // namespace ToolExecutor
