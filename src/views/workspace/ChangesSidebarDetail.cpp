/*
 * Builds the sidebar's source control panel and keeps it in step with the workspace store's git
 * state. The constructor lays out the branch bar, the in-progress line, a two-page stack (hint or
 * change list) and the result box, then refresh() fills them. The store's gitChanged and
 * rootURLChanged signals and each show event run refresh() again; it picks a Body, sets texts and
 * visibility from it and hands the file list to setFiles(). User input goes the other way: clicks
 * and edits call the store or the GitCommandRunner, and what they change is drawn when the signals
 * arrive.
 */
#include "views/workspace/ChangesSidebarDetail.h"

#include "platform/PathText.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/LazyRowColumn.h"
#include "views/common/LineClampedLabel.h"
#include "views/workspace/GitChangeRow.h"
#include "views/workspace/GitCommandRunner.h"
#include "views/workspace/SidebarParts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A rounded fill behind its children: the Local chip, the split commit button and the
// message field.
class ChangesRoundedFill : public QWidget {
public:
    // The fill and radius have no setters, so a widget keeps the look it was made with. The class
    // adds no signals or slots and so does without Q_OBJECT.
    ChangesRoundedFill(QColor fill, qreal radius, QWidget* parent) : QWidget(parent), m_fill(fill), m_radius(radius) {}

protected:
    // Qt paints a parent before its children, so the controls laid out on this widget appear on
    // top of the fill.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        StudioStyle::paintCard(painter, rect(), m_radius, m_fill, Qt::transparent);
    }

private:
    QColor m_fill;
    qreal m_radius;
};

// The symbol's name doubles as the accessible name, so the button made with "ellipsis" is
// announced by that word. Sizing is left to the caller.
QToolButton* changesMenuButton(const QString& symbol, const QColor& colour, int symbolSize, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(StudioIcons::icon(symbol, colour, symbolSize));
    button->setAccessibleName(symbol);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

// The menu is anchored at the button's lower left corner in screen coordinates. For the 30 pixel
// high commit menu button that is the local point (0, 30), mapped to the screen.
void changesPopupBelow(const SidebarMenu::Items& items, QWidget* button)
{
    SidebarMenu::popup(items, button, button->mapToGlobal(QPoint(0, button->height())));
}

} // namespace

