/*
 * Places the sidebar, centre and agent columns by hand from stored preferences and ties the
 * toolbar and dividers to the stores. Control runs in a circle: a drag or a button writes a
 * preference or a store value, its change signal comes back to a slot here, and the slot lays out
 * the row or refreshes a control. Four of these slots also react to changes, comparing the new
 * value with the one last seen, and only after the first showing. Since reactions write
 * preferences and so set off each other, each records its seen value before it writes anything.
 */
#include "views/workspace/MainWorkspaceView.h"

#include "models/AgentMode.h"
#include "services/engine/live/LiveState.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/workspace/AgentCenterView.h"
#include "views/workspace/CenterWorkspaceColumn.h"
#include "views/workspace/DerozuSidebarView.h"
#include "views/common/PanelResizeHandle.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int mainViewToolIconSize = 14;

} // namespace

MainWorkspaceView::MainWorkspaceView(WorkspaceStore& workspace, const AgentViewParts& agent, ModelRegistry& registry,
                                     StudioPreferences& prefs, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_agent(agent), m_registry(registry), m_prefs(prefs)
{
    setWindowTitle(appVersionTitle());
    setMinimumSize(minimumWidth, minimumHeight);
    // Its paint covers it with the background: the window under it is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_sidebar = new DerozuSidebarView(m_workspace, m_agent.live, m_agent.sessions, m_prefs, this);
    // The handle reads the width on screen but writes the stored one. In a narrow window the two
    // differ, and a drag that began from the stored width would make the divider jump.
    m_sidebarDivider = new PanelResizeHandle(
        PanelResizeHandle::Edge::leading,
        {[this] { return shownSidebarWidth(); }, [this](double v) { m_prefs.setSidebarWidth(v); }},
        sidebarMinWidth, sidebarMaxWidth, this);

    m_centreSlot = new QWidget(this);
    m_centreSlot->setAutoFillBackground(true);
    QPalette slotPalette = m_centreSlot->palette();
    slotPalette.setColor(QPalette::Window, StudioTheme::editor());
    m_centreSlot->setPalette(slotPalette);
    // The output divider is the same handle, bound to the height the column computes.
    CenterWorkspaceColumn::DividerFactory divider = [](const CenterWorkspaceColumn::OutputHeightBinding& binding,
                                                       QWidget* parentWidget) -> QWidget* {
        // A binding may come without a maximum; the minimum then serves as both limits.
        const double maximum = binding.maximum ? binding.maximum() : binding.minimum;
        auto* handle = new PanelResizeHandle(PanelResizeHandle::Edge::bottom, {binding.read, binding.write},
                                             binding.minimum, maximum, parentWidget);
        if (binding.maximum)
            handle->setMaxWidthSource(binding.maximum);
        return handle;
    };
    m_centre = new CenterWorkspaceColumn(m_workspace, m_agent, m_prefs, nullptr, std::move(divider), m_centreSlot);

    m_agentDivider = new PanelResizeHandle(
        PanelResizeHandle::Edge::trailing,
        {[this] { return shownAgentWidth(); },
         [this](double v) { m_prefs.setAgentPanelWidth(std::min(agentMaxWidth(), v)); }},
        agentMinWidth, agentMaxWidth(), this);
    // The maximum given to the constructor is computed once, from the width the view has during
    // construction. This source yields the limit for the current width.
    m_agentDivider->setMaxWidthSource([this] { return agentMaxWidth(); });
    m_agentColumn = new AgentCenterView(m_agent, m_workspace, m_registry, m_prefs, this);

    // Must come before the refreshes below, which write to the labels and segments created there.
    buildToolBar();

    connect(&m_prefs, &StudioPreferences::sidebarWidthChanged, this, &MainWorkspaceView::layoutRow);
    connect(&m_prefs, &StudioPreferences::agentPanelWidthChanged, this, &MainWorkspaceView::layoutRow);
    connect(&m_prefs, &StudioPreferences::agentPanelHiddenChanged, this, &MainWorkspaceView::onAgentPanelHiddenChanged);
    connect(&m_prefs, &StudioPreferences::centerOutputPanelVisibleChanged, this,
            &MainWorkspaceView::onOutputPanelVisibleChanged);
    connect(&m_prefs, &StudioPreferences::useAllModelsEnabledChanged, this, &MainWorkspaceView::refreshModelLabel);
    connect(&m_prefs, &StudioPreferences::themeModeChanged, this, &MainWorkspaceView::applyColourScheme);
    connect(&m_agent.live, &LiveState::isRunningChanged, this, &MainWorkspaceView::onRunningChanged);
    connect(&m_agent.live, &LiveState::statusLineChanged, this, &MainWorkspaceView::refreshStatusLabel);
    connect(&m_workspace, &WorkspaceStore::mainPanelChanged, this, &MainWorkspaceView::onMainPanelChanged);
    connect(&m_registry, &ModelRegistry::agentModeChanged, this, &MainWorkspaceView::refreshModeSegments);
    connect(&m_registry, &ModelRegistry::profilesChanged, this, &MainWorkspaceView::refreshModelLabel);
    connect(&m_registry, &ModelRegistry::activeProfileIDChanged, this, &MainWorkspaceView::refreshModelLabel);

    refreshModeSegments();
    refreshModelLabel();
    refreshStatusLabel();
    snapshotObserved();
    layoutRow();
}

// The guarded pointer is null if the window has already deleted the toolbar, and deleting null
// does nothing.
MainWorkspaceView::~MainWorkspaceView()
{
    // The window took the toolbar; its buttons act on this view's stores.
    delete m_toolBar;
}

// Computed anew on each call from the current width and preferences, so the layout, the divider
// positions and the drag limits agree without a cache to keep up to date.
WorkspaceColumnWidths MainWorkspaceView::columnWidths() const
{
    return WorkspaceColumnWidths::of(
        {width(), m_prefs.sidebarWidth(), m_prefs.agentPanelWidth(), m_prefs.agentPanelHidden()});
}

double MainWorkspaceView::agentMaxWidth() const
{
    // The call with an argument is the static overload, so this does not recurse. If that gives
    // 400 and the row has room for 450, the limit is 450.
    return std::max(agentMaxWidth(width()), double(columnWidths().agentRoom));
}

QString MainWorkspaceView::versionTitle(const QString& version)
{
    return QStringLiteral("DUZIVE ") + (version.isEmpty() ? QStringLiteral("3.9") : version);
}

QString MainWorkspaceView::appVersionTitle()
{
    return versionTitle(QCoreApplication::applicationVersion());
}

bool MainWorkspaceView::usesLightScheme(StudioThemeMode mode)
{
    return mode == StudioThemeMode::light;
}

void MainWorkspaceView::buildToolBar()
{
    // The view is only the first parent: a window that adds the toolbar becomes its owner, hence
    // the guarded pointer and the explicit delete in the destructor.
    m_toolBar = new QToolBar(QStringLiteral("Workspace"), this);
    m_toolBar->setObjectName(QStringLiteral("workspaceToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(mainViewToolIconSize, mainViewToolIconSize));

    m_openFolder = m_toolBar->addAction(QStringLiteral("Open Folder"));
    connect(m_openFolder, &QAction::triggered, this, [this] { m_workspace.pickFolder(); });
    m_save = m_toolBar->addAction(QStringLiteral("Save"));
    connect(m_save, &QAction::triggered, this, [this] { (void)m_workspace.saveActiveTab(); });
    m_browser = panelButton(QStringLiteral("Browser"), SidebarPanel::browser, QStringLiteral("globe"));
    m_terminal = panelButton(QStringLiteral("Terminal"), SidebarPanel::terminal, QStringLiteral("terminal"));
    m_canvas = m_toolBar->addAction(
        StudioIcons::icon(QStringLiteral("rectangle.inset.filled.and.cursorarrow"), StudioTheme::primaryText(),
                          mainViewToolIconSize),
        QStringLiteral("Canvas"));
    m_canvas->setToolTip(QStringLiteral("Show code canvas in center panel"));
    connect(m_canvas, &QAction::triggered, this, [this] { m_workspace.setMainPanel(MainPanel::canvas); });

    // The agent mode as a two-segment control.
    auto* picker = new QWidget(m_toolBar);
    picker->setFixedWidth(120);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(picker);
    // Exclusive, so a click on the segment that is already ticked cannot leave both unticked.
    group->setExclusive(true);
    const auto addSegment = [&](const QString& title, AgentMode mode) {
        auto* segment = new QToolButton(picker);
        segment->setText(title);
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(segment);
        segments->addWidget(segment);
        // Bound to clicked, not toggled: refreshModeSegments() ticks the segments from code, and
        // that must not write the mode back and save it.
        connect(segment, &QToolButton::clicked, this, [this, mode] {
            m_registry.setAgentMode(mode);
            m_registry.save();
        });
        return segment;
    };
    m_fast = addSegment(QStringLiteral("Fast"), AgentMode::fast);
    m_max = addSegment(QStringLiteral("Max"), AgentMode::max);
    m_toolBar->addWidget(picker);

    m_modelLabel = new QLabel(m_toolBar);
    m_statusLabel = new QLabel(m_toolBar);
    for (QLabel* label : {m_modelLabel, m_statusLabel}) {
        label->setFont(StudioFonts::caption());
        // Profile names and status lines come from outside this view; as plain text, any markup in
        // them shows literally.
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(6, 0, 6, 0);
        StudioStyle::setForeground(label, StudioTheme::muted());
        m_toolBar->addWidget(label);
    }
}

QAction* MainWorkspaceView::panelButton(const QString& title, SidebarPanel panel, const QString& icon)
{
    QAction* action =
        m_toolBar->addAction(StudioIcons::icon(icon, StudioTheme::primaryText(), mainViewToolIconSize), title);
    action->setToolTip(QStringLiteral("Show ") + title + QStringLiteral(" in center panel"));
    connect(action, &QAction::triggered, this, [this, panel] { m_workspace.selectPanel(panel); });
    return action;
}

void MainWorkspaceView::refreshModeSegments()
{
    const AgentMode mode = m_registry.agentMode();
    // In an exclusive group Qt ignores unticking the ticked button. Going from Fast to Max, this
    // call has no effect and the next one moves the tick; going back, this one moves it.
    m_fast->setChecked(mode == AgentMode::fast);
    m_max->setChecked(mode == AgentMode::max);
}

void MainWorkspaceView::refreshModelLabel()
{
    // The preference wins over the active profile. The text thus depends on the preference, on
    // which profile is active and on the profiles' names, and a signal for each leads here.
    m_modelLabel->setText(m_prefs.useAllModelsEnabled() ? QStringLiteral("All Models")
                                                        : m_registry.activeProfile().name);
}

void MainWorkspaceView::refreshStatusLabel()
{
    m_statusLabel->setText(m_agent.live.statusLine());
}

void MainWorkspaceView::applyColourScheme()
{
    // The palette goes on the window, so everything in it inherits the colours. Until the view
    // sits in its final window this may be another widget, which is why showEvent() applies it
    // again.
    QWidget* target = window();
    const QPalette palette = usesLightScheme(m_prefs.themeMode()) ? QApplication::style()->standardPalette()
                                                                  : StudioStyle::darkPalette();
    target->setPalette(palette);
    // A toolbar in another window does not inherit this palette and needs it set directly.
    if (m_toolBar->window() != target)
        m_toolBar->setPalette(palette);
}

// Works inwards from both edges. With a width of 1400, a sidebar of 250, an agent column of 450
// and dividers of, say, 8, the centre starts at 258, the agent column at 950 and its divider at
// 942, leaving the centre slot 684. With the agent column hidden, both right-hand positions are
// 1400 and the slot gets 1142.
void MainWorkspaceView::layoutRow()
{
    const int w = width();
    const int h = height();
    const WorkspaceColumnWidths columns = columnWidths();
    const bool agentShown = !m_prefs.agentPanelHidden();
    const int divider = PanelResizeHandle::thickness;

    m_sidebar->setGeometry(0, 0, columns.sidebar, h);
    m_sidebarDivider->setGeometry(columns.sidebar, 0, divider, h);
    const int centreX = columns.sidebar + divider;
    const int agentX = agentShown ? w - columns.agent : w;
    const int dividerX = agentX - (agentShown ? divider : 0);
    const int slotW = std::max(0, dividerX - centreX);
    m_centreSlot->setGeometry(centreX, 0, slotW, h);
    // The column never goes below its minimum width; when the slot is narrower, the slot cuts off
    // the right part instead of squeezing the content.
    m_centre->setGeometry(0, 0, std::max(slotW, int(centreMinWidth)), h);

    m_agentDivider->setVisible(agentShown);
    m_agentColumn->setVisible(agentShown);
    if (agentShown) {
        m_agentDivider->setGeometry(dividerX, 0, divider, h);
        m_agentColumn->setGeometry(agentX, 0, columns.agent, h);
        // Below the minimum width the columns keep their sizes and the centre gives way.
        m_agentDivider->raise();
        m_agentColumn->raise();
    }
}

// Takes the present values as the baseline, so that a later signal counts as a change only if the
// value really differs from them.
void MainWorkspaceView::snapshotObserved()
{
    m_seenRunning = m_agent.live.isRunning();
    m_seenAgentPanelHidden = m_prefs.agentPanelHidden();
    m_seenMainPanel = m_workspace.mainPanel();
    m_seenOutputVisible = m_prefs.centerOutputPanelVisible();
}

void MainWorkspaceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restore from the minimised state,
    // and must not apply the launch policy again. A show made by the program does run the steps
    // below each time.
    if (event->spontaneous())
        return;
    if (!m_appeared) {
        // What the first display shows is no change.
        snapshotObserved();
        // From here on changes count, including those made by the launch policy below: if it
        // selects the canvas, the output panel opens.
        m_appeared = true;
    }
    window()->setWindowTitle(appVersionTitle());
    applyColourScheme();
    // The hold must span both the policy and the signal. Handlers of appeared() have to be
    // connected directly, since a queued one would run after the hold has ended.
    m_sidebar->holdPanelChanges(true);
    m_workspace.applyLaunchProjectPolicy();
    Q_EMIT appeared();
    m_sidebar->holdPanelChanges(false);
}

void MainWorkspaceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRow();
}

void MainWorkspaceView::paintEvent(QPaintEvent*)
{
    // The opaque attribute promises Qt that every pixel is painted here, so the fill must cover
    // the whole rectangle.
    QPainter(this).fillRect(rect(), StudioTheme::bg());
}

void MainWorkspaceView::onRunningChanged()
{
    const bool running = m_agent.live.isRunning();
    const bool changed = running != m_seenRunning;
    m_seenRunning = running;
    // A run that ends leaves the layout as it is.
    if (!m_appeared || !changed || !running)
        return;
    // Comes before the width is worked out, because agentMaxWidth() also depends on the hidden
    // flag. Showing the column runs onAgentPanelHiddenChanged() at once, which may already widen
    // it.
    if (m_prefs.agentPanelHidden())
        m_prefs.setAgentPanelHidden(false);
    m_prefs.setCenterOutputPanelVisible(true);
    // Slightly above the 0.75 used when the column merely comes back. With a limit of 1000, a
    // hidden column stored at 400 goes to 750 through that reaction and then to 780 here; one
    // stored at 800 keeps its width.
    const double wide = 0.78 * agentMaxWidth();
    if (m_prefs.agentPanelWidth() < wide)
        m_prefs.setAgentPanelWidth(wide);
}

void MainWorkspaceView::onAgentPanelHiddenChanged()
{
    // The layout follows every signal, even before the first showing; only the widening below is
    // held back by the checks.
    layoutRow();
    const bool hidden = m_prefs.agentPanelHidden();
    const bool changed = hidden != m_seenAgentPanelHidden;
    m_seenAgentPanelHidden = hidden;
    if (!m_appeared || !changed || hidden)
        return;
    // Only ever widens: with a limit of 800, a stored 500 becomes 600 and a stored 650 stays.
    const double wide = 0.75 * agentMaxWidth();
    if (m_prefs.agentPanelWidth() < wide)
        m_prefs.setAgentPanelWidth(wide);
}

void MainWorkspaceView::onMainPanelChanged()
{
    const MainPanel panel = m_workspace.mainPanel();
    const bool changed = panel != m_seenMainPanel;
    m_seenMainPanel = panel;
    // Works one way only: leaving the canvas does not close the output panel, and choosing the
    // canvas while it already shows does not reopen a closed one.
    if (m_appeared && changed && panel == MainPanel::canvas)
        m_prefs.setCenterOutputPanelVisible(true);
}

void MainWorkspaceView::onOutputPanelVisibleChanged()
{
    const bool visible = m_prefs.centerOutputPanelVisible();
    const bool changed = visible != m_seenOutputVisible;
    m_seenOutputVisible = visible;
    // Raises a low panel only at the moment it opens: 120 becomes 180 and 300 stays. A later drag
    // below 180 is not corrected here.
    if (m_appeared && changed && visible && m_prefs.centerOutputPanelHeight() < 180)
        m_prefs.setCenterOutputPanelHeight(180);
}
