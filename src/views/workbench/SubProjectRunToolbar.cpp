/*
 * Lays out the project's name, its run state and the action buttons in one row, and refreshes them
 * from the values passed to display. Presses and menu items start coroutines in
 * SubProjectToolbarActions and do not wait for them; an outcome shows only when display is next
 * called. The constructor makes the buttons before the menus attached to them, and ends with an
 * empty display so that the strip starts in a consistent idle state. The buttons have a scroll
 * area of their own, which lets a narrow column hide some of them instead of being forced wider.
 */
#include "views/workbench/SubProjectRunToolbar.h"

#include "platform/PathText.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/DerozuSpinningDots.h"
#include "views/workbench/SubProjectToolbarActions.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Widths in pixels. Each maximum both caps its label and is the width display shortens the text
// to, so the two uses must agree: text shortened to a larger width would be cut off without an
// ellipsis.
constexpr int kNameMinimum = 36;
constexpr int kNameMaximum = 100;
constexpr int kFailureMaximum = 72;

QLabel* toolbarLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // A label guesses the format by default; plain text keeps a project name or failure message
    // that looks like markup from being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    StudioStyle::setForeground(label, colour);
    return label;
}

} // namespace

SubProjectRunToolbar::SubProjectRunToolbar(SubProjectToolbarActions& actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(actions)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    m_name = toolbarLabel(QString(), StudioFonts::caption(QFont::DemiBold), StudioTheme::primaryText(), this);
    m_name->setMinimumWidth(kNameMinimum);
    m_name->setMaximumWidth(kNameMaximum);
    row->addWidget(m_name);

    // The spinner and its text share one parent, so display shows or hides both with a single
    // call.
    m_building = new QWidget(this);
    auto* building = new QHBoxLayout(m_building);
    building->setContentsMargins(0, 0, 0, 0);
    building->setSpacing(4);
    building->addWidget(new DerozuSpinningDots(m_building));
    building->addWidget(toolbarLabel(QStringLiteral("Building…"), StudioFonts::caption2(), StudioTheme::muted(), m_building));
    row->addWidget(m_building);
    m_running = toolbarLabel(QStringLiteral("Running"), StudioFonts::caption2(QFont::DemiBold), StudioTheme::systemGreen(), this);
    row->addWidget(m_running);
    m_failed = toolbarLabel(QString(), StudioFonts::caption2(), StudioTheme::systemRed(), this);
    m_failed->setMaximumWidth(kFailureMaximum);
    row->addWidget(m_failed);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* buttons = new QWidget(m_scroll);
    buttons->setAutoFillBackground(false);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(6);
    m_build = runToolbarButton(QStringLiteral("Build"), QStringLiteral("hammer.fill"), buttons);
    m_run = runToolbarButton(QStringLiteral("Run"), QStringLiteral("play.fill"), buttons);
    m_stop = runToolbarButton(QStringLiteral("Stop"), QStringLiteral("stop.fill"), buttons);
    m_distribution = runToolbarButton(QStringLiteral("TestFlight"), QStringLiteral("arrow.up.circle.fill"), buttons);
    m_setup = runToolbarButton(QStringLiteral("Setup Win"), QStringLiteral("shippingbox.fill"), buttons);
    m_port = runToolbarButton(QStringLiteral("Windows"), QStringLiteral("desktopcomputer"), buttons);
    for (QPushButton* button : {m_build, m_run, m_stop, m_distribution, m_setup, m_port})
        buttonRow->addWidget(button);
    // Takes up the width left over, so the buttons stay together on the left when the column is
    // wide.
    buttonRow->addStretch(1);
    m_scroll->setWidget(buttons);
    // Must come after the buttons are added, as the height is taken from their layout. With both
    // scroll bars off, a lower area would cut the buttons with no sign that more is there.
    m_scroll->setFixedHeight(buttons->sizeHint().height());
    // Without indicators, a mouse's wheel is the way to the buttons a narrow column hides.
    m_scroll->viewport()->installEventFilter(this);
    row->addWidget(m_scroll, 1);

    // Needs m_distribution and m_setup to exist. Those two get no clicked connection below,
    // because a button with a menu opens it when pressed.
    makeMenus();
    connect(m_build, &QPushButton::clicked, this, [this] { (void)m_actions.buildActive(); });
    connect(m_run, &QPushButton::clicked, this, [this] { (void)m_actions.runActive(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { (void)m_actions.stopActive(); });
    connect(m_port, &QPushButton::clicked, this, [this] { (void)m_actions.portToWindows(); });
    // Without a project the name, status labels, setup and port buttons are hidden, and the other
    // four buttons are disabled.
    display(SubProjectContext(), SubProjectRunState::idle());
}

QPushButton* SubProjectRunToolbar::runToolbarButton(const QString& title, const QString& icon, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setIcon(StudioIcons::icon(icon, StudioTheme::primaryText(), 11));
    button->setIconSize(QSize(11, 11));
    button->setFont(StudioFonts::caption());
    button->setCursor(Qt::PointingHandCursor);
    // The colours carry their alpha in the name, without which the border's 0.25 opacity would be
    // lost. The zero-width menu indicator removes the arrow Qt draws on buttons with a menu, so
    // they look like the rest.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 5px;"
                                         " padding: 2px 8px; background: transparent; }"
                                         "QPushButton:disabled { color: %3; }"
                                         "QPushButton::menu-indicator { width: 0; }")
                              .arg(StudioTheme::primaryText().name(QColor::HexArgb),
                                   StudioTheme::withOpacity(StudioTheme::primaryText(), 0.25).name(QColor::HexArgb),
                                   StudioTheme::muted().name(QColor::HexArgb)));
    return button;
}

