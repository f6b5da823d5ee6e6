#include "views/chat/ChatStatusActivityRows.h"

#include "services/engine/live/LiveState.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelText.h"
#include "views/chat/ChatStatusRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kActivityIconWidth = 16;

QWidget* chatActivityRow(const AgentActivity& activity, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("activityIcon"));
    const int iconSize = QFontMetrics(StudioFonts::caption()).height();
    icon->setPixmap(StudioIcons::pixmap(activity.icon, StudioTheme::accent(), iconSize));
    icon->setFixedWidth(kActivityIconWidth);
    icon->setAlignment(Qt::AlignCenter);
    line->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = ChatPanelText::label(activity.title, StudioFonts::system(12.5, QFont::Medium),
                                         StudioTheme::primaryText(), row);
    title->setObjectName(QStringLiteral("activityTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    if (activity.detail) {
        QLabel* detail = ChatPanelText::label(*activity.detail, StudioFonts::system(11.5), StudioTheme::muted(), row);
        detail->setObjectName(QStringLiteral("activityDetail"));
        detail->setWordWrap(true);
        texts->addWidget(detail);
    }
    line->addLayout(texts, 1);
    return row;
}

} // namespace

ChatStatusActivityRows::ChatStatusActivityRows(const LiveState& live, QWidget* parent)
    : QWidget(parent)
    , m_live(live)
{
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(8);
    connect(&m_live, &LiveState::activitiesChanged, this, &ChatStatusActivityRows::rebuild);
    rebuild();
}

void ChatStatusActivityRows::rebuild()
{
    for (QWidget* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    for (const AgentActivity& activity : ChatStatusRules::visibleActivities(m_live.activities())) {
        QWidget* row = chatActivityRow(activity, this);
        m_stack->addWidget(row);
        m_rows.append(row);
    }
}
