/*
 * Stacks the sidebar from top to bottom: project title, folder notice, icon bar, one row per panel
 * and a slot with the chosen panel's detail. A click on the icon bar or on a row asks the
 * workspace to select a panel, and the workspace's sidebarPanelChanged signal then leads to
 * showPanelChange(), which updates bar, rows and detail together. holdPanelChanges() can put that
 * step off. The slot holds one detail at a time: switching panels builds a new one and deletes the
 * old, along with whatever state it had.
 */
#include "views/workspace/DerozuSidebarView.h"

#include "platform/ServiceRegistry.h"
#include "services/engine/sessions/ChatHistoryCommands.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/cloud/CloudProjectsView.h"
#include "views/common/HeightCachedLabel.h"
#include "views/common/LineClampedLabel.h"
#include "views/workspace/BrowserSidebarDetail.h"
#include "views/workspace/ChangesSidebarDetail.h"
#include "views/workspace/DerozuSidebarIconBar.h"
#include "views/workspace/FilesSidebarDetail.h"
#include "views/workspace/ProjectsSidebarDetail.h"
#include "views/workspace/RepositoriesSidebarDetail.h"
#include "views/workspace/SidebarPanelRow.h"
#include "views/workspace/StudioPanelMaker.h"
#include "views/workspace/TerminalSidebarHint.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

