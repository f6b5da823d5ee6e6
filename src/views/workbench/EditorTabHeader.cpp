/*
 * Builds the row above the editor once and refills it for whichever tab is shown. The constructor
 * creates the widgets and forwards the Copy and Save clicks as signals; what depends on a tab is
 * left open there, so showTab has to run before the row shows anything meaningful. The static
 * helpers work from their argument alone, so the editor area can call languageOf before it has
 * made a header.
 */
#include "views/workbench/EditorTabHeader.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

EditorTabHeader::EditorTabHeader(QWidget* parent)
    : QWidget(parent)
{
    StudioStyle::setBackground(this, StudioTheme::panel());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    m_symbol = new QLabel(this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_path = new LineClampedLabel(QString(), 1, this);
    m_path->setFont(StudioFonts::caption());
    m_path->setColor(StudioTheme::muted());
    // The path's own width is ignored and the stretch below gives it the space left over, so a
    // long path cannot push the buttons out or widen the window.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(m_path, 1, Qt::AlignVCenter);
    m_badge = new QLabel(this);
    m_badge->setFont(StudioFonts::caption2());
    // The text colour is written with its alpha (HexArgb), since a plain name() would drop it.
    // Both colours are fixed into the sheet here.
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 6px; }")
                               .arg(StudioTheme::panel().name(), StudioTheme::primaryText().name(QColor::HexArgb)));
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_modified = new QLabel(QStringLiteral("●"), this);
    StudioStyle::setForeground(m_modified, StudioTheme::systemOrange());
    row->addWidget(m_modified, 0, Qt::AlignVCenter);
    m_diff = new QLabel(QStringLiteral("DIFF"), this);
    m_diff->setFont(StudioFonts::caption2());
    StudioStyle::setForeground(m_diff, StudioTheme::systemOrange());
    row->addWidget(m_diff, 0, Qt::AlignVCenter);

    m_copy = new QToolButton(this);
    m_copy->setText(QStringLiteral("Copy"));
    m_copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copy->setIcon(StudioIcons::icon(QStringLiteral("doc.on.doc"), StudioTheme::accent(), 10));
    m_copy->setIconSize(QSize(10, 10));
    m_copy->setFont(StudioFonts::caption());
    m_copy->setToolTip(QStringLiteral("Copy file contents"));
    m_copy->setCursor(Qt::PointingHandCursor);
    connect(m_copy, &QToolButton::clicked, this, &EditorTabHeader::copyRequested);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setCursor(Qt::PointingHandCursor);
    connect(m_save, &QPushButton::clicked, this, &EditorTabHeader::saveRequested);
    row->addWidget(m_save, 0, Qt::AlignVCenter);
}

void EditorTabHeader::showTab(const EditorTab& tab)
{
    const SyntaxLanguage language = languageOf(tab);
    m_symbolName = symbolName(language);
    m_symbol->setPixmap(StudioIcons::pixmap(m_symbolName, StudioTheme::accent(), 13));
    // A tab without a file has no path to show, so its title stands in.
    m_path->setText(tab.url ? tab.url->toLocalFile() : tab.title);
    m_badge->setText(label(language));
    m_modified->setVisible(tab.dirty);
    m_diff->setVisible(tab.isDiff);
    m_save->setEnabled(canSave(tab));
}

SyntaxLanguage EditorTabHeader::languageOf(const EditorTab& tab)
{
    return syntaxLanguageFrom(tab.url ? std::optional<QString>(tab.url->toLocalFile()) : std::nullopt);
}

QString EditorTabHeader::symbolName(SyntaxLanguage language)
{
    // With no default case, a compiler that checks switches over enums can point out a language
    // added later without a choice here.
    switch (language) {
    case SyntaxLanguage::swift:
        return QStringLiteral("swift");
    case SyntaxLanguage::python:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case SyntaxLanguage::shell:
        return QStringLiteral("terminal");
    case SyntaxLanguage::html:
        return QStringLiteral("globe");
    case SyntaxLanguage::arduino:
        return QStringLiteral("cpu");
    case SyntaxLanguage::cpp:
    case SyntaxLanguage::css:
    case SyntaxLanguage::javascript:
    case SyntaxLanguage::yaml:
    case SyntaxLanguage::json:
    case SyntaxLanguage::markdown:
    case SyntaxLanguage::plain:
        break;
    }
    return QStringLiteral("doc.text");
}

bool EditorTabHeader::canSave(const EditorTab& tab)
{
    // A dirty diff still gives false, and so does a text tab without changes.
    return tab.dirty && !tab.isDiff;
}
