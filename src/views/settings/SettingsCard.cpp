/*
 * Hands a fixed tint and corner radius to its base panel and insets one column equally on all
 * sides; only the spacing is the caller's choice.
 */
#include "views/settings/SettingsCard.h"

#include <QVBoxLayout>

namespace {

constexpr qreal kCardOpacity = 0.04;
constexpr qreal kCardRadius = 10;
constexpr int kCardInset = 10;

} // namespace

SettingsCard::SettingsCard(int spacing, QWidget* parent)
    : TintedPanel(kCardOpacity, kCardRadius, parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(kCardInset, kCardInset, kCardInset, kCardInset);
    m_column->setSpacing(spacing);
}