// The store is held by reference and must outlive the panel. The command runner is a child of the
// panel and is deleted with it.
ChangesSidebarDetail::ChangesSidebarDetail(WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_commands(new GitCommandRunner(workspace, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_branchBar = makeBranchBar();
    column->addWidget(m_branchBar);
    m_inProgress = SidebarParts::label(QString(), StudioFonts::caption(QFont::DemiBold), StudioTheme::systemOrange(), this);
    m_inProgress->setWordWrap(true);
    m_inProgress->setContentsMargins(12, 0, 12, 8);
    m_inProgress->hide();
    column->addWidget(m_inProgress);

    m_body = new QStackedWidget(this);
    auto* hintPage = new QWidget(m_body);
    auto* hintColumn = new QVBoxLayout(hintPage);
    hintColumn->setContentsMargins(12, 0, 12, 0);
    m_hint = SidebarParts::label(QString(), StudioFonts::caption(), StudioTheme::muted(), hintPage);
    m_hint->setWordWrap(true);
    hintColumn->addWidget(m_hint);
    hintColumn->addStretch(1);
    // The order of these two pages is fixed: refresh() selects them by number, 0 for the hint and
    // 1 for the change list.
    m_body->addWidget(hintPage);
    // makeChangeList() parents its page to m_body, so the stack has to exist before this call.
    m_body->addWidget(makeChangeList());
    // The stack takes all spare height, which keeps the result box at the bottom edge.
    column->addWidget(m_body, 1);

    // The two result lines share one box so that refreshUnderWay() can hide the 8 pixel top margin
    // along with them when neither has text.
    m_resultBox = new QWidget(this);
    auto* resultColumn = new QVBoxLayout(m_resultBox);
    resultColumn->setContentsMargins(12, 8, 12, 0);
    resultColumn->setSpacing(4);
    // While Pull, Fetch or Stage runs on the pool, the command shows here.
    m_underWay = SidebarParts::label(QString(), StudioFonts::caption2(), StudioTheme::muted(), m_resultBox);
    m_underWay->hide();
    resultColumn->addWidget(m_underWay);
    m_result = new LineClampedLabel(QString(), 4, m_resultBox);
    m_result->setFont(StudioFonts::caption2());
    m_result->setColor(StudioTheme::muted());
    resultColumn->addWidget(m_result);
    column->addWidget(m_resultBox);

    connect(&m_workspace, &WorkspaceStore::gitChanged, this, &ChangesSidebarDetail::refresh);
    connect(&m_workspace, &WorkspaceStore::rootURLChanged, this, &ChangesSidebarDetail::refresh);
    // A command starting or ending touches just the bottom lines, so it skips the disk test and
    // file comparison of a full refresh().
    connect(m_commands, &GitCommandRunner::underWayChanged, this, &ChangesSidebarDetail::refreshUnderWay);
    // This must stay last, as refresh() writes to widgets made throughout the constructor and in
    // both make functions.
    refresh();
}

// Creates the controls that need a readable repository in one widget, so refresh() can show or
// hide them with a single call. The texts of the branch, upstream and commit button stay empty
// until then.
QWidget* ChangesSidebarDetail::makeBranchBar()
{
    auto* bar = new QWidget(this);
    auto* stack = new QVBoxLayout(bar);
    stack->setContentsMargins(10, 0, 10, 10);
    stack->setSpacing(8);

    // Branch row.
    auto* branchRow = new QHBoxLayout;
    branchRow->setSpacing(6);
    auto* chip = new ChangesRoundedFill(StudioTheme::panel(), 6, bar);
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 4, 8, 4);
    chipRow->setSpacing(4);
    chipRow->addWidget(SidebarParts::symbol(QStringLiteral("laptopcomputer"), StudioTheme::primaryText(), 11, chip));
    chipRow->addWidget(SidebarParts::label(QStringLiteral("Local"), StudioFonts::caption(QFont::Medium),
                                           StudioTheme::primaryText(), chip));
    branchRow->addWidget(chip);
    m_branch = SidebarParts::label(QString(), StudioFonts::caption(QFont::DemiBold), QColor(Qt::white), bar);
    branchRow->addWidget(m_branch);
    m_upstream = SidebarParts::label(QString(), StudioFonts::caption2(), StudioTheme::muted(), bar);
    // Shrinks before the chip and the branch when the sidebar is narrow.
    m_upstream->setMinimumWidth(1);
    branchRow->addWidget(m_upstream);
    // The stretch takes the free width and pushes the menu button to the right edge.
    branchRow->addStretch(1);
    m_branchMenu = changesMenuButton(QStringLiteral("ellipsis"), StudioTheme::muted(), 12, bar);
    m_branchMenu->setFixedWidth(24);
    branchRow->addWidget(m_branchMenu);
    stack->addLayout(branchRow);

    // Split commit button.
    auto* split = new ChangesRoundedFill(StudioTheme::withOpacity(QColor(Qt::black), 0.85), 8, bar);
    auto* splitRow = new QHBoxLayout(split);
    splitRow->setContentsMargins(0, 0, 0, 0);
    splitRow->setSpacing(0);
    // Both buttons have a transparent background, so the one dark fill behind them makes them look
    // like a single control.
    m_commit = new QPushButton(split);
    m_commit->setFlat(true);
    m_commit->setFont(StudioFonts::caption(QFont::DemiBold));
    m_commit->setCursor(Qt::PointingHandCursor);
    m_commit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_commit->setStyleSheet(
        QStringLiteral("QPushButton { color: white; border: none; background: transparent; padding: 7px 0px; }"));
    splitRow->addWidget(m_commit, 1);
    m_commitMenu = changesMenuButton(QStringLiteral("chevron.down"), QColor(Qt::white), 9, split);
    m_commitMenu->setFixedSize(28, 30);
    splitRow->addWidget(m_commitMenu);
    stack->addWidget(split);

    // Message field.
    auto* field = new ChangesRoundedFill(StudioTheme::panel(), 6, bar);
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(8, 6, 8, 6);
    m_message = new QLineEdit(field);
    m_message->setFrame(false);
    m_message->setFont(StudioFonts::caption());
    m_message->setPlaceholderText(QStringLiteral("Commit message (optional)"));
    m_message->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    fieldRow->addWidget(m_message);
    stack->addWidget(field);

    // The items are built anew at each click and dropped afterwards, so there is no menu to keep
    // up to date.
    connect(m_branchMenu, &QToolButton::clicked, this, [this] { changesPopupBelow(branchMenu(), m_branchMenu); });
    connect(m_commitMenu, &QToolButton::clicked, this, [this] { changesPopupBelow(commitMenu(), m_commitMenu); });
    // The button performs whichever action the store holds, the same one refresh() takes the title
    // from. Picking an entry in commitMenu() changes it.
    connect(m_commit, &QPushButton::clicked, this, [this] { (void)m_workspace.performGitCommitAction(); });
    // textEdited fires for the user's typing but not for setText(), so the text refresh() writes
    // into the field isn't sent back to the store. With textChanged the two would call each other.
    connect(m_message, &QLineEdit::textEdited, this, [this](const QString& text) { m_workspace.setGitCommitMessage(text); });
    return bar;
}

// Builds page 1 of the stack: a fixed header with totals and buttons, and below it a scroll area
// whose rows are made on demand from m_files.
QWidget* ChangesSidebarDetail::makeChangeList()
{
    auto* page = new QWidget(m_body);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(page);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(12, 0, 12, 6);
    headerColumn->setSpacing(6);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(8);
    headerRow->addWidget(SidebarParts::label(QStringLiteral("Changes"), StudioFonts::caption(QFont::DemiBold),
                                             QColor(Qt::white), header));
    // The totals use the caption's point size in a fixed-width font, so they match the
    // neighbouring text in size and their digits are equally wide.
    const QFont mono = StudioFonts::monospaced(StudioFonts::caption().pointSizeF());
    m_additions = SidebarParts::label(QString(), mono, StudioTheme::systemGreen(), header);
    headerRow->addWidget(m_additions);
    m_deletions = SidebarParts::label(QString(), mono, StudioTheme::systemRed(), header);
    headerRow->addWidget(m_deletions);
    headerRow->addStretch(1);
    m_openAll = new QPushButton(QStringLiteral("Open all"), header);
    m_openAll->setFlat(true);
    m_openAll->setFont(StudioFonts::caption(QFont::Medium));
    m_openAll->setCursor(Qt::PointingHandCursor);
    m_openAll->setToolTip(QStringLiteral("Open one combined diff of all changes"));
    m_openAll->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }")
                                 .arg(StudioTheme::accent().name()));
    headerRow->addWidget(m_openAll);
    // A local is enough here, because nothing changes this button after it is built.
    auto* refreshButton = changesMenuButton(QStringLiteral("arrow.clockwise"), StudioTheme::muted(), 11, header);
    headerRow->addWidget(refreshButton);
    headerColumn->addLayout(headerRow);
    m_count = SidebarParts::label(QString(), StudioFonts::caption2(), StudioTheme::muted(), header);
    headerColumn->addWidget(m_count);
    column->addWidget(header);

    m_scroll = new QScrollArea(page);
    // The content follows the viewport's width, which fits with the horizontal bar being off: rows
    // have to adapt to a narrow sidebar instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width the same whether the list is short or
    // long, so rows aren't laid out again when it grows past the visible height.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(m_scroll);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    LazyRowColumn::Rows rows;
    // The index is looked up in m_files when the row is built, which may be long after setRows().
    // m_files must therefore match the rows the column was last given; setFiles() sees to that.
    rows.make = [this](qsizetype index) { return new GitChangeRow(m_workspace, *m_commands, m_files.at(index)); };
    rows.estimate = [](qsizetype) { return 26; };
    m_column = new LazyRowColumn(*m_scroll, 0, std::move(rows), content);
    contentColumn->addWidget(m_column);
    // Keeps a list shorter than the viewport at the top instead of spreading it out.
    contentColumn->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    connect(m_openAll, &QPushButton::clicked, this, [this] { (void)m_workspace.openAllChanges(); });
    connect(refreshButton, &QToolButton::clicked, this, [this] { (void)m_workspace.refreshGit(); });
    return page;
}

