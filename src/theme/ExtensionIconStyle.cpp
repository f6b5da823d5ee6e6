#include "theme/ExtensionIconStyle.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyleOption>

namespace {

// The images Qt's common style uses for the two arrows, smallest first.
QStringList extensionImages(QStyle::StandardPixmap standardIcon, bool rightToLeft)
{
    const QString folder = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
    if (standardIcon == QStyle::SP_ToolBarVerticalExtensionButton)
        return {folder + QStringLiteral("toolbar-ext-v-5.png"), folder + QStringLiteral("toolbar-ext-v-10.png"),
                folder + QStringLiteral("toolbar-ext-v-20.png")};
    const QString stem = rightToLeft ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-");
    return {folder + stem + QStringLiteral("8.png"), folder + stem + QStringLiteral("16.png"),
            folder + stem + QStringLiteral("32.png")};
}

// The PNG reader alone: no plugin is asked.
QPixmap pngImage(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

QIcon ExtensionIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                       const QWidget* widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // As the common style decides it.
    const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    QIcon icon;
    for (const QString& path : extensionImages(standardIcon, rightToLeft)) {
        const QPixmap image = pngImage(path);
        if (!image.isNull())
            icon.addPixmap(image);
    }
    // Should a later Qt move its images, its own icon still comes, only slower.
    return icon.isNull() ? QProxyStyle::standardIcon(standardIcon, option, widget) : icon;
}
