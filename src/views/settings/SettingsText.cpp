/*
 * Builds the labels and the two layouts that the settings pages share. The label styles go through
 * settingsLabel and differ in font, with the secondary colour added afterwards where it is wanted.
 */
#include "views/settings/SettingsText.h"

#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* settingsLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    // Plain text keeps characters such as "<" or "`" in a path or message from being read as
    // markup. A caller that wants markup has to change the format on the returned label.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

namespace SettingsText {

QLabel* body(const QString& text, QWidget* parent)
{
    return settingsLabel(text, StudioFonts::body(), parent);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* l = settingsLabel(text, StudioFonts::caption(), parent);
    StudioStyle::setForeground(l, StudioTheme::secondaryText());
    return l;
}

QLabel* secondary(const QString& text, QWidget* parent)
{
    QLabel* l = settingsLabel(text, StudioFonts::body(), parent);
    StudioStyle::setForeground(l, StudioTheme::secondaryText());
    return l;
}

QLabel* headline(const QString& text, QWidget* parent)
{
    return settingsLabel(text, StudioFonts::body(QFont::DemiBold), parent);
}

QLabel* monospacedCaption(const QString& text, QWidget* parent)
{
    return settingsLabel(text, StudioFonts::monospaced(10), parent);
}

// Installs the layout on the page, so the page must not have a layout yet.
QVBoxLayout* pageColumn(QWidget* page, int spacing)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The returned row has no parent: the caller must add it to a page's layout, which then takes
// ownership. The title gets the spare width, which pushes the control to the far end.
QHBoxLayout* labelledRow(const QString& title, QWidget* control, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(body(title, parent), 1);
    row->addWidget(control);
    return row;
}

} // namespace SettingsText
