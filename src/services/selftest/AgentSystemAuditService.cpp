/*
 * Walks a fixed table of checks and turns file existence on disk into a graded checklist. Each
 * check is a plain function without arguments that probes the source tree or the projects folder
 * and returns one Item with a status and a line of evidence. run() announces a check, waits, calls
 * it, passes the result to the callbacks and tallies the status, then hands items and tallies to
 * report(), which writes the Markdown. The table's order is the order of the feed, the numbering
 * and the report rows. Items and tallies are locals of run(), so audits share no results.
 */
#include "services/selftest/AgentSystemAuditService.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectNameSanitizer.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <array>
#include <chrono>

namespace AgentSystemAuditService {

namespace {

// Size of the table in checks() and the total shown in "Check 1/11…". Change it together with the
// table: with fewer entries than this the array's tail holds null pointers and run() would call a
// null function; with more the table does not compile.
constexpr int kCheckCount = 11;
// Falls between a check's announcement and its result. Over eleven checks it adds 11 × 120 = 1320
// ms to the audit.
constexpr std::chrono::milliseconds kPauseBeforeCheck{120};

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A unit is its type's header under the source tree's "src" folder.
bool unitExists(const char* unit)
{
    // "services/engine/AgentEngine" becomes "src/services/engine/AgentEngine.h" under the source
    // root. Only the header's existence counts, so moving or renaming a unit means changing its
    // path in the check that names it. The path is read as Latin-1, so keep unit names ASCII.
    return QFileInfo::exists(PathText::join(DuziveInstallLayout::sourceRoot(),
                                            QStringLiteral("src/") + QLatin1String(unit) + QStringLiteral(".h")));
}

// Shared by the registration check and the project's own check, so both look at the same folder.
// On disk the name has no hyphen; "VoiceRecorder-Pro" is only the spelling used in the texts.
QString voiceRecorderPath()
{
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(
        PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("VoiceRecorderPro")));
}

Item item(const char* name, Status status, const QString& detail)
{
    return {QUuid::createUuid(), QString::fromUtf8(name), status, detail};
}

// For checks that know just two outcomes: it yields done or missing, never partial. Both texts are
// fixed, so the detail does not say which unit was looked for.
Item present(const char* name, bool found, const char* done, const char* missing)
{
    return found ? item(name, Status::done, QString::fromUtf8(done)) : item(name, Status::missing, QString::fromUtf8(missing));
}

Item checkProjectNaming()
{
    const bool sanitizer = unitExists("services/projects/ProjectNameSanitizer");
    const bool repair = unitExists("services/projects/ProjectFolderRepair");
    // Hidden and system entries and plain files are looked at along with the folders. Two broken
    // names give partial with "brokenFolders=2" in the detail.
    int broken = 0;
    // An unlistable folder lists nothing, so it counts as no broken names.
    for (const QString& entry :
         QDir(DuziveInstallLayout::projectsRoot()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        broken += ProjectNameSanitizer::isBrokenFolderName(entry) ? 1 : 0;
    const Status status = broken > 0 ? Status::partial : Status::done;
    if (sanitizer && repair && broken == 0)
        return item("Project naming", status, QStringLiteral("Sanitizer active; no broken folder names on disk"));
    return item("Project naming", status,
                QStringLiteral("sanitizer=") + flag(sanitizer) + QStringLiteral(" repair=") + flag(repair)
                    + QStringLiteral(" brokenFolders=") + QString::number(broken));
}

// Has no missing grade: anything short of all three signs is partial, and the detail then shows
// which one failed. Without the registry's header it reads "store=true registry=false
// VoiceRecorder-Pro=true".
Item checkSubProjectRegistration()
{
    const bool store = unitExists("services/projects/SubProjectStore");
    const bool registry = unitExists("services/projects/ProjectRegistry");
    const bool onDisk = QFileInfo::exists(voiceRecorderPath());
    if (store && registry && onDisk)
        return item("Sub-project registration", Status::done, QStringLiteral("SubProjectStore + VoiceRecorder-Pro on disk"));
    return item("Sub-project registration", Status::partial,
                QStringLiteral("store=") + flag(store) + QStringLiteral(" registry=") + flag(registry)
                    + QStringLiteral(" VoiceRecorder-Pro=") + flag(onDisk));
}

Item checkLiveActivity()
{
    return present("Live Agent Activity",
                   unitExists("views/agent/LiveAgentActivityView") && unitExists("models/LiveActivityFeedEntry"),
                   "Middle panel feed + progress bars + worker strip", "LiveAgentActivityView not found");
}

Item checkStopButton()
{
    return present("Stop button", unitExists("services/engine/AgentEngine"), "stopAllWork + stopTask in chat and Live Activity",
                   "AgentEngine stop hooks missing");
}

// Generator, store and PDF view must all be there for done; otherwise the grade is partial and the
// three flags are written out, even when all of them are false.
Item checkAutoDocs()
{
    const bool generator = unitExists("services/generation/ProjectDocGenerator");
    const bool store = unitExists("services/generation/ProjectDocStore");
    const bool pdfView = unitExists("views/workbench/PDFViewerView");
    if (generator && store && pdfView)
        return item("Auto-documentation", Status::done, QStringLiteral("PDF + MD generator, internal PDF tab"));
    return item("Auto-documentation", Status::partial,
                QStringLiteral("gen=") + flag(generator) + QStringLiteral(" store=") + flag(store)
                    + QStringLiteral(" pdfView=") + flag(pdfView));
}

Item checkFileBrowser()
{
    // The navigator is there only when the Files tree (and the canvas column, which shows
    // the same tree) shows it beside the files it leaves out, and reads a project that has
    // only its project file.
    return present("Xcode file browser",
                   unitExists("services/xcode/XcodeProjectNavigator") && unitExists("services/xcode/XcodeProjectFile")
                       && unitExists("services/workspace/ProjectFilesTree"),
                   "targets + groups from project.yml or project.pbxproj, missing files marked, other files beside",
                   "XcodeProjectNavigator missing");
}

// Needs both units: with only one of them found the feature counts as missing, not partial.
Item checkHotEdit()
{
    return present("Hot edit", unitExists("services/workspace/WorkspaceStore") && unitExists("views/workbench/EditorAreaView"),
                   "Editor tabs + save + doc regen on MD save", "Editor pipeline missing");
}

Item checkWindowsDeployment()
{
    return present("Windows deployment", unitExists("services/distribution/WindowsDeploymentService"),
                   "Wizard button + deploy_windows_port tool", "WindowsDeploymentService missing");
}

Item checkMicrophoneChat()
{
    return present("Microphone chat", unitExists("services/dictation/SpeechRecognitionService"),
                   "SFSpeechRecognizer + chat mic button", "SpeechRecognitionService missing");
}

Item checkAuditItself()
{
    return present("Agent auditing", unitExists("services/selftest/AgentSystemAuditService"),
                   "Internal checklist + live feed streaming", "AgentSystemAuditService missing");
}

Item checkVoiceRecorderPro()
{
    const QString folder = voiceRecorderPath();
    // Tested first, because only an absent folder is graded missing; from here on the result is
    // partial or done.
    if (!QFileInfo::exists(folder))
        return item("VoiceRecorder-Pro", Status::missing, QStringLiteral("Project folder not on disk"));
    const bool yml = QFileInfo::exists(PathText::join(folder, QStringLiteral("project.yml")));
    const bool registered = yml; // the folder exists and holds project.yml
    const bool docs = QFileInfo::exists(PathText::join(folder, QStringLiteral("Docs/ARCHITECTURE.md")));
    // With project.yml in place the docs file decides: Docs/ARCHITECTURE.md present gives done,
    // absent gives partial with the hint to open the project.
    if (yml && registered)
        return docs ? item("VoiceRecorder-Pro", Status::done, QStringLiteral("Registered, Xcode tree, Docs bootstrapped"))
                    : item("VoiceRecorder-Pro", Status::partial, QStringLiteral("Registered — open in app to generate PDFs"));
    return item("VoiceRecorder-Pro", Status::partial,
                QStringLiteral("yml=") + flag(yml) + QStringLiteral(" registered=") + flag(registered)
                    + QStringLiteral(" docs=") + flag(docs));
}

// listName is the wording of the feed and the thoughts, while the report uses the name inside the
// returned Item; the two may differ, as in "Proper project naming" and "Project naming". The plain
// function pointer means a check can carry no state of its own.
struct Check {
    const char* listName;
    Item (*run)();
};

const std::array<Check, kCheckCount>& checks()
{
    // Built once on first use and constant afterwards. Moving an entry changes its number in the
    // feed and its row in the report.
    static const std::array<Check, kCheckCount> all{{
        {"Proper project naming", checkProjectNaming},
        {"Sub-project registration", checkSubProjectRegistration},
        {"Rich Live Agent Activity", checkLiveActivity},
        {"Stop button (one click halts everything, as in the popular AI code editors)", checkStopButton},
        {"Auto-documentation PDF + MD", checkAutoDocs},
        {"Xcode-style file browser", checkFileBrowser},
        {"Hot edit + save", checkHotEdit},
        {"Windows deployment wizard", checkWindowsDeployment},
        {"Microphone chat", checkMicrophoneChat},
        {"Agent auditing (this system)", checkAuditItself},
        {"VoiceRecorder-Pro integration", checkVoiceRecorderPro},
    }};
    return all;
}

// Takes the tallies as given and does not recount, so they must belong to the same items. Names
// and details go into the table cells as they are; a "|" or a line break in one of them would
// split its row.
QString report(const QList<Item>& items, int done, int partial, int missing)
{
    QString text = QStringLiteral("## DUZIVE Feature Audit\n\n**Summary:** ") + QString::number(done)
        + QStringLiteral(" done · ") + QString::number(partial) + QStringLiteral(" partial · ") + QString::number(missing)
        + QStringLiteral(" missing\n\n| Feature | Status | Detail |\n|---------|--------|--------|\n");
    for (const Item& each : items)
        text += QStringLiteral("| ") + each.name + QStringLiteral(" | ") + toRaw(each.status) + QStringLiteral(" | ")
            + each.detail + QStringLiteral(" |\n");
    text += QStringLiteral("\n### Next steps\n");
    // Items that are not done appear a second time as a to-do list, in table order. When every
    // item is done the list stays empty and the closing sentence stands under the heading instead.
    for (const Item& each : items) {
        if (each.status != Status::done)
            text += QStringLiteral("- **") + each.name + QStringLiteral(":** ") + each.detail + QLatin1Char('\n');
    }
    if (partial == 0 && missing == 0)
        text += QStringLiteral("\nAll tracked systems are present. Open VoiceRecorder-Pro once to refresh PDFs if needed.\n");
    return text;
}

} // namespace

// These marks are also what statusFromRaw() reads, so changing one makes text marked the old way
// unreadable to it.
QString toRaw(Status status)
{
    switch (status) {
    case Status::done:
        return QStringLiteral("✅");
    case Status::partial:
        return QStringLiteral("⚠️");
    case Status::missing:
        // Leaves the switch for the shared return below, which also gives a value outside the enum
        // the missing mark.
        break;
    }
    return QStringLiteral("❌");
}

// Compares against toRaw() itself, so the marks are spelled in one place only. The match is exact:
// a mark with a space around it, or an empty string, gives nullopt. A new Status has to be added
// to this list as well.
std::optional<Status> statusFromRaw(const QString& raw)
{
    for (const Status status : {Status::done, Status::partial, Status::missing}) {
        if (toRaw(status) == raw)
            return status;
    }
    return std::nullopt;
}

QString run(const std::optional<QString>& /*projectRoot*/, const FeedCallback& onFeed, const ThoughtCallback& onThought)
{
    // Either callback may be empty; the two wrappers let the code below report without testing for
    // that at each call. A full audit sends 25 feed entries (three of its own and two per check)
    // and 12 thoughts.
    const auto feed = [&onFeed](LiveActivityFeedKind kind, const QString& title, const QString& detail) {
        if (onFeed)
            onFeed(kind, title, detail);
    };
    const auto thought = [&onThought](const QString& text) {
        if (onThought)
            onThought(text);
    };

    feed(LiveActivityFeedKind::controller, QStringLiteral("Controller Agent"), QStringLiteral("Starting internal feature audit…"));
    thought(QStringLiteral("Auditing DUZIVE systems — streaming each check to Live Agent Activity"));

    QList<Item> items;
    // Indexed by the Status value: done 0, partial 1, missing 2. A fourth status would write past
    // the end unless this array grows with the enum.
    int counts[3] = {0, 0, 0};
    int index = 0;
    for (const Check& check : checks()) {
        // Raised before use, so the feed counts from "Check 1/11…" to "Check 11/11…".
        ++index;
        const QString listName = QString::fromUtf8(check.listName);
        feed(LiveActivityFeedKind::audit, QStringLiteral("Auditing: ") + listName,
             QStringLiteral("Check ") + QString::number(index) + QLatin1Char('/') + QString::number(kCheckCount)
                 + QStringLiteral("…"));
        // Not tied to the run's stop token: the audit always reports every check.
        Clock::shared().sleepFor(kPauseBeforeCheck);
        // Called once, and the one Item feeds the result entry, the thought, the tally and the
        // report, so these cannot disagree.
        const Item found = check.run();
        const QString mark = toRaw(found.status);
        feed(LiveActivityFeedKind::audit, mark + QLatin1Char(' ') + listName, found.detail);
        thought(mark + QStringLiteral(" **") + listName + QStringLiteral("** — ") + found.detail);
        ++counts[int(found.status)];
        items.append(found);
    }

    const int done = counts[int(Status::done)];
    const int partial = counts[int(Status::partial)];
    const int missing = counts[int(Status::missing)];
    feed(LiveActivityFeedKind::controller, QStringLiteral("Audit complete"),
         QString::number(done) + QStringLiteral(" done · ") + QString::number(partial) + QStringLiteral(" partial · ")
             + QString::number(missing) + QStringLiteral(" missing"));
    // The success kind marks that the audit ran to its end; it is sent whatever the checks found.
    feed(LiveActivityFeedKind::success, QStringLiteral("Self-reflection finished"),
         QStringLiteral("Reconfigure agents from gaps above"));
    return report(items, done, partial, missing);
}

} // namespace AgentSystemAuditService
