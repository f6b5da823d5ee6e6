/*
 * Stacks the agent's output above a pane with the user's own shell. The output is one of two
 * views, the live activity or the classic log, and showMode() builds the chosen one and drops the
 * other. The shell session and the open state of its pane are kept by TerminalShellHost, so this
 * widget only mirrors them: clicks change the host, and the host's signals change the widgets.
 * LiveState's signals drive the classic log and its spinner, which exist only in classic mode.
 */
#include "views/workspace/TerminalMainView.h"

#include "platform/Text.h"
#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/LiveState.h"
#include "services/foundation/PlatformWords.h"
#include "services/terminal/ShellSession.h"
#include "services/terminal/TerminalShellHost.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/DerozuSpinningDots.h"
#include "views/agent/LiveAgentActivityView.h"
#include "views/common/CopyToolbarButton.h"
#include "views/common/FollowingTextView.h"
#include "views/workspace/SidebarParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QWidget* terminalBand(const QColor& fill, QWidget* parent)
{
    auto* band = new QWidget(parent);
    StudioStyle::setBackground(band, fill);
    return band;
}

QToolButton* terminalTextButton(const QString& text, const QString& symbol, const QFont& font, const QColor& colour,
                                QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setText(text);
    button->setFont(font);
    if (!symbol.isEmpty()) {
        button->setIcon(StudioIcons::icon(symbol, colour, 12));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setCursor(Qt::PointingHandCursor);
    // HexArgb writes the colour as #AARRGGBB, so a partly transparent colour keeps its alpha in
    // the style sheet.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }")
                              .arg(colour.name(QColor::HexArgb)));
    return button;
}

} // namespace

TerminalMainView::TerminalMainView(Parts parts, TerminalShellHost& shell, QWidget* parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_host(shell)
    , m_useLiveActivity(liveActivityTerminal.value())
{
    StudioStyle::setBackground(this, StudioTheme::withOpacity(QColor(Qt::black), 0.92));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(makeModeToolbar());
    // Comes after the toolbar, whose mode button it updates, and before the opener and the pane:
    // this first call appends the output view to the column, so what is added later lies below it.
    showMode();

    m_opener = new QPushButton(this);
    m_opener->setFlat(true);
    m_opener->setCursor(Qt::PointingHandCursor);
    m_opener->setFont(StudioFonts::caption());
    m_opener->setText(QStringLiteral("Open interactive shell"));
    m_opener->setIcon(StudioIcons::icon(QStringLiteral("chevron.up"), StudioTheme::muted(), 9));
    m_opener->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 8px 0px; color: %1; background: %2; }")
                                .arg(StudioTheme::muted().name(QColor::HexArgb),
                                     StudioTheme::withOpacity(StudioTheme::panel(), 0.6).name(QColor::HexArgb)));
    m_column->addWidget(m_opener);
    m_pane = makeShellPane();
    m_column->addWidget(m_pane);
    // Sets the visibility of both the opener and the pane, so it has to wait until both are made.
    showPaneState();

    connect(m_opener, &QPushButton::clicked, this, [this] { setShellPaneOpen(true); });
    // The click above only changes the host; the widgets follow through this signal, as they do
    // when something else opens or closes the pane.
    connect(&m_host, &TerminalShellHost::paneOpenChanged, this, &TerminalMainView::showPaneState);
    watchShell();
    connect(&m_parts.live, &LiveState::terminalLogChanged, this, &TerminalMainView::refreshClassicLog);
    connect(&m_parts.live, &LiveState::isRunningChanged, this, [this] {
        // The pointer is looked up at each signal, because it is null in live mode and changes
        // each time the classic view is rebuilt.
        if (m_spinner)
            m_spinner->setVisible(m_parts.live.isRunning());
    });
}

void TerminalMainView::watchShell()
{
    // Needs m_shellOutput, so it runs after makeShellPane(). New output is passed on piece by
    // piece, while a reset shows the session's whole text again.
    ShellSession& session = m_host.session();
    connect(&session, &ShellSession::outputAppended, m_shellOutput, &FollowingTextView::appendText);
    connect(&session, &ShellSession::outputReset, this, [this] { m_shellOutput->showText(m_host.session().output()); });
    // Everything the shell printed while no panel showed it.
    m_shellOutput->showText(session.output());
}

// The shell and its output belong to the host: a panel that goes leaves them running.
TerminalMainView::~TerminalMainView() = default;

ShellSession& TerminalMainView::shell() const
{
    return m_host.session();
}

bool TerminalMainView::shellPaneOpen() const
{
    return m_host.paneOpen();
}

QString TerminalMainView::classicPlaceholder()
{
    return QStringLiteral("Agent shell output streams here during builds and run_terminal…\n");
}