// Turns the wheel over the buttons into sideways scrolling. The filter sits on the viewport
// because that is where a scroll area receives wheel events.
bool SubProjectRunToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        // A sideways delta wins over a vertical one. One usual notch towards the user gives y =
        // -120, and -120 / 4 = -30, so the bar moves 30 to the right; setValue keeps it within its
        // range.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 4);
        // Consuming the event keeps the scroll area, and any scrolling parent, from acting on the
        // same turn.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SubProjectRunToolbar::makeMenus()
{
    using Platform = SubProjectToolbarActions::Platform;
    m_distributionMenu = new QMenu(this);
    // Each item keeps its own copy of the function to run, with the toolbar as context, so the
    // connection ends with the toolbar.
    const auto addItem = [this](QMenu* menu, const QString& title, std::function<void()> run) {
        connect(menu->addAction(title), &QAction::triggered, this, [run = std::move(run)] { run(); });
    };
    addItem(m_distributionMenu, QStringLiteral("Archive iOS"), [this] { (void)m_actions.archiveActive(Platform::iOS); });
    addItem(m_distributionMenu, QStringLiteral("Archive macOS"), [this] { (void)m_actions.archiveActive(Platform::macOS); });
    m_distributionMenu->addSeparator();
    addItem(m_distributionMenu, QStringLiteral("Validate Archive (iOS)"),
            [this] { (void)m_actions.validateActive(Platform::iOS); });
    addItem(m_distributionMenu, QStringLiteral("Validate Archive (macOS)"),
            [this] { (void)m_actions.validateActive(Platform::macOS); });
    m_distributionMenu->addSeparator();
    addItem(m_distributionMenu, QStringLiteral("Upload TestFlight (iOS)"),
            [this] { (void)m_actions.uploadTestFlight(Platform::iOS); });
    addItem(m_distributionMenu, QStringLiteral("Upload TestFlight (macOS)"),
            [this] { (void)m_actions.uploadTestFlight(Platform::macOS); });
    // setMenu does not take ownership; the menu belongs to the toolbar through its parent.
    m_distribution->setMenu(m_distributionMenu);

    m_setupMenu = new QMenu(this);
    // The flag says whether to build first: true builds and packages, false packages what already
    // exists.
    addItem(m_setupMenu, QStringLiteral("Build + package"), [this] { (void)m_actions.setupWindows(true); });
    addItem(m_setupMenu, QStringLiteral("Package existing stage/publish"), [this] { (void)m_actions.setupWindows(false); });
    m_setup->setMenu(m_setupMenu);
}

// Sets every changing part on each call, so nothing from the previous project or state is left
// over and calls may come in any order.
void SubProjectRunToolbar::display(const SubProjectContext& context, const SubProjectRunState& state)
{
    const bool hasProject = context.activeProjectPath.has_value();
    // The Windows flag counts only together with a path; a context without a project gets the
    // plain titles.
    const bool windows = hasProject && context.isWindowsProject;
    const bool building = state.kind() == SubProjectRunState::Kind::building;

    const QString name = hasProject ? PathText::lastComponent(*context.activeProjectPath) : QString();
    // Measured with the label's own font, so the result fits its maximum width. Shortening in the
    // middle keeps both ends of the name, and the tooltip has it whole.
    m_name->setText(QFontMetrics(m_name->font()).elidedText(name, Qt::ElideMiddle, kNameMaximum));
    m_name->setToolTip(name);
    m_name->setVisible(hasProject);

    m_building->setVisible(building);
    m_running->setVisible(state.kind() == SubProjectRunState::Kind::running);
    const bool failed = state.kind() == SubProjectRunState::Kind::failed;
    m_failed->setText(QFontMetrics(m_failed->font()).elidedText(state.message(), Qt::ElideRight, kFailureMaximum));
    m_failed->setToolTip(state.message());
    m_failed->setVisible(failed);

    m_build->setText(windows ? QStringLiteral("Build Win") : QStringLiteral("Build"));
    m_run->setText(windows ? QStringLiteral("Run Win") : QStringLiteral("Run"));
    m_stop->setText(windows ? QStringLiteral("Stop Win") : QStringLiteral("Stop"));
    // Only a build in progress blocks these; they stay enabled while the project runs.
    m_build->setEnabled(hasProject && !building);
    m_run->setEnabled(hasProject && !building);
    // Depends on the state alone, so a run can still be stopped after the active project is gone.
    m_stop->setEnabled(state.kind() == SubProjectRunState::Kind::running);
    // Stays enabled while building: a second distribution action may start.
    m_distribution->setEnabled(hasProject);
    m_setup->setVisible(windows);
    m_setup->setEnabled(hasProject && !building);
    // The counterpart of the setup button: a Windows project shows setup, any other project shows
    // port, and no project shows neither.
    m_port->setVisible(hasProject && !windows);
    // Titles and visibility have changed, so the needed width has too: "Build Win" takes more room
    // than "Build".
    m_scroll->widget()->adjustSize();
}
