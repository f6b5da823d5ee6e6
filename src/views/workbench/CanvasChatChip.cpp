/*
 * Builds a fixed card for one code block: the title and line count are worked out once, in the
 * constructor, and the content is kept unchanged for copying. Opening is handed to the callback
 * and showing is reported by a signal, so the chip itself knows nothing of the canvas.
 */
#include "views/workbench/CanvasChatChip.h"

#include "platform/PathText.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "platform/Clipboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSymbol = QStringLiteral("rectangle.inset.filled.and.cursorarrow");

// Trailing slashes are cut first so that a folder path still yields a name: "src/app//" becomes
// "src/app" before its last component is taken. The size test leaves a lone "/" as it is.
QString fileName(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return PathText::lastComponent(path);
}

} // namespace

CanvasChatChip::CanvasChatChip(std::optional<QString> path, QString content, QString language,
                               std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);

    auto* symbol = new QLabel(this);
    symbol->setPixmap(StudioIcons::pixmap(kSymbol, StudioTheme::accent(), 14));
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title(path, language), this);
    // Plain text, so that a name with angle brackets is not read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(StudioFonts::system(12.5, QFont::DemiBold));
    StudioStyle::setForeground(m_title, StudioTheme::primaryText());
    // Counts m_content, since the parameter `content` was already moved from in the initialiser
    // list.
    m_lines = new QLabel(QString::number(lineCount(m_content)) + QStringLiteral(" lines · shown in Canvas"), this);
    m_lines->setFont(StudioFonts::caption2());
    StudioStyle::setForeground(m_lines, StudioTheme::muted());
    texts->addWidget(m_title);
    texts->addWidget(m_lines);
    row->addLayout(texts);
    row->addStretch(1);

    m_copy = new QToolButton(this);
    m_copy->setAutoRaise(true);
    m_copy->setIcon(StudioIcons::icon(QStringLiteral("doc.on.doc"), StudioTheme::accent(), 12));
    m_copy->setIconSize(QSize(12, 12));
    m_copy->setToolTip(tr("Copy code"));
    m_copy->setCursor(Qt::PointingHandCursor);
    connect(m_copy, &QToolButton::clicked, this, &CanvasChatChip::copyToClipboard);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);

    // Bordered prominent: filled with the accent, small.
    m_open = new QPushButton(tr("Open Canvas"), this);
    m_open->setFont(StudioFonts::caption(QFont::DemiBold));
    m_open->setCursor(Qt::PointingHandCursor);
    m_open->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 5px; padding: 3px 8px; }"
                                         "QPushButton:pressed { background: %2; }")
                              .arg(StudioTheme::accent().name(), StudioTheme::accent().darker(125).name()));
    // The callback moves into the connection and lives as long as it does; an empty one makes the
    // click do nothing.
    connect(m_open, &QPushButton::clicked, this, [onOpen = std::move(onOpen)] {
        if (onOpen)
            onOpen();
    });
    row->addWidget(m_open, 0, Qt::AlignVCenter);
}

QString CanvasChatChip::title(const std::optional<QString>& path, const QString& language)
{
    // A path wins even when a language is given; the language then appears nowhere on the chip.
    if (path)
        return fileName(*path);
    if (!language.isEmpty())
        return language;
    return QStringLiteral("Code block");
}

qsizetype CanvasChatChip::lineCount(const QString& content)
{
    // For "a\nb\n" this is 2 line feeds plus 1, so 3. A "\r\n" pair counts once, through its line
    // feed.
    return content.count(u'\n') + 1;
}

QString CanvasChatChip::titleText() const
{
    return m_title->text();
}

QString CanvasChatChip::linesText() const
{
    return m_lines->text();
}

void CanvasChatChip::copyToClipboard() const
{
    Clipboard::copyPlainText(m_content);
}

void CanvasChatChip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Sent for shows that come from the window system too, such as a restore from minimised, so a
    // receiver must expect it more than once.
    Q_EMIT appeared();
}

void CanvasChatChip::paintEvent(QPaintEvent*)
{
    // A parent paints before its children, so the card lies beneath the labels and buttons.
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), 8, StudioTheme::panel(),
                           StudioTheme::withOpacity(StudioTheme::accent(), 0.35));
}
