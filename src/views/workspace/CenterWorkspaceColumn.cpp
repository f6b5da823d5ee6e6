#include "views/workspace/CenterWorkspaceColumn.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioPreferences.h"
#include "services/terminal/ShellSession.h"
#include "services/terminal/TerminalShellHost.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/workspace/CenterPanelFactory.h"
#include "views/common/PanelScrollArea.h"
#include "views/workspace/CenterRunOutputView.h"

#include <QDir>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

CenterWorkspaceColumn::CenterWorkspaceColumn(WorkspaceStore& workspace, const AgentViewParts& agent,
                                             StudioPreferences& preferences,
                                             std::unique_ptr<CenterPanelFactory> factory,
                                             DividerFactory dividerFactory, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_agent(agent)
    , m_preferences(preferences)
    , m_factory(factory ? std::move(factory) : std::make_unique<CenterPanelFactory>())
    , m_dividerFactory(std::move(dividerFactory))
    , m_terminalShell(new TerminalShellHost(QString(), this))
{
    // What the user runs in the terminal may change the repository the Changes panel
    // shows (a commit, an edit that writes no new file): it is read again after each.
    connect(&m_terminalShell->session(), &ShellSession::lineSent, &workspace, &WorkspaceStore::followRepositoryChange);
    connect(&m_terminalShell->session(), &ShellSession::outputAppended, &workspace,
            &WorkspaceStore::followRepositoryChange);
    connect(&workspace, &WorkspaceStore::newTerminalRequested, this, [this] {
        const std::optional<QUrl> root = m_workspace.rootURL();
        m_terminalShell->openNew(root ? root->toLocalFile() : QString());
    });
    // A frame after the last request: the requests of a step come over a few passes of
    // the event loop (the tool's canvas, the editor for the written file, the chat's row
    // for it opening the canvas again, the editor once the file is read).
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setTimerType(Qt::PreciseTimer);
    m_refreshTimer.setInterval(kSwitchDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CenterWorkspaceColumn::refreshPanelIfNeeded);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The column may be narrower or lower than what its panels would like: the window
    // frames the row to its own size, and the panels are clipped instead.
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    showPanel();
    showOutput();

    connect(&workspace, &WorkspaceStore::mainPanelChanged, this, &CenterWorkspaceColumn::requestRefresh);
    connect(&workspace, &WorkspaceStore::tabsChanged, this, &CenterWorkspaceColumn::requestRefresh);
    connect(&workspace, &WorkspaceStore::rootURLChanged, this, &CenterWorkspaceColumn::requestRefresh);
    connect(&preferences, &StudioPreferences::centerOutputPanelVisibleChanged, this,
            &CenterWorkspaceColumn::showOutput);
    connect(&preferences, &StudioPreferences::centerOutputPanelHeightChanged, this, [this] {
        if (m_output)
            m_output->setFixedHeight(qRound(m_preferences.centerOutputPanelHeight()));
    });
}

CenterWorkspaceColumn::~CenterWorkspaceColumn()
{
    for (const QPointer<QWidget>& widget : std::as_const(m_retired))
        delete widget.data();
}

QWidget* CenterWorkspaceColumn::currentPanel()
{
    if (m_refreshPending)
        refreshPanelIfNeeded();
    return m_panel;
}

QWidget* CenterWorkspaceColumn::outputDivider() const
{
    return m_divider;
}

CenterRunOutputView* CenterWorkspaceColumn::outputView() const
{
    return m_output;
}

double CenterWorkspaceColumn::outputHeightMaximum(double columnHeight)
{
    return std::max(kOutputHeightMinimum, 0.55 * columnHeight);
}

QString CenterWorkspaceColumn::vaultProjectRoot(const std::optional<QUrl>& rootURL)
{
    if (rootURL)
        return rootURL->toLocalFile();
    DuziveInstallLayout::loadIfNeeded();
    if (const auto layout = DuziveInstallLayout::cached())
        return layout->projectsPath;
    return DuziveInstallLayout::plainPath(QStringLiteral("~/DUZIVE")) + QStringLiteral("/Projects");
}

CenterPanelRequest CenterWorkspaceColumn::currentRequest() const
{
    CenterPanelRequest request;
    request.panel = m_workspace.mainPanel();
    request.welcome = request.panel == MainPanel::editor && m_workspace.tabs().isEmpty();
    if (request.panel == MainPanel::vault)
        request.vaultProjectRoot = vaultProjectRoot(m_workspace.rootURL());
    if (request.panel == MainPanel::terminal)
        request.terminalShell = m_terminalShell;
    return request;
}

void CenterWorkspaceColumn::requestRefresh()
{
    if (!m_refreshPending) {
        m_refreshPending = true;
        m_firstRequest.start();
        m_refreshTimer.start();
        return;
    }
    // A request within the wait waits a frame more, up to a few frames from the first.
    if (m_firstRequest.elapsed() + kSwitchDelayMs <= kSwitchWaitMostMs)
        m_refreshTimer.start();
}

void CenterWorkspaceColumn::refreshPanelIfNeeded()
{
    m_refreshTimer.stop();
    if (!std::exchange(m_refreshPending, false))
        return;
    // The store announces repeated assignments too; a panel is rebuilt only when what it
    // shows changes, so a repeated request keeps what the user typed into it.
    const CenterPanelRequest request = currentRequest();
    if (m_panel && request.panel == m_shown.panel && request.welcome == m_shown.welcome
        && request.vaultProjectRoot == m_shown.vaultProjectRoot)
        return;
    showPanel();
}

void CenterWorkspaceColumn::retire(QWidget* widget)
{
    if (!widget)
        return;
    // The switch is often asked from inside the leaving panel (a button of the welcome
    // page, the output panel's hide button): it leaves the layout at once and is
    // deleted once control is back in the event loop, with whatever it owns.
    m_layout->removeWidget(widget);
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
    m_retired.removeAll(nullptr);
    m_retired.append(widget);
}

QWidget* CenterWorkspaceColumn::holderOf(QWidget* panel) const
{
    // A panel sits in a scroll area's viewport, the area in this column.
    for (QWidget* widget = panel; widget; widget = widget->parentWidget()) {
        if (widget->parentWidget() == this)
            return widget;
    }
    return panel;
}

QWidget* CenterWorkspaceColumn::hold(QWidget* panel, MainPanel kind)
{
    // The browser scrolls its pages itself and needs no more than any size it is given;
    // the terminal gives the agent's output what its shell's pane leaves, so the shell
    // is in view at any height, never below a scroll.
    if (kind == MainPanel::browser || kind == MainPanel::terminal) {
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return panel;
    }
    // Any other page keeps the room its controls need and scrolls, with visible bars,
    // in a column narrower or lower than that.
    return new PanelScrollArea(panel, this);
}

bool CenterWorkspaceColumn::keptWhileHidden(const CenterPanelRequest& request)
{
    return request.panel == MainPanel::terminal || request.panel == MainPanel::canvas
           || (request.panel == MainPanel::editor && !request.welcome);
}

void CenterWorkspaceColumn::showPanel()
{
    const CenterPanelRequest request = currentRequest();
    if (m_panel && keptWhileHidden(m_shown) && request.panel != m_shown.panel) {
        QPointer<QWidget>& slot = m_kept[m_shown.panel];
        retire(holderOf(slot));
        QWidget* holder = holderOf(m_panel);
        m_layout->removeWidget(holder);
        holder->hide();
        slot = m_panel;
    } else if (m_panel) {
        retire(holderOf(m_panel));
    }
    m_shown = request;
    QPointer<QWidget> kept;
    if (const auto found = m_kept.find(request.panel); found != m_kept.end()) {
        kept = found->second;
        m_kept.erase(found);
    }
    QWidget* holder = nullptr;
    if (kept && keptWhileHidden(request)) {
        m_panel = kept;
        holder = holderOf(m_panel);
    } else {
        retire(holderOf(kept));
        m_panel = m_factory->create(request, m_workspace, m_agent, this);
        holder = hold(m_panel, request.panel);
    }
    m_layout->insertWidget(0, holder, 1);
    holder->show();
    m_panel->show();
}

void CenterWorkspaceColumn::showOutput()
{
    const bool visible = m_preferences.centerOutputPanelVisible();
    if (visible == bool(m_output))
        return;
    if (!visible) {
        retire(m_divider);
        retire(m_output);
        return;
    }
    OutputHeightBinding binding;
    QPointer<StudioPreferences> prefs(&m_preferences);
    QPointer<CenterWorkspaceColumn> column(this);
    binding.read = [prefs] { return prefs ? prefs->centerOutputPanelHeight() : kOutputHeightMinimum; };
    binding.write = [prefs](double height) {
        if (prefs)
            prefs->setCenterOutputPanelHeight(height);
    };
    binding.minimum = kOutputHeightMinimum;
    binding.maximum = [column] { return outputHeightMaximum(column ? column->height() : 0); };
    m_divider = m_dividerFactory ? m_dividerFactory(binding, this) : StudioStyle::dividerLine(this);
    m_output = new CenterRunOutputView(m_agent.live, m_workspace, m_preferences, this);
    m_output->setFixedHeight(qRound(m_preferences.centerOutputPanelHeight()));
    m_layout->addWidget(m_divider);
    m_layout->addWidget(m_output);
}