// Gives an empty string for the two states without a fixed hint: refresh() shows the store's error
// for unreadable, and changes shows the list page. The switch has no default, so compilers that
// check enum switches can report a new Body value.
QString ChangesSidebarDetail::hintText(Body body)
{
    switch (body) {
    case Body::noFolder:
        return QStringLiteral("Open a folder to see git changes");
    case Body::notRepository:
        return QStringLiteral("Not a git repository");
    case Body::unreadable:
        break; // the store's error itself
    case Body::noChanges:
        return QStringLiteral("No uncommitted changes");
    case Body::changes:
        break;
    }
    return {};
}

// Three of the four actions share the short title: commitPush gives "Commit" here and "Commit &
// Push" in menuTitle().
QString ChangesSidebarDetail::commitTitle(GitCommitAction action)
{
    return action == GitCommitAction::createBranchCommitPush ? QStringLiteral("Create Branch & Commit")
                                                             : QStringLiteral("Commit");
}

QString ChangesSidebarDetail::menuTitle(GitCommitAction action)
{
    switch (action) {
    case GitCommitAction::createBranchCommitPush:
        return QStringLiteral("Create Branch, Commit & Push");
    case GitCommitAction::commitPush:
        return QStringLiteral("Commit & Push");
    case GitCommitAction::commit:
        return QStringLiteral("Commit");
    case GitCommitAction::commitCreatePR:
        return QStringLiteral("Commit & Create PR");
    }
    // Reached just for a value outside the four actions above, and gives an empty title then.
    return {};
}

