/*
 * Turns the engine's activity list into a stack of row widgets and keeps the two in step. The
 * constructor builds once directly; later changes go through a coalesced request that ends in
 * rebuild(). There the new list is compared with the one shown last: rows whose activity is
 * unchanged are reused, the others are deleted or made, and the layout is then put into the new
 * order.
 */
#include "views/chat/ChatStatusActivityRows.h"

#include "services/engine/live/LiveState.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelText.h"
#include "views/chat/ChatStatusRules.h"

#include <QHash>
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
    // The symbol's size follows the caption font, while its column keeps a fixed width so that the
    // titles line up.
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
    // A step logs several activities; the card catches up with them once.
    connect(&m_live, &LiveState::activitiesChanged, this, [this] { m_rebuildLater.request(); });
    rebuild();
}

void ChatStatusActivityRows::rebuild()
{
    // A new activity comes in at the top: the rows of the activities still shown stay as
    // they are, and only the new one is built.
    const QList<AgentActivity> visible = ChatStatusRules::visibleActivities(m_live.activities());
    // Maps an id to its position in m_shown, which is also the position of its row in m_rows. If
    // an id occurs twice, the later position wins.
    QHash<QUuid, qsizetype> previous;
    previous.reserve(m_shown.size());
    for (qsizetype i = 0; i < m_shown.size(); ++i)
        previous.insert(m_shown[i].id, i);
    QList<QWidget*> rows;
    rows.reserve(visible.size());
    QList<bool> kept(m_rows.size(), false);
    for (const AgentActivity& activity : visible) {
        const auto found = previous.constFind(activity.id);
        // An activity that keeps its id but no longer compares equal gets a new row. The kept test
        // stops one widget from being listed twice when an id repeats.
        if (found != previous.cend() && !kept[*found] && m_shown[*found] == activity) {
            kept[*found] = true;
            rows.append(m_rows[*found]);
            continue;
        }
        rows.append(chatActivityRow(activity, this));
    }
    // Deleting a row also takes it out of the layout, so only kept rows are left there when the
    // positions are compared below.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (!kept[i])
            delete m_rows[i];
    }
    // With A and B kept at 0 and 1 and a new N on top, N is not in the layout (-1) and goes in at
    // 0. That pushes A to 1 and B to 2, where they belong, so both are skipped.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int at = m_stack->indexOf(rows[i]);
        if (at == int(i))
            continue;
        if (at >= 0)
            m_stack->removeWidget(rows[i]);
        m_stack->insertWidget(int(i), rows[i]);
    }
    // Both lists change together, because the next rebuild uses an index from one to read the
    // other.
    m_rows = std::move(rows);
    m_shown = visible;
}
