/*
 * Sets up a flat tool button with an icon beside its label and runs the given action on each
 * click. The tooltip is derived from the label once, so a later setText() leaves it unchanged.
 */
#include "views/common/CopyToolbarButton.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

CopyToolbarButton::CopyToolbarButton(const QString& label, std::function<void()> action, QWidget* parent)
    : QToolButton(parent)
{
    setText(label);
    setToolTip(helpText(label));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFont(StudioFonts::caption());
    setIcon(StudioIcons::icon(QStringLiteral("doc.on.doc"), StudioTheme::muted(), 10));
    setIconSize(QSize(10, 10));
    setCursor(Qt::PointingHandCursor);
    StudioStyle::setForeground(this, StudioTheme::muted());
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
        // Calling an empty std::function throws, so a button made without an action ignores
        // clicks.
        if (action)
            action();
    });
}

QString CopyToolbarButton::helpText(const QString& label)
{
    return QStringLiteral("Copy entire ") + label.toLower() + QStringLiteral(" to clipboard");
}
