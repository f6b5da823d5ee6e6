/*
 * Builds one row of the changes list from a copied git status record and turns its controls into
 * calls on the workspace store. The constructor settles what the row shows, and nothing here
 * updates it later, so a changed status needs a new row. Two forms of the path are in play: the
 * store gets the path as git reported it, while the label, the symbol and the shell command use
 * the path as it is on disk. Staging has two ways as well: the box goes through the store, the
 * menu through the command runner.
 */
#include "views/workspace/GitChangeRow.h"

#include "platform/PathText.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/git/GitService.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/workspace/GitCommandRunner.h"
#include "views/workspace/SidebarParts.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

namespace {

// The limit is exclusive: 36 characters show whole, 37 are shortened. A tail of 32 plus the
// ellipsis makes 33, so cutting to the tail does shorten the path.
constexpr qsizetype kChangeRowWholePathBelow = 37;
constexpr qsizetype kChangeRowTailCharacters = 32;
// The system pink of an untracked file's symbol.
const QColor kChangeRowPink(255, 45, 85);

// The extension is what the stem lacks, less the dot: "Photo.PNG" has 9 characters and its stem 5,
// so the text from index 6, "PNG", comes back as "png". Equal lengths mean that there is no
// extension, and the result is empty.
QString changeRowExtension(const QString& path)
{
    const QString last = PathText::lastComponent(path);
    const QString stem = PathText::withoutExtension(last);
    return stem.size() < last.size() ? last.mid(stem.size() + 1).toLower() : QString();
}

} // namespace

GitChangeRow::GitChangeRow(WorkspaceStore& workspace, GitCommandRunner& commands, const GitFileStatus& file,
                           QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_commands(commands), m_file(file)
{
    // The whole padded row takes clicks, its empty space included.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(6);

    const bool untracked = isUntracked(m_file);
    // Git quotes names with spaces or quotes; the row shows the name as it is on disk.
    const QString shownPath = GitService::pathOnDisk(m_file.path);
    m_icon = SidebarParts::symbol(fileIcon(shownPath), untracked ? kChangeRowPink : StudioTheme::muted(), 12, this);
    m_icon->setFixedWidth(14);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);

    m_path = SidebarParts::label(truncatedPath(shownPath), StudioFonts::caption(),
                                 StudioTheme::withOpacity(QColor(Qt::white), 0.9), this);
    // One line that never widens the sidebar.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The stretch gives the path the spare width, which keeps the counters and buttons at the
    // right edge.
    row->addWidget(m_path, 1);

    const QFont smallMono = StudioFonts::monospaced(StudioFonts::caption2().pointSizeF());
    m_additions = SidebarParts::label(QStringLiteral("+%1").arg(m_file.additions), smallMono,
                                      StudioTheme::systemGreen(), this);
    // The label exists even when hidden, so its accessor does not return null for a file without
    // added lines.
    m_additions->setVisible(m_file.additions >= 1);
    row->addWidget(m_additions);

    m_new = SidebarParts::label(QStringLiteral("New"), StudioFonts::caption2(QFont::DemiBold),
                                StudioTheme::systemGreen(), this);
    m_new->setVisible(untracked);
    row->addWidget(m_new);

    m_discard = new QToolButton(this);
    m_discard->setAutoRaise(true);
    m_discard->setIcon(StudioIcons::icon(QStringLiteral("arrow.uturn.backward"), StudioTheme::muted(), 11));
    m_discard->setToolTip(QStringLiteral("Discard changes"));
    m_discard->setAccessibleName(QStringLiteral("Discard changes"));
    m_discard->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    row->addWidget(m_discard);

    m_stage = new QCheckBox(this);
    // A box that reads on the dark sidebar: outlined, filled with the accent when ticked.
    m_stage->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 11px; height: 11px; border-radius: 3px;"
                                          " border: 1px solid %1; }"
                                          " QCheckBox::indicator:checked { background: %2; border-color: %2; }")
                               .arg(StudioTheme::muted().name(QColor::HexArgb), StudioTheme::accent().name()));
    const bool staged = isStaged(m_file);
    // Set by code, the box emits no clicked signal, so showing the present state does not stage or
    // unstage the file.
    m_stage->setChecked(staged);
    m_stage->setToolTip(staged ? QStringLiteral("Unstage") : QStringLiteral("Stage"));
    row->addWidget(m_stage);

    // The handlers work on copies, not on the row's members, and the guarded pointer makes them do
    // nothing once the store is gone.
    QPointer<WorkspaceStore> store(&m_workspace);
    const GitFileStatus record = m_file;
    connect(m_discard, &QToolButton::clicked, this, [store, record] {
        if (store)
            (void)store->discardGitChange(record);
    });
    // Ticking stages, clearing unstages; the refreshed list brings the row back anew.
    connect(m_stage, &QCheckBox::clicked, this, [store, path = m_file.path](bool checked) {
        // The box has already flipped when the click arrives, so !checked is its state before the
        // click: ticking passes false, clearing passes true.
        if (store)
            (void)store->toggleStage(path, !checked);
    });
}

