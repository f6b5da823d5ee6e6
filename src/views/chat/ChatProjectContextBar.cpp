/*
 * Shows a chat's project folder, title and path, with two warnings that depend on the lock and the
 * sidebar's folder. The constructor builds every row and setFields then fills and shows or hides
 * them; later updates go through setFields as well, so the rules for what is visible stand in one
 * place. The static helpers work on their arguments alone and hold the text and comparison rules.
 */
#include "views/chat/ChatProjectContextBar.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelText.h"
#include "views/common/LineClampedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Absent and empty texts count the same. Callers also rely on this check before they dereference
// the optional.
bool contextBarHasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

QLabel* contextBarWarning(QWidget* parent)
{
    QLabel* warning = ChatPanelText::label(QString(), StudioFonts::caption2(), StudioTheme::systemOrange(), parent);
    warning->setWordWrap(true);
    return warning;
}

} // namespace

ChatProjectContextBar::ChatProjectContextBar(const std::optional<QString>& projectPath, const QString& sessionTitle,
                                             const std::optional<QString>& workspacePath,
                                             std::function<void()> onSwitchProject, QWidget* parent)
    : QWidget(parent)
    , m_onSwitchProject(std::move(onSwitchProject))
{
    // Its paint covers it: what lies under it is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(14, 10, 14, 10);
    rows->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* icon = new QLabel(this);
    // The icon is sized by the line height of the 12-point font, so it scales with the text beside
    // it.
    const int iconSize = QFontMetrics(StudioFonts::system(12)).height();
    icon->setPixmap(StudioIcons::pixmap(QStringLiteral("folder.fill.badge.gearshape"), StudioTheme::accent(), iconSize));
    top->addWidget(icon, 0, Qt::AlignVCenter);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_project = ChatPanelText::label(QString(), StudioFonts::system(12, QFont::DemiBold), Qt::white, this);
    names->addWidget(m_project);
    m_title = ChatPanelText::clamped(QString(), 1, StudioFonts::caption2(), StudioTheme::muted(), this);
    names->addWidget(m_title);
    top->addLayout(names, 1);

    m_switch = new QPushButton(tr("Switch…"), this);
    m_switch->setFont(StudioFonts::caption());
    m_switch->setCursor(Qt::PointingHandCursor);
    connect(m_switch, &QPushButton::clicked, this, [this] {
        // The callback may be empty; calling an empty std::function would throw.
        if (m_onSwitchProject)
            m_onSwitchProject();
    });
    top->addWidget(m_switch, 0, Qt::AlignVCenter);
    rows->addLayout(top);

    m_noProject = contextBarWarning(this);
    m_noProject->setText(tr("No project locked — open a folder or pick a chat under a project in Chats sidebar"));
    rows->addWidget(m_noProject);
    m_path = ChatPanelText::clamped(QString(), 2, StudioFonts::monospaced(10), StudioTheme::muted(), this);
    rows->addWidget(m_path);
    m_mismatch = contextBarWarning(this);
    m_mismatch->setText(tr("Sidebar folder differs from this chat — agent uses the chat project path above"));
    rows->addWidget(m_mismatch);

    // Must come last, as it writes to every label created above.
    setFields(projectPath, sessionTitle, workspacePath);
}

void ChatProjectContextBar::setFields(const std::optional<QString>& projectPath, const QString& sessionTitle,
                                      const std::optional<QString>& workspacePath)
{
    m_project->setText(projectLine(projectPath));
    m_title->setText(sessionTitle);
    // The two warnings never show together: this one needs a missing or empty project path, and
    // the mismatch needs a path with text.
    const bool locked = contextBarHasText(projectPath);
    m_noProject->setVisible(!locked);
    m_path->setText(locked ? *projectPath : QString());
    m_path->setVisible(locked);
    m_mismatch->setVisible(workspaceMismatch(projectPath, workspacePath));
}

bool ChatProjectContextBar::workspaceMismatch(const std::optional<QString>& projectPath,
                                              const std::optional<QString>& workspacePath)
{
    // The order matters: both checks run before the optionals are dereferenced. With either folder
    // unknown there is nothing to compare, so no warning is given.
    return contextBarHasText(projectPath) && contextBarHasText(workspacePath) && *projectPath != *workspacePath;
}

QString ChatProjectContextBar::projectLine(const std::optional<QString>& projectPath)
{
    return tr("Chat project: ") + (projectPath ? lastPathComponent(*projectPath) : tr("Home"));
}

QString ChatProjectContextBar::lastPathComponent(const QString& path)
{
    // For "/home/a/proj//" end moves from 14 to 12, the last slash before it is at 7, and mid(8,
    // 4) gives "proj". Without a slash, as in "proj", lastIndexOf gives -1 and mid(0, 4) returns
    // the whole text.
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    // Nothing but slashes is the root. Leaving here also keeps the search below from starting at
    // -1, which Qt reads as the last character.
    if (end == 0)
        return path.isEmpty() ? QString() : QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

void ChatProjectContextBar::paintEvent(QPaintEvent*)
{
    // The whole rectangle has to be filled, because the constructor promised Qt an opaque paint;
    // an unfilled part would show stale pixels.
    QPainter(this).fillRect(rect(), StudioTheme::panel());
}