// The plural depends on exactly one: 1 gives "1 file", while 0 and 3 give "0 files" and "3 files".
// refresh() also calls it with 0, when the line's page isn't showing.
QString ChangesSidebarDetail::countLine(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" file") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" — tap a row for diff, right-click for options");
}

// The tests run from the most basic to the most specific and the first match wins. The path test
// needs a folder, and the error and the file list mean something just for a repository. It touches
// the disk on each call, so callers should keep the result.
ChangesSidebarDetail::Body ChangesSidebarDetail::body() const
{
    const std::optional<QUrl> root = m_workspace.rootURL();
    if (!root)
        return Body::noFolder;
    // A ".git" folder or file both count.
    if (!QFileInfo::exists(PathText::join(root->toLocalFile(), QStringLiteral(".git"))))
        return Body::notRepository;
    // An error outranks the file list: if gitFiles() still holds entries while gitError() is set,
    // the state is unreadable and the list page stays hidden.
    if (!m_workspace.gitError().isEmpty())
        return Body::unreadable;
    if (m_workspace.gitFiles().isEmpty())
        return Body::noChanges;
    return Body::changes;
}

// The actions capture guarded pointers instead of this, so an entry picked after the store or the
// panel's runner was destroyed does nothing. Refresh and Stage all go to the store, while Pull and
// Fetch go to the runner, whose running commands refreshUnderWay() lists.
SidebarMenu::Items ChangesSidebarDetail::branchMenu()
{
    QPointer<WorkspaceStore> store(&m_workspace);
    QPointer<GitCommandRunner> commands(m_commands);
    return {
        {QStringLiteral("Refresh"), false, [store] {
             if (store)
                 (void)store->refreshGit();
         }},
        {QStringLiteral("Stage all"), false, [store] {
             if (store)
                 (void)store->stageAllChanges();
         }},
        SidebarMenuItem::divider(),
        {QStringLiteral("Pull"), false, [commands] {
             if (commands)
                 commands->run(QStringLiteral("git pull"), GitCommandRunner::Report::resultLine);
         }},
        {QStringLiteral("Fetch"), false, [commands] {
             if (commands)
                 commands->run(QStringLiteral("git fetch"), GitCommandRunner::Report::resultLine);
         }},
    };
}

// Builds one entry per action, in the order of allGitCommitActions(). Each captures its action by
// value, since the loop variable is gone by the time an entry is picked.
SidebarMenu::Items ChangesSidebarDetail::commitMenu()
{
    QPointer<WorkspaceStore> store(&m_workspace);
    SidebarMenu::Items items;
    for (GitCommitAction action : allGitCommitActions()) {
        items.append({menuTitle(action), false, [store, action] {
                          if (!store)
                              return;
                          // performGitCommitAction() takes no argument, so the choice has to be
                          // stored first. It stays stored, and the split button's next click
                          // repeats it.
                          store->setGitCommitAction(action);
                          (void)store->performGitCommitAction();
                      }});
    }
    return items;
}

// Rows that aren't built are skipped, so a position in the result need not be the file's index in
// m_files: if only rows 5 to 7 are built, the list holds three entries numbered 0 to 2.
QList<GitChangeRow*> ChangesSidebarDetail::rows() const
{
    QList<GitChangeRow*> built;
    for (qsizetype i = 0; i < m_column->rowCount(); ++i) {
        if (auto* row = qobject_cast<GitChangeRow*>(m_column->rowWidget(i)))
            built.append(row);
    }
    return built;
}

// A repository created or removed on disk while the panel was hidden is noticed here, because
// body() looks at the folder again.
void ChangesSidebarDetail::showEvent(QShowEvent* event)
{
    // The ".git" test is made whenever the panel is drawn anew.
    refresh();
    QWidget::showEvent(event);
}