QWidget* TerminalMainView::makeModeToolbar()
{
    QWidget* bar = terminalBand(StudioTheme::withOpacity(StudioTheme::panel(), 0.7), this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    // Made without text or symbol; refreshModeButton() fills both in. For want of a symbol the
    // helper does not set the text-beside-icon style, so that is done here.
    m_modeButton = terminalTextButton(QString(), QString(), StudioFonts::caption(), StudioTheme::accent(), bar);
    m_modeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_modeButton->setToolTip(QStringLiteral("Toggle Linux-style live orchestrator view vs classic terminal log"));
    row->addWidget(m_modeButton);
    row->addStretch(1);
    // The copy button in the classic view's header makes the same call, so copying does not depend
    // on the mode.
    m_copy = new CopyToolbarButton(QStringLiteral("Copy"), [this] { m_parts.chatPanel.copyLiveActivityToPasteboard(); },
                                   bar);
    row->addWidget(m_copy);
    m_clear = terminalTextButton(QStringLiteral("Clear"), QString(), StudioFonts::caption(), StudioTheme::muted(), bar);
    row->addWidget(m_clear);

    // The choice is stored as well, and the constructor of the next panel reads it. Rebuilding the
    // output from this handler leaves the toolbar alone, so the clicked button survives its own
    // click.
    connect(m_modeButton, &QToolButton::clicked, this, [this] {
        m_useLiveActivity = !m_useLiveActivity;
        liveActivityTerminal.set(m_useLiveActivity);
        showMode();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // The callback is optional. The log view is not emptied here; it follows when LiveState
        // reports that the log changed.
        if (m_parts.clearLog)
            m_parts.clearLog();
    });
    return bar;
}

void TerminalMainView::refreshModeButton()
{
    const QString symbol = m_useLiveActivity ? QStringLiteral("waveform.path.ecg") : QStringLiteral("terminal");
    const QColor colour = m_useLiveActivity ? StudioTheme::accent() : StudioTheme::muted();
    m_modeButton->setText(m_useLiveActivity ? QStringLiteral("Live Activity") : QStringLiteral("Classic log"));
    m_modeButton->setIcon(StudioIcons::icon(symbol, colour, 12));
    m_modeButton->setAccessibleDescription(symbol);
    // The text colour comes from the style sheet, so the sheet is set again for each mode: accent
    // for live activity, muted for the classic log.
    m_modeButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }")
                                    .arg(colour.name(QColor::HexArgb)));
}

void TerminalMainView::showMode()
{
    refreshModeButton();
    QWidget* next = nullptr;
    // These point into the output view that is about to be replaced. They are cleared first, so
    // that in live mode they stay null, which the running and log handlers test for;
    // makeClassicTerminal() sets them again.
    m_classicLog = nullptr;
    m_spinner = nullptr;
    m_classicCopy = nullptr;
    if (m_useLiveActivity) {
        next = new LiveAgentActivityView(m_parts.live, m_parts.runs, m_parts.chatPanel, m_parts.tasks,
                                         m_parts.todos, this);
    } else {
        next = makeClassicTerminal();
    }
    // The agent's output takes the height the shell's pane leaves, however little.
    next->setMinimumHeight(0);
    // With Ignored the view's size hint does not count, so a tall log cannot push the shell's pane
    // out of the column.
    next->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    if (m_output) {
        // replaceWidget() returns the old layout item, which now belongs to the caller, hence the
        // delete. The old view itself is still a child of this widget, so it is hidden at once and
        // deleted when control is back in the event loop.
        delete m_column->replaceWidget(m_output, next);
        m_output->hide();
        m_output->deleteLater();
    } else {
        m_column->addWidget(next, 1);
    }
    m_output = next;
    // The toolbar, the opener and the pane have no stretch, so the spare height goes to the
    // output.
    m_column->setStretchFactor(m_output, 1);
    // A new classic view is blank and would stay so until the next log change. The refresh waits
    // for m_classicLog to be set, so it cannot run earlier.
    if (m_classicLog)
        refreshClassicLog();
}

QWidget* TerminalMainView::makeClassicTerminal()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* header = terminalBand(StudioTheme::withOpacity(StudioTheme::panel(), 0.85), box);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(SidebarParts::symbol(QStringLiteral("terminal.fill"), StudioTheme::systemGreen(), 11, header));
    row->addWidget(SidebarParts::label(QStringLiteral("Agent Terminal"), StudioFonts::caption(QFont::DemiBold),
                                       StudioTheme::muted(), header));
    m_spinner = new DerozuSpinningDots(header);
    // The signal reports changes only, so a view made while the agent is running has to read the
    // state itself.
    m_spinner->setVisible(m_parts.live.isRunning());
    row->addWidget(m_spinner);
    row->addStretch(1);
    m_classicCopy = new CopyToolbarButton(
        QStringLiteral("Copy"), [this] { m_parts.chatPanel.copyLiveActivityToPasteboard(); }, header);
    row->addWidget(m_classicCopy);
    column->addWidget(header);

    m_classicLog = new FollowingTextView(box);
    m_classicLog->setFont(StudioFonts::monospaced(StudioFonts::body().pointSizeF()));
    m_classicLog->document()->setDocumentMargin(12);
    m_classicLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StudioStyle::setBackground(m_classicLog, Qt::transparent);
    StudioStyle::setForeground(m_classicLog, StudioTheme::primaryText());
    column->addWidget(m_classicLog, 1);
    return box;
}

