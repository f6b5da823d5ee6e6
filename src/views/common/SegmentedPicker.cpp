/*
 * Builds one checkable button per label and lets a button group hold the choice, so there is no
 * separate index to keep in step. Each button's group id is its position in the label list, which
 * is what the lookups, the current index and the emitted signal all use.
 */
#include "views/common/SegmentedPicker.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

SegmentedPicker::SegmentedPicker(const QStringList& labels, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QString accent = StudioTheme::withOpacity(StudioTheme::accent(), 0.35).name(QColor::HexArgb);
    const QString border = StudioTheme::border().name(QColor::HexArgb);
    const QString panel = StudioTheme::panel().name(QColor::HexArgb);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels.at(i), this);
        button->setCheckable(true);
        button->setFont(StudioFonts::caption(QFont::Medium));
        button->setCursor(Qt::PointingHandCursor);
        // Only the outer corners are rounded: of three segments the first gets 6px on the left,
        // the middle none, the last 6px on the right. A single segment gets both.
        const QString left = i == 0 ? QStringLiteral("6px") : QStringLiteral("0px");
        const QString right = i == labels.size() - 1 ? QStringLiteral("6px") : QStringLiteral("0px");
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; padding: 3px 10px;"
                                             " border-top-left-radius: %4; border-bottom-left-radius: %4;"
                                             " border-top-right-radius: %5; border-bottom-right-radius: %5; }"
                                             "QPushButton:checked { background: %3; }")
                                  .arg(panel, border, accent, left, right));
        m_group->addButton(button, i);
        row->addWidget(button, 1);
    }
    if (!labels.isEmpty())
        m_group->button(0)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::chosen);
}

int SegmentedPicker::currentIndex() const
{
    // This is -1 when the picker was built without labels, as nothing is checked then.
    return m_group->checkedId();
}

void SegmentedPicker::setCurrentIndex(int index)
{
    // An index without a segment finds no button and leaves the choice as it was.
    if (QAbstractButton* button = m_group->button(index))
        button->setChecked(true);
}

QPushButton* SegmentedPicker::segment(int index) const
{
    return qobject_cast<QPushButton*>(m_group->button(index));
}

int SegmentedPicker::count() const
{
    return int(m_group->buttons().size());
}