// Reads everything from the store each time and relies on no earlier call, so it can run at any
// moment once the constructor has built the widgets.
void ChangesSidebarDetail::refresh()
{
    m_branch->setText(m_workspace.gitBranch());
    const std::optional<QString> upstream = m_workspace.gitUpstream();
    m_upstream->setText(upstream ? QStringLiteral("→ ") + *upstream : QString());
    // Without an upstream the label is hidden and not just empty, so the row spends no spacing on
    // it. With "origin/main" it reads "→ origin/main".
    m_upstream->setVisible(upstream.has_value());
    // "&" is the button's mnemonic sign; the title shows it as written.
    m_commit->setText(commitTitle(m_workspace.gitCommitAction()).replace(u'&', QStringLiteral("&&")));
    // The field is the store's message; an equal text is left alone so typing keeps its
    // cursor.
    if (m_message->text() != m_workspace.gitCommitMessage())
        m_message->setText(m_workspace.gitCommitMessage());

    // Asked once and reused below, so that all parts agree on one state even if the folder changes
    // on disk meanwhile.
    const Body state = body();
    // Outside a repository the branch, commit and message controls could do nothing.
    m_branchBar->setVisible(state == Body::noChanges || state == Body::changes);
    // unreadable is the one state whose hint is the store's own text, drawn in red by the next
    // line; the other hints are fixed and muted.
    m_hint->setText(state == Body::unreadable ? m_workspace.gitError() : hintText(state));
    StudioStyle::setForeground(m_hint, state == Body::unreadable ? StudioTheme::systemRed() : StudioTheme::muted());
    const bool read = state == Body::noChanges || state == Body::changes;
    m_inProgress->setText(m_workspace.gitInProgress());
    m_inProgress->setVisible(read && !m_workspace.gitInProgress().isEmpty());
    // The four states other than changes share page 0.
    m_body->setCurrentIndex(state == Body::changes ? 1 : 0);
    const int additions = m_workspace.gitAdditions();
    const int deletions = m_workspace.gitDeletions();
    m_additions->setText(QStringLiteral("+%1").arg(additions));
    // A total of zero is hidden: 12 additions and 0 deletions show "+12" alone.
    m_additions->setVisible(additions >= 1);
    m_deletions->setText(QStringLiteral("-%1").arg(deletions));
    m_deletions->setVisible(deletions >= 1);
    // Must come before the count line, which takes its number from m_files.
    setFiles(m_workspace.gitFiles());
    m_count->setText(countLine(m_files.size()));

    const QString last = m_workspace.gitLastMessage();
    m_result->setText(last);
    m_result->setVisible(!last.isEmpty());
    // The box's visibility also depends on the last message, so this has to run on a store change
    // too, not just when a command starts or ends.
    refreshUnderWay();
}

// Works out for each new file which old row can be kept, or -1 for a new one. Example: the old
// list is A, B, C and the new one is B, D and a changed C. taken becomes 1, -1, -1, so B keeps its
// row, D and C get new ones and A's is dropped.
void ChangesSidebarDetail::setFiles(const QList<GitFileStatus>& files)
{
    // Equal means the same entries in the same order. A refresh that found nothing new ends here
    // and leaves the rows untouched.
    if (files == m_files)
        return;
    // Rows of files that are still there, unchanged, are kept.
    QHash<QString, qsizetype> previous;
    previous.reserve(m_files.size());
    // If two old entries had the same id, the later index would replace the earlier one in the
    // map.
    for (qsizetype i = 0; i < m_files.size(); ++i)
        previous.insert(m_files[i].id, i);
    QList<qsizetype> taken(files.size(), -1);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto it = previous.find(files[i].id);
        // The id finds the old entry, but the whole status must match as well: a row was built
        // from its file's old values, so a changed file needs a new one.
        if (it != previous.end() && m_files[*it] == files[i]) {
            taken[i] = *it;
            // An old row may be handed out once. Should an id come up again in the new list, the
            // second entry finds nothing and stays -1.
            previous.erase(it);
        }
    }
    // Assigned after the loop, which still compares against the old list, and before setRows(),
    // since rows.make reads m_files by the new indexes.
    m_files = files;
    // The callback refers to the local list, so it is valid only during this call.
    m_column->setRows(files.size(), [&taken](qsizetype i) { return taken[i]; });
}

// With "git pull" and "git fetch" both running, the line reads "git pull, git fetch …". The box
// around both lines goes away when no command runs and there is no last message.
void ChangesSidebarDetail::refreshUnderWay()
{
    const QStringList& running = m_commands->underWay();
    m_underWay->setText(running.isEmpty() ? QString() : running.join(QStringLiteral(", ")) + QStringLiteral(" …"));
    m_underWay->setVisible(!running.isEmpty());
    m_resultBox->setVisible(!running.isEmpty() || !m_workspace.gitLastMessage().isEmpty());
}
