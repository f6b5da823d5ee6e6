/*
 * Fills a list with the built-in pages and shows the body of the current one beside it. Each list
 * item carries its page id, which showPage() looks up again in SettingsDocPages. A change of the
 * current item updates the body first and then tells the owner through onSelect.
 */
#include "views/settings/DocsSettingsPage.h"

#include "theme/StudioFonts.h"
#include "views/settings/SettingsDocPages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>

namespace {

constexpr int kListWidth = 180;
constexpr int kMinimumHeight = 360;
const int kPageIdRole = Qt::UserRole + 1;

} // namespace

DocsSettingsPage::DocsSettingsPage(const QString& pageId, std::function<void(const QString&)> onSelect,
                                   QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(kMinimumHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("DocPageList"));
    m_list->setFixedWidth(kListWidth);
    for (const SettingsDocPages::Page& page : SettingsDocPages::pages()) {
        auto* item = new QListWidgetItem(page.title, m_list);
        item->setData(kPageIdRole, page.id);
        if (page.id == pageId)
            m_list->setCurrentItem(item);
    }
    row->addWidget(m_list, 0, Qt::AlignTop);

    m_body = new QLabel(this);
    m_body->setObjectName(QStringLiteral("DocPageBody"));
    m_body->setTextFormat(Qt::RichText);
    m_body->setWordWrap(true);
    m_body->setFont(StudioFonts::body());
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_body, 1, Qt::AlignTop);

    // Connected after the list is filled and the first item chosen, so opening the page does not
    // report a pick to onSelect. That is why the constructor calls showPage() itself at the end.
    connect(m_list, &QListWidget::currentItemChanged, this, [this, onSelect](QListWidgetItem* item) {
        // Qt passes null when the list no longer has a current item; the body then stays as it
        // was.
        if (!item)
            return;
        const QString id = item->data(kPageIdRole).toString();
        showPage(id);
        if (onSelect)
            onSelect(id);
    });
    showPage(pageId);
}

void DocsSettingsPage::showPage(const QString& pageId)
{
    for (const SettingsDocPages::Page& page : SettingsDocPages::pages()) {
        if (page.id == pageId) {
            // A rich text label would otherwise fold line breaks and runs of spaces; pre-wrap
            // keeps the body's own layout.
            m_body->setText(QStringLiteral("<div style=\"white-space: pre-wrap\">")
                            + SettingsDocPages::inlineMarkdownHtml(page.body) + QStringLiteral("</div>"));
            return;
        }
    }
    // An id that names no page leaves the page area empty.
    m_body->clear();
}