QString GitChangeRow::truncatedPath(const QString& path)
{
    if (Text::length(path) < kChangeRowWholePathBelow)
        return path;
    // Skipping empty parts keeps a folder's trailing slash from counting as a part: "a/b/c/" gives
    // three. With more than two, the last two stay whole however long they are: the 40 characters
    // of "src/views/workspace/GitCommandRunner.cpp" become "…/workspace/GitCommandRunner.cpp".
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() > 2)
        return QStringLiteral("…/") + parts.sliced(parts.size() - 2).join(u'/');
    // One or two parts are cut by characters, so the cut may fall inside a folder's name.
    return QStringLiteral("…") + Text::suffix(path, kChangeRowTailCharacters);
}

QString GitChangeRow::fileIcon(const QString& path)
{
    // Built on the first call and shared by later ones. The keys must be lower case, because the
    // extension is lower-cased before the lookup.
    static const QHash<QString, QString> symbols{
        {QStringLiteral("swift"), QStringLiteral("swift")},
        {QStringLiteral("py"), QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("png"), QStringLiteral("photo")},
        {QStringLiteral("jpg"), QStringLiteral("photo")},
        {QStringLiteral("jpeg"), QStringLiteral("photo")},
        {QStringLiteral("gif"), QStringLiteral("photo")},
        {QStringLiteral("webp"), QStringLiteral("photo")},
        {QStringLiteral("json"), QStringLiteral("curlybraces")},
        {QStringLiteral("md"), QStringLiteral("text.book.closed")},
        {QStringLiteral("html"), QStringLiteral("globe")},
    };
    return symbols.value(changeRowExtension(path), QStringLiteral("doc"));
}

QString GitChangeRow::iconName() const
{
    // Takes the on-disk form as the constructor does, so the name matches the drawn symbol. A name
    // still in git's quotes would end in png" and fall back to "doc".
    return fileIcon(GitService::pathOnDisk(m_file.path));
}

bool GitChangeRow::isUntracked(const GitFileStatus& file)
{
    // One question mark in any of the three fields is enough, so a record with only some of them
    // filled is still recognised.
    return file.status == QLatin1String("??") || file.indexStatus == QLatin1String("?")
        || file.workTreeStatus == QLatin1String("?");
}

bool GitChangeRow::isStaged(const GitFileStatus& file)
{
    // Only the index column counts, where a space means no staged change. "M" in the index and "M"
    // in the work tree is staged although later edits are not; a space and "M" is not staged. An
    // empty field counts as not staged.
    return !file.indexStatus.isEmpty() && file.indexStatus != QLatin1String("?")
        && file.indexStatus != QLatin1String(" ");
}

QString GitChangeRow::stageCommand(const QString& rowPath)
{
    // The "--" ends git's options, so a file called "-n" is taken as a path. Git's own quoting
    // must come off before the shell's goes on, or git would look for a name that contains the
    // quotes.
    return QStringLiteral("git add -- ") + Shell::quote(GitService::pathOnDisk(rowPath));
}

SidebarMenu::Items GitChangeRow::menu()
{
    // The items never touch the row itself, so they stay usable if a refreshed list deletes it
    // while the menu is open.
    QPointer<WorkspaceStore> store(&m_workspace);
    QPointer<GitCommandRunner> commands(&m_commands);
    const GitFileStatus record = m_file;
    return {
        {QStringLiteral("Open diff"), false, [store, record] {
             if (store)
                 (void)store->openDiff(record.path);
         }},
        {QStringLiteral("Open file"), false, [store, record] {
             if (store)
                 (void)store->openChangedFile(record.path);
         }},
        SidebarMenuItem::divider(),
        // Its own command, whether or not the file is staged already; the output is dropped.
        {QStringLiteral("Stage"), false, [commands, record] {
             if (commands)
                 commands->run(stageCommand(record.path), GitCommandRunner::Report::dropOutput);
         }},
        {QStringLiteral("Discard"), true, [store, record] {
             if (store)
                 (void)store->discardGitChange(record);
         }},
    };
}

void GitChangeRow::mousePressEvent(QMouseEvent* event)
{
    // Taken here so that the release comes back to the row.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void GitChangeRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The accepted press makes Qt send the release here even when the pointer has left the row.
    // The bounds check lets the user drag off the row to cancel the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        (void)m_workspace.openDiff(m_file.path);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void GitChangeRow::contextMenuEvent(QContextMenuEvent* event)
{
    SidebarMenu::popup(menu(), this, event->globalPos());
}
