/*
 * Shows the status line and terminal log of LiveState as text, which it reads and does not change.
 * Two update paths start at its signals: refreshHeader runs at once for the spinner and the short
 * status, while refreshOutput goes through m_refreshLater, so a burst of changes costs one edit of
 * the text. outputText composes the text for the constructor and for refreshOutput. refreshOutput
 * compares the new state with m_shown, m_shownStatus and m_shownLog to edit as little as it can,
 * so those three must match what the text area holds.
 */
#include "views/workspace/CenterRunOutputView.h"

#include "services/engine/live/LiveState.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStringList>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// `role` has to be the one the widget paints its background with, which is Window for the plain
// widgets passed here.
void runOutputFill(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

CenterRunOutputView::CenterRunOutputView(const LiveState& live, WorkspaceStore& workspace,
                                         StudioPreferences& preferences, QWidget* parent)
    : QWidget(parent)
    , m_live(&live)
    , m_workspace(&workspace)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    runOutputFill(header, QPalette::Window, StudioTheme::panel());
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Run / Output"), header);
    title->setFont(StudioFonts::caption(QFont::DemiBold));
    StudioStyle::setForeground(title, StudioTheme::muted());
    row->addWidget(title);
    m_spinner = new QProgressBar(header);
    // An empty range makes the bar a busy indicator without a percentage, as the length of a run
    // is not known.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(22, 8);
    row->addWidget(m_spinner);
    m_headerStatus = new QLabel(header);
    m_headerStatus->setFont(StudioFonts::caption2());
    // Keeps markup in a status line from being rendered as rich text.
    m_headerStatus->setTextFormat(Qt::PlainText);
    // One line, cut by the layout: the full text is at the top of the output below.
    m_headerStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StudioStyle::setForeground(m_headerStatus, StudioTheme::muted());
    row->addWidget(m_headerStatus, 1);
    m_hide = new QToolButton(header);
    m_hide->setAutoRaise(true);
    m_hide->setIcon(StudioIcons::icon(QStringLiteral("chevron.down"), StudioTheme::muted(), 10));
    m_hide->setIconSize(QSize(10, 10));
    m_hide->setToolTip(QStringLiteral("Hide output panel"));
    m_hide->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_hide);
    column->addWidget(header);

    auto* separator = new QWidget(this);
    runOutputFill(separator, QPalette::Window, StudioTheme::border());
    separator->setFixedHeight(1);
    column->addWidget(separator);

    m_output = new QPlainTextEdit(this);
    m_output->setReadOnly(true);
    m_output->setFrameShape(QFrame::NoFrame);
    m_output->setFont(StudioFonts::monospaced(13));
    m_output->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_output->document()->setDocumentMargin(12);
    m_output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A text edit paints its area with Base rather than Window, so its colours are set here
    // directly.
    QPalette palette = m_output->palette();
    palette.setColor(QPalette::Base, StudioTheme::editor());
    palette.setColor(QPalette::Text, StudioTheme::withOpacity(StudioTheme::primaryText(), 0.92));
    m_output->setPalette(palette);
    column->addWidget(m_output, 1);

    QPointer<StudioPreferences> prefs(&preferences);
    // The click only stores the preference; CenterWorkspaceColumn::showOutput reacts to the change
    // and removes this view.
    connect(m_hide, &QToolButton::clicked, this, [prefs] {
        if (prefs)
            prefs->setCenterOutputPanelVisible(false);
    });
    connect(&live, &LiveState::isRunningChanged, this, &CenterRunOutputView::refreshHeader);
    connect(&live, &LiveState::statusLineChanged, this, &CenterRunOutputView::refreshHeader);
    const auto refreshLater = [this] { m_refreshLater.request(); };
    connect(&live, &LiveState::statusLineChanged, this, refreshLater);
    connect(&live, &LiveState::terminalLogChanged, this, refreshLater);
    // The folder matters only to the hint shown while status and log are both empty.
    connect(&workspace, &WorkspaceStore::rootURLChanged, this, refreshLater);

    // The signals report later changes only, so the state at construction is put in by hand.
    refreshHeader();
    // The first text opens at its beginning; only later changes follow the end.
    m_shown = outputText(live.statusLine(), live.terminalLog(), workspace.rootURL().has_value());
    m_shownStatus = live.statusLine();
    m_shownLog = live.terminalLog();
    m_output->setPlainText(m_shown);
}

// Status "Building" with log "ok" gives "Status: Building", a blank line, then "ok"; an empty part
// leaves no gap. refreshOutput relies on the status coming first and on its exact length, so a
// change of this format must keep the two in step.
QString CenterRunOutputView::outputText(const QString& statusLine, const QString& terminalLog, bool folderOpen)
{
    QStringList parts;
    if (!statusLine.isEmpty())
        parts << QStringLiteral("Status: ") + statusLine;
    if (!terminalLog.isEmpty())
        parts << terminalLog;
    if (parts.isEmpty()) {
        return folderOpen ? QStringLiteral("Ready \u2014 agent output and xcodebuild logs show here while working.")
                          : QStringLiteral("Output from builds and terminal commands appears here.\n"
                                           "Open a folder or run a task.");
    }
    return parts.join(QStringLiteral("\n\n"));
}

void CenterRunOutputView::refreshHeader()
{
    if (!m_live)
        return;
    const bool running = m_live->isRunning();
    m_spinner->setVisible(running);
    m_headerStatus->setVisible(running);
    m_headerStatus->setText(m_live->statusLine());
}

void CenterRunOutputView::refreshOutput()
{
    // The delayed call may come after either object is gone; the last text then stays.
    if (!m_live || !m_workspace)
        return;
    const QString text = outputText(m_live->statusLine(), m_live->terminalLog(), m_workspace->rootURL().has_value());
    // Leaving here also keeps the reader's scroll position and selection when nothing changed.
    if (text == m_shown)
        return;
    const QString& status = m_live->statusLine();
    const QString& log = m_live->terminalLog();
    // Edits made through a document cursor work although the area is read-only to the user, and
    // they leave the widget's own cursor separate.
    QTextCursor cursor(m_output->document());
    if (!m_shown.isEmpty() && text.startsWith(m_shown)) {
        // A log that grew keeps what is already laid out and adds only the new tail.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text.mid(m_shown.size()));
    } else if (!m_shownStatus.isEmpty() && !status.isEmpty() && !m_shownLog.isEmpty() && log.startsWith(m_shownLog)) {
        // The status line above the log changed, as it does at every step: only its
        // paragraph is replaced and the log's new tail added, so a long log is not laid
        // out again.
        cursor.setPosition(int(outputText(m_shownStatus, {}, true).size()), QTextCursor::KeepAnchor);
        // Replaces the selection from position 0 to the end of the old status paragraph: for the
        // old status "Plan" that is the 12 characters of "Status: Plan", so the blank line and the
        // log stay. The status is not empty here, so outputText returns just that paragraph and
        // the folder flag has no effect.
        cursor.insertText(outputText(status, {}, true));
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(log.mid(m_shownLog.size()));
    } else {
        // Reached when the text cannot be extended in place, for example when the log was cleared
        // or restarted, when the first log line arrives together with a new status, or when the
        // hint gives way to real output.
        m_output->setPlainText(text);
    }
    // All three are updated together after every branch; a stale one would make the next call cut
    // the text at the wrong place.
    m_shown = text;
    m_shownStatus = status;
    m_shownLog = log;
    QScrollBar* bar = m_output->verticalScrollBar();
    // Set after the edit, because the maximum grows with the text.
    bar->setValue(bar->maximum());
}
