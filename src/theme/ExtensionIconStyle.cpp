#include "theme/ExtensionIconStyle.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>
#include <QStyleOption>
#include <algorithm>
#include <optional>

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

// The PNG reader alone: no plugin is asked whether it reads the file.
QPixmap pngImage(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// The arrow's images, read the first time the arrow is drawn or measured. Even the PNG
// reader alone first lists Qt's image-format plugins, and every menu bar asks for the
// arrow as it is built: reading them then made the first frame wait for that list.
class ExtensionArrowEngine final : public QIconEngine {
public:
    explicit ExtensionArrowEngine(QStringList paths) : m_paths(std::move(paths)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // The icon that holds this engine has already scaled the size for the screen: the
    // images are asked for at a ratio of one, or they would be scaled twice.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return m_paths.isEmpty(); }
    QString key() const override { return QStringLiteral("ExtensionArrowEngine"); }
    QIconEngine* clone() const override { return new ExtensionArrowEngine(*this); }

private:
    const QIcon& icon()
    {
        if (!m_icon) {
            m_icon.emplace();
            for (const QString& path : m_paths)
                m_icon->addPixmap(pngImage(path));
        }
        return *m_icon;
    }

    QStringList m_paths;
    std::optional<QIcon> m_icon;
};

} // namespace

QIcon ExtensionIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                       const QWidget* widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // As the common style decides it.
    const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    const QStringList paths = extensionImages(standardIcon, rightToLeft);
    // Should a later Qt move its images, its own icon still comes, only slower.
    if (!std::all_of(paths.cbegin(), paths.cend(), [](const QString& path) { return QFile::exists(path); }))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return QIcon(new ExtensionArrowEngine(paths));
}