void TerminalMainView::refreshClassicLog()
{
    // Log changes arrive in live mode too, when there is no classic view to fill.
    if (!m_classicLog)
        return;
    const QString& log = m_parts.live.terminalLog();
    // Hands over the whole log each time rather than the part that is new.
    m_classicLog->showText(log.isEmpty() ? classicPlaceholder() : log);
}

QWidget* TerminalMainView::makeShellPane()
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(StudioStyle::dividerLine(pane));

    QWidget* header = terminalBand(StudioTheme::withOpacity(StudioTheme::panel(), 0.7), pane);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 6, 12, 6);
    // The shell's name is read once, when the pane is made.
    m_paneTitle = SidebarParts::label(QStringLiteral("Interactive ") + m_host.session().shellName(),
                                      StudioFonts::caption(QFont::DemiBold), StudioTheme::muted(), header);
    headerRow->addWidget(m_paneTitle);
    headerRow->addStretch(1);
    QToolButton* close = terminalTextButton(QString(), QString(), StudioFonts::caption2(), StudioTheme::muted(), header);
    close->setIcon(StudioIcons::icon(QStringLiteral("chevron.down"), StudioTheme::muted(), 9));
    close->setAccessibleName(QStringLiteral("chevron.down"));
    headerRow->addWidget(close);
    column->addWidget(header);

    m_shellOutput = new FollowingTextView(pane);
    // The shell reads at the code editor's size, and its output keeps a few lines in view
    // however much room the agent's output above takes.
    m_shellOutput->setFont(StudioFonts::monospaced(kShellFontSize));
    m_shellOutput->document()->setDocumentMargin(10);
    // Caps the height, so that long output scrolls inside the pane instead of taking room from the
    // agent's view.
    m_shellOutput->setMaximumHeight(kShellOutputMaxHeight);
    // Four lines plus the document margin of 10 above and below: a line spacing of 17 gives 4 * 17
    // + 20 = 88. The font must be set before this, as the metrics come from it. std::min keeps the
    // minimum from exceeding the maximum when the font is large.
    m_shellOutput->setMinimumHeight(std::min(kShellOutputMaxHeight, 4 * m_shellOutput->fontMetrics().lineSpacing() + 20));
    m_shellOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StudioStyle::setBackground(m_shellOutput, Qt::transparent);
    StudioStyle::setForeground(m_shellOutput, StudioTheme::secondaryText());
    column->addWidget(m_shellOutput);

    QWidget* input = terminalBand(StudioTheme::panel(), pane);
    auto* inputRow = new QHBoxLayout(input);
    inputRow->setContentsMargins(10, 10, 10, 10);
    const QFont mono = StudioFonts::monospaced(kShellFontSize);
    inputRow->addWidget(SidebarParts::label(QStringLiteral("$"), mono, StudioTheme::systemGreen(), input));
    m_command = new QLineEdit(input);
    m_command->setFrame(false);
    m_command->setFont(mono);
    m_command->setPlaceholderText(QStringLiteral("Run any command ") + PlatformWords::onThisMachine()
                                  + QStringLiteral("…"));
    m_command->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The style sheet names only the background, so the colours of the text and the placeholder
    // are set through the palette.
    QPalette commandPalette = m_command->palette();
    commandPalette.setColor(QPalette::Text, StudioTheme::primaryText());
    commandPalette.setColor(QPalette::PlaceholderText, StudioTheme::secondaryText());
    m_command->setPalette(commandPalette);
    inputRow->addWidget(m_command, 1);
    m_run = new QPushButton(QStringLiteral("Run"), input);
    m_run->setFont(StudioFonts::caption());
    m_run->setDefault(true);
    inputRow->addWidget(m_run);
    column->addWidget(input);

    connect(close, &QToolButton::clicked, this, [this] { setShellPaneOpen(false); });
    // Return and the Run button share one slot. A second call right after the first finds the
    // field already cleared and sends nothing.
    connect(m_command, &QLineEdit::returnPressed, this, &TerminalMainView::runInteractive);
    connect(m_run, &QPushButton::clicked, this, &TerminalMainView::runInteractive);
    return pane;
}

void TerminalMainView::setShellPaneOpen(bool open)
{
    // Opening or closing the pane leaves the shell running.
    m_host.setPaneOpen(open);
    // The field can take a command at once after opening. Showing the pane is left to
    // showPaneState(), which the host's signal calls.
    if (open)
        m_command->setFocus();
}

void TerminalMainView::showPaneState()
{
    // One of the two is visible at a time: the opener stands in for the pane while that is closed.
    const bool open = m_host.paneOpen();
    m_opener->setVisible(!open);
    m_pane->setVisible(open);
}

void TerminalMainView::runInteractive()
{
    // Surrounding blanks are dropped, so "  ls  " is sent as "ls". A field with nothing but blanks
    // sends nothing and keeps its text.
    const QString command = Text::trimmed(m_command->text());
    if (command.isEmpty())
        return;
    m_command->clear();
    m_host.session().send(command);
}

void TerminalMainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asked at each show and not in the constructor, so the working folder is the one that holds
    // when the panel appears. Without a folder callback the host gets an empty path.
    m_host.ensureRunning(m_workingFolder ? m_workingFolder() : QString());
}
