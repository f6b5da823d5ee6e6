/*
 * Lays out a static page once, in the constructor: a wrapping bar of buttons, a one-pixel line,
 * then an icon, a title and a hint centred in the space left. A click goes to the WorkspaceStore
 * and changes nothing here directly. CenterWorkspaceColumn listens to the store's signals and
 * decides whether this page gives way to another panel. paintEvent lays the editor colour behind
 * the children.
 */
#include "views/workspace/CenterPlaceholderView.h"

#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/WrappingRowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <functional>
#include <utility>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpMaxWidth = 480;

QWidget* placeholderFilled(QWidget* widget, const QColor& color)
{
    // A plain child QWidget paints no background of its own, so without this flag the palette
    // colour would not show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    return widget;
}

} // namespace

CenterPlaceholderView::CenterPlaceholderView(WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = placeholderFilled(new QWidget(this), StudioTheme::panel());
    // In a narrow column the buttons wrap to a second row instead of losing their text.
    auto* row = new WrappingRowLayout(bar, 10);
    row->setContentsMargins(20, 12, 20, 12);
    // The actions hold a guarded pointer, so a click after the store is destroyed does nothing.
    QPointer<WorkspaceStore> store(&workspace);
    // The order here is both the order in the bar and the order buttons() returns.
    const std::pair<QString, std::function<void()>> actions[] = {
        {QStringLiteral("Open Folder\u2026"), [store] { if (store) store->pickFolder(); }},
        {QStringLiteral("Browser"), [store] { if (store) store->selectPanel(SidebarPanel::browser); }},
        {QStringLiteral("Terminal"), [store] { if (store) store->selectPanel(SidebarPanel::terminal); }},
        {QStringLiteral("Canvas"), [store] { if (store) store->setMainPanel(MainPanel::canvas); }},
        {QStringLiteral("Vault"), [store] { if (store) store->setMainPanel(MainPanel::vault); }},
    };
    for (const auto& [label, action] : actions) {
        auto* button = new QPushButton(label, bar);
        button->setCursor(Qt::PointingHandCursor);
        // connect copies the action, so the local array may end with the constructor.
        connect(button, &QPushButton::clicked, this, action);
        row->addWidget(button);
        m_buttons.append(button);
    }
    column->addWidget(bar);

    auto* separator = placeholderFilled(new QWidget(this), StudioTheme::border());
    separator->setFixedHeight(1);
    column->addWidget(separator);

    // This stretch and the equal one after the welcome block share the spare height, which keeps
    // the block centred.
    column->addStretch(1);
    auto* welcome = new QVBoxLayout;
    welcome->setSpacing(16);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(StudioIcons::pixmap(QStringLiteral("chevron.left.forwardslash.chevron.right"),
                                          StudioTheme::withOpacity(StudioTheme::accent(), 0.7), 44));
    symbol->setAlignment(Qt::AlignCenter);
    welcome->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("DUZIVE"), this);
    title->setFont(StudioFonts::title2(QFont::Bold));
    StudioStyle::setForeground(title, StudioTheme::primaryText());
    welcome->addWidget(title, 0, Qt::AlignHCenter);
    auto* help = new QLabel(helpText(), this);
    help->setObjectName(QStringLiteral("welcomeHelp"));
    help->setFont(StudioFonts::subheadline());
    help->setAlignment(Qt::AlignCenter);
    help->setWordWrap(true);
    // At most 480 wide and as tall as its lines at the width it gets: the layout asks the
    // label its height for that width, so a narrow column gives it more lines, not less room.
    help->setMaximumWidth(kHelpMaxWidth);
    // A newly built policy starts without height-for-width, so the flag is set before it replaces
    // the label's own policy.
    QSizePolicy helpPolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    helpPolicy.setHeightForWidth(true);
    help->setSizePolicy(helpPolicy);
    StudioStyle::setForeground(help, StudioTheme::muted());
    auto* helpRow = new QHBoxLayout;
    helpRow->setContentsMargins(20, 0, 20, 0);
    // The spacers get room only once the label has reached its maximum: in a page 600 wide the
    // margins leave 560, the label takes 480 and the spacers share the other 80.
    helpRow->addStretch(0);
    helpRow->addWidget(help, 1);
    helpRow->addStretch(0);
    welcome->addLayout(helpRow);
    column->addLayout(welcome);
    column->addStretch(1);
}

QString CenterPlaceholderView::helpText()
{
    return QStringLiteral("Repositories on the left \u00b7 Agent on the right \u00b7 drag any divider to resize.\n"
                          "Run/Output panel shows build logs while the agent works.");
}

void CenterPlaceholderView::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    // Fills the whole page; the bar and the separator then paint their own colours over it.
    painter.fillRect(rect(), StudioTheme::editor());
}
