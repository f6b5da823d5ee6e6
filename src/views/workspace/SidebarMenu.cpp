#include "views/workspace/SidebarMenu.h"

#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

namespace SidebarMenu {

QStringList titles(const Items& items)
{
    QStringList result;
    for (const SidebarMenuItem& item : items)
        result.append(item.isDivider() ? QStringLiteral("-") : item.title);
    return result;
}

bool trigger(const Items& items, const QString& title)
{
    for (const SidebarMenuItem& item : items) {
        if (!item.isDivider() && item.title == title) {
            if (item.action)
                item.action();
            return true;
        }
    }
    return false;
}

void popup(const Items& items, QWidget* parent, const QPoint& globalPos)
{
    if (items.isEmpty())
        return;
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const SidebarMenuItem& item : items) {
        if (item.isDivider()) {
            menu->addSeparator();
            continue;
        }
        // A title's "&" is shown as written, not taken as a shortcut mark.
        QAction* action = menu->addAction(QString(item.title).replace(u'&', QStringLiteral("&&")));
        if (item.destructive)
            action->setIcon(StudioIcons::icon(QStringLiteral("trash"), StudioTheme::systemRed(), 14));
        // The action runs after the menu has closed, so a modal question it asks is not
        // stacked on the menu.
        const std::function<void()> run = item.action;
        QObject::connect(action, &QAction::triggered, parent, [run] {
            if (run)
                run();
        }, Qt::QueuedConnection);
    }
    menu->popup(globalPos);
}

} // namespace SidebarMenu
