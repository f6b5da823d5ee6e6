/*
 * Builds one credential row from its entry, wholly in the constructor: a title line, optional host
 * and user lines, the secret with its button, and optional notes. The row keeps the entry's id and
 * the label pointers, and no setter changes it afterwards. A click on the button only emits the
 * id, so showing the other state takes a row built with the other `revealed` value.
 */
#include "views/workspace/VaultRowView.h"

#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* vaultRowLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = StudioStyle::plainLabel(text, font, color, parent);
    // A long name, host or secret is cut at the column's edge rather than widening the row.
    label->setMinimumWidth(1);
    return label;
}

// The category's title on a translucent capsule.
QLabel* vaultCategoryCapsule(VaultCategory category, QWidget* parent)
{
    QLabel* capsule = vaultRowLabel(vaultCategoryTitle(category), StudioFonts::caption2(), StudioTheme::muted(), parent);
    const QColor fill = StudioTheme::withOpacity(StudioTheme::muted(), 0.15);
    // Half the capsule's full height, so the ends are round: the 4 is the stylesheet's 2px padding
    // above and below. A font height of 14 gives (14 + 4) / 2 = 9.
    const int radius = (capsule->fontMetrics().height() + 4) / 2;
    capsule->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, %4); border-radius: %5px; "
                                          "padding: 2px 6px; }")
                               .arg(fill.red())
                               .arg(fill.green())
                               .arg(fill.blue())
                               .arg(fill.alphaF())
                               .arg(radius));
    // Maximum lets the capsule take no more than its text needs. The zero minimum on the next line
    // clears the 1 set by vaultRowLabel, so the layout goes back to the label's own minimum size
    // hint.
    capsule->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    capsule->setMinimumSize(0, 0); // whole, as the row's name gives way first
    return capsule;
}

} // namespace

VaultRowView::VaultRowView(const VaultEntry& entry, const QString& masked, bool revealed, QWidget* parent)
    : QWidget(parent)
    , m_id(entry.id)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(vaultRowLabel(entry.name, StudioFonts::body(QFont::DemiBold), StudioTheme::primaryText(), this));
    title->addWidget(vaultCategoryCapsule(entry.category, this));
    title->addStretch(1);
    column->addLayout(title);

    const auto detail = [this, column](const QString& text) {
        QLabel* label = vaultRowLabel(text, StudioFonts::caption(), StudioTheme::muted(), this);
        // Appended in the order the lines are laid out, which detailLines relies on.
        m_details.append(label);
        column->addWidget(label);
    };
    if (entry.host)
        detail(QStringLiteral("Host: ") + *entry.host);
    if (entry.username)
        detail(QStringLiteral("User: ") + *entry.username);

    auto* secretLine = new QHBoxLayout;
    // While hidden, the label holds only the masked text, so reading or copying from it cannot
    // yield the secret.
    m_secret = vaultRowLabel(revealed ? entry.secret : masked, StudioFonts::monospaced(13), StudioTheme::primaryText(),
                             this);
    m_secret->setTextInteractionFlags(revealed ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    secretLine->addWidget(m_secret);
    secretLine->addStretch(1);
    m_reveal = new QToolButton(this);
    m_reveal->setAutoRaise(true);
    m_reveal->setText(revealed ? QStringLiteral("Hide") : QStringLiteral("Reveal"));
    connect(m_reveal, &QToolButton::clicked, this, [this] { Q_EMIT revealToggled(m_id); });
    secretLine->addWidget(m_reveal);
    column->addLayout(secretLine);

    // Unlike host and user, which show whenever they are set, notes that are set but empty add no
    // line.
    if (entry.notes && !entry.notes->isEmpty()) {
        QLabel* notes = vaultRowLabel(*entry.notes, StudioFonts::caption2(), StudioTheme::tertiaryText(), this);
        m_details.append(notes);
        column->addWidget(notes);
    }
}

QStringList VaultRowView::detailLines() const
{
    QStringList lines;
    for (const QLabel* label : m_details)
        lines.append(label->text());
    return lines;
}