DerozuSidebarView::DerozuSidebarView(WorkspaceStore& workspace, const LiveState& live, ChatHistoryCommands& chats,
                                     StudioPreferences& prefs, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_live(live), m_chats(chats), m_prefs(prefs)
{
    // Its paint covers it: what lies under it is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title = new LineClampedLabel(m_workspace.projectTitle(), 1, this);
    m_title->setFont(StudioFonts::subheadline(QFont::DemiBold));
    m_title->setColor(StudioTheme::muted());
    auto* titleRow = new QVBoxLayout;
    titleRow->setContentsMargins(16, 14, 16, 8);
    titleRow->addWidget(m_title);
    column->addLayout(titleRow);
    column->addWidget(makeFolderNotice());

    m_iconBar = new DerozuSidebarIconBar(m_workspace, m_live, m_chats, m_prefs, this);
    auto* barRow = new QVBoxLayout;
    barRow->setContentsMargins(8, 0, 8, 8);
    barRow->addWidget(m_iconBar);
    column->addLayout(barRow);
    column->addWidget(StudioStyle::dividerLine(this));

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(8, 0, 8, 0);
    rows->setSpacing(0);
    for (SidebarPanel panel : allSidebarPanels()) {
        auto* row = new SidebarPanelRow(panel, this);
        // The row doesn't mark itself; refreshRows() does so once the workspace has changed its
        // panel.
        connect(row, &SidebarPanelRow::clicked, this, [this, panel] { m_workspace.selectPanel(panel); });
        rows->addWidget(row);
        m_rows.append(row);
    }
    column->addLayout(rows);
    auto* secondDivider = new QVBoxLayout;
    secondDivider->setContentsMargins(0, 8, 0, 8);
    secondDivider->addWidget(StudioStyle::dividerLine(this));
    column->addLayout(secondDivider);

    m_detailSlot = new QVBoxLayout;
    m_detailSlot->setContentsMargins(0, 0, 0, 0);
    // The detail gets all height the parts above leave over.
    column->addLayout(m_detailSlot, 1);

    connect(&m_workspace, &WorkspaceStore::projectTitleChanged, this,
            [this] { m_title->setText(m_workspace.projectTitle()); });
    connect(&m_workspace, &WorkspaceStore::sidebarPanelChanged, this, [this] {
        // Just the fact of a change is kept, not the panel, since showPanelChange() reads the
        // current one from the workspace.
        if (m_holdingChanges) {
            m_changeWaiting = true;
            return;
        }
        showPanelChange();
    });
    // A git change alters the counts in the rows but not the choice of panel, so the detail is
    // left alone.
    connect(&m_workspace, &WorkspaceStore::gitChanged, this, &DerozuSidebarView::refreshRows);
    refreshRows();
    // The first detail is put in directly. refreshDetail() can't do it, because it swaps an
    // existing widget and m_detail is still null here.
    m_detailPanel = m_workspace.sidebarPanel();
    m_detail = makeDetail(m_detailPanel);
    m_detailSlot->addWidget(m_detail);
}

// Returns a holder around the notice that carries the outer margins. Hiding the holder removes
// those margins too, so an empty notice leaves no gap under the title.
QWidget* DerozuSidebarView::makeFolderNotice()
{
    // Under the title it explains: whatever panel is open, the user sees why the title
    // names another folder than the one they chose.
    m_folderNotice = new QFrame(this);
    // The name lets the style sheet address this frame alone; a bare QFrame rule would also put
    // the border on the label inside, as QLabel is a QFrame.
    m_folderNotice->setObjectName(QStringLiteral("folderNotice"));
    m_folderNotice->setStyleSheet(QStringLiteral("QFrame#folderNotice { background: %1; border: 1px solid %2; border-radius: 6px; }")
                                      .arg(StudioTheme::withOpacity(StudioTheme::systemOrange(), 0.12).name(QColor::HexArgb),
                                           StudioTheme::withOpacity(StudioTheme::systemOrange(), 0.45).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(m_folderNotice);
    row->setContentsMargins(10, 8, 6, 8);
    row->setSpacing(6);
    m_folderNoticeText = new HeightCachedLabel(m_folderNotice);
    m_folderNoticeText->setWordWrap(true);
    m_folderNoticeText->setFont(StudioFonts::caption());
    // Lets the user select and copy the text, for instance a folder's path.
    m_folderNoticeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folderNoticeText->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                          .arg(StudioTheme::primaryText().name(QColor::HexArgb)));
    row->addWidget(m_folderNoticeText, 1);
    auto* dismiss = new QToolButton(m_folderNotice);
    dismiss->setText(QStringLiteral("✕"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    dismiss->setAutoRaise(true);
    row->addWidget(dismiss, 0, Qt::AlignTop);
    // The click only tells the workspace. The notice disappears when folderNoticeChanged arrives
    // and the text is empty.
    connect(dismiss, &QToolButton::clicked, this, [this] { m_workspace.dismissFolderNotice(); });
    connect(&m_workspace, &WorkspaceStore::folderNoticeChanged, this, &DerozuSidebarView::refreshFolderNotice);

    auto* holder = new QWidget(this);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(12, 0, 12, 8);
    margins->addWidget(m_folderNotice);
    m_folderNoticeHolder = holder;
    // Needs m_folderNoticeHolder, which is set just above, and gives the right visibility to a
    // notice that was there before the sidebar.
    refreshFolderNotice();
    return holder;
}

QString DerozuSidebarView::folderNoticeText() const
{
    return m_folderNoticeText->text();
}

void DerozuSidebarView::refreshFolderNotice()
{
    const QString notice = m_workspace.folderNotice();
    m_folderNoticeText->setText(notice);
    m_folderNoticeHolder->setVisible(!notice.isEmpty());
}

// Shown by makeDetail() for a panel that neither the studios nor the switch there provide for.
QString DerozuSidebarView::unavailableText(SidebarPanel panel)
{
    return title(panel) + QStringLiteral(" is not available in this build yet.");
}

QToolButton* DerozuSidebarView::agentPanelToggle() const
{
    return m_iconBar->agentPanelToggle();
}

// Gives null when no row shows the panel.
SidebarPanelRow* DerozuSidebarView::panelRow(SidebarPanel panel) const
{
    for (SidebarPanelRow* row : m_rows) {
        if (row->panel() == panel)
            return row;
    }
    return nullptr;
}

// Makes a new detail at each call, with this view as its parent, and leaves placing it to the
// caller. It ends in a plain text line for panels without a detail, so there is always a widget to
// put in the slot.
QWidget* DerozuSidebarView::makeDetail(SidebarPanel panel)
{
    // The studios' details come from the application, which holds their stores.
    if (const std::shared_ptr<StudioPanelMaker> studios = ServiceRegistry::get<StudioPanelMaker>()) {
        // The maker is asked before the switch, so its detail wins over a built-in one for the
        // same panel. A null answer, like having no maker at all, falls through to the switch.
        if (QWidget* detail = studios->makeSidebarDetail(panel, m_workspace, this))
            return detail;
    }
    switch (panel) {
    case SidebarPanel::chats:
        return new RepositoriesSidebarDetail(m_workspace, m_live, m_chats, m_prefs, this);
    case SidebarPanel::projects:
        return new ProjectsSidebarDetail(m_workspace, this);
    case SidebarPanel::files:
        return new FilesSidebarDetail(m_workspace, this);
    case SidebarPanel::browser:
        return new BrowserSidebarDetail(this);
    case SidebarPanel::terminal:
        return new TerminalSidebarHint(this);
    case SidebarPanel::changes:
        return new ChangesSidebarDetail(m_workspace, this);
    case SidebarPanel::cloud:
        return new CloudProjectsView(m_workspace, this);
    // These two have no built-in detail: without a widget from the maker they get the text line
    // below.
    case SidebarPanel::media:
    case SidebarPanel::games:
        break;
    }
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(12, 0, 12, 0);
    auto* line = new QLabel(unavailableText(panel), holder);
    line->setWordWrap(true);
    line->setFont(StudioFonts::caption());
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, StudioTheme::muted());
    line->setPalette(palette);
    layout->addWidget(line);
    layout->addStretch(1);
    return holder;
}

// The hold is a plain flag, not a count, so one release ends it however often it was set. If the
// panel goes to files and then to browser during a hold, the release runs one update, for browser,
// and no files detail is built. A release with nothing waiting does nothing.
void DerozuSidebarView::holdPanelChanges(bool hold)
{
    m_holdingChanges = hold;
    if (hold || !m_changeWaiting)
        return;
    m_changeWaiting = false;
    showPanelChange();
}

// The icon bar is told from here because it has no connection of its own to the workspace's panel
// signal.
void DerozuSidebarView::showPanelChange()
{
    m_iconBar->refreshPanelButtons();
    refreshRows();
    refreshDetail();
}

// Each row gets the same two totals; which rows draw them is left to SidebarPanelRow.
void DerozuSidebarView::refreshRows()
{
    for (SidebarPanelRow* row : m_rows) {
        row->setSelected(row->panel() == m_workspace.sidebarPanel());
        row->setCounts(m_workspace.gitAdditions(), m_workspace.gitDeletions());
    }
}

void DerozuSidebarView::refreshDetail()
{
    // The same panel keeps its detail and the detail's state.
    if (m_workspace.sidebarPanel() == m_detailPanel)
        return;
    // Recorded before the detail is built, so that a nested call for the same panel would return
    // at the test above.
    m_detailPanel = m_workspace.sidebarPanel();
    // The new detail is made while the old one still sits in the slot, so the layout can swap them
    // in place.
    QWidget* next = makeDetail(m_detailPanel);
    // The layout hands back the item that held the old detail; it is ours to delete.
    delete m_detailSlot->replaceWidget(m_detail, next);
    // replaceWidget() takes the old detail out of the layout but leaves it a visible child of this
    // view, so it is hidden at once. Deletion waits for the event loop, because the panel change
    // may have started in a handler of that very widget.
    m_detail->hide();
    m_detail->deleteLater();
    m_detail = next;
}

// Has to fill the whole rect: with WA_OpaquePaintEvent set, Qt clears nothing beforehand, and a
// part left out would keep old pixels.
void DerozuSidebarView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), StudioTheme::sidebar());
}
