/*
 * Shows the settings window: a searchable section list on the left and the page of the current
 * section in a scroll area on the right. m_section is the centre of it: setSection changes it,
 * then the list selection and the page are brought in line with it. Pages are built when shown and
 * thrown away when left, so state that has to outlast a page is kept in the window and handed to
 * it. Requests to open a section arrive as notifications while the window is visible, or as a
 * stored value that is picked up when it is shown.
 */
#include "views/settings/StudioSettingsView.h"

#include "platform/NotificationHub.h"
#include "platform/PathText.h"
#include "platform/ServiceRegistry.h"
#include "services/account/DuziveServerStore.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/PairingCodeManager.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioPreferences.h"
#include "services/media/MediaConfig.h"
#include "services/projects/ProjectRegistry.h"
#include "services/routing/ModelRegistry.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/settings/AgentsSettingsPage.h"
#include "views/settings/AppearanceSettingsPage.h"
#include "views/settings/BetaSettingsPage.h"
#include "views/settings/DocsSettingsPage.h"
#include "views/settings/DuziveSettingsOpener.h"
#include "views/settings/GeneralSettingsPage.h"
#include "views/settings/HooksSettingsPage.h"
#include "views/settings/MediaSettingsPage.h"
#include "views/settings/MobileCompanionSettingsSection.h"
#include "views/settings/ModelEditorSheet.h"
#include "views/settings/ModelsPageState.h"
#include "views/settings/ModelsSettingsPage.h"
#include "views/settings/NetworkSettingsPage.h"
#include "views/settings/SettingsConnectionTest.h"
#include "views/settings/SettingsTestSession.h"
#include "views/settings/StaticSettingsPages.h"
#include "views/settings/TestsSettingsPage.h"
#include "views/settings/VaultSettingsPageMaker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kSettingsSidebarWidth = 230;
constexpr int kSectionIconSize = 16;
// Item data slot holding the section's raw name. Rows are identified by it because a filtered
// list's row numbers do not match the enum.
const int kSettingsSectionRole = Qt::UserRole + 1;

} // namespace

// The order matters: buildSidebar creates the search field and the list, then the title and its
// column are made, and only then may refillList and showPage run, since they use all of these. The
// helper objects are children of the window and live as long as it does.
StudioSettingsView::StudioSettingsView(ModelRegistry& registry, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_registry(registry)
    , m_connectionTest(new SettingsConnectionTest(this))
    , m_testSession(new SettingsTestSession(registry, this))
    , m_modelsState(new ModelsPageState(this))
{
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("StudioSettingsView"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kMinimumWidth + 80, kMinimumHeight + 40);
    // Closing it leaves the program running, like any secondary window.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Both key combinations close the window through the normal close path.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    setPalette(StudioStyle::darkPalette());
    setAutoFillBackground(true);

    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    split->addWidget(buildSidebar());

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("SettingsDetail"));
    // The content widget follows the viewport's size, which lets labels wrap to the window's width
    // and gives the vault page spare height to fill.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setBackgroundRole(QPalette::Window);
    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("SettingsDetailContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("SettingsPageTitle"));
    m_title->setFont(StudioFonts::system(26, QFont::Bold));
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    // This stretch is the column's last item: it sits at index 1 now and moves to index 2 once
    // showPage has inserted a page before it.
    column->addStretch(1);
    m_scroll->setWidget(content);
    split->addWidget(m_scroll, 1);

    connect(&NotificationHub::shared(), &NotificationHub::posted, this, &StudioSettingsView::followOpenRequest);
    refillList();
    showPage();
}

// Creates m_search and m_list and connects them, but leaves the list empty; the constructor fills
// it after the detail side exists.
QWidget* StudioSettingsView::buildSidebar()
{
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("SettingsSidebar"));
    sidebar->setFixedWidth(kSettingsSidebarWidth);
    sidebar->setAutoFillBackground(true);
    QPalette palette = sidebar->palette();
    palette.setColor(QPalette::Window, StudioTheme::sidebar());
    palette.setColor(QPalette::Base, StudioTheme::sidebar());
    palette.setColor(QPalette::Highlight, StudioTheme::withOpacity(StudioTheme::accent(), 0.35));
    palette.setColor(QPalette::HighlightedText, StudioTheme::primaryText());
    sidebar->setPalette(palette);

    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(8);
    m_search = new QLineEdit(sidebar);
    m_search->setObjectName(QStringLiteral("SettingsSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search Settings"));
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    m_list = new QListWidget(sidebar);
    m_list->setObjectName(QStringLiteral("SettingsSectionList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(kSectionIconSize, kSectionIconSize));
    m_list->setSpacing(1);
    m_list->setPalette(palette);
    column->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textChanged, this, &StudioSettingsView::refillList);
    // Runs when the user moves to another row. Changes made by refillList and selectCurrentRow do
    // not get here, because they block the list's signals.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        if (const auto chosen = SettingsSections::fromRaw(item->data(kSettingsSectionRole).toString()))
            setSection(*chosen);
    });
    return sidebar;
}

void StudioSettingsView::setSection(SettingsSection section)
{
    // Choosing the section already shown keeps its page, with its scroll position and any input in
    // it. The check on m_page lets the first page through even when the section is unchanged.
    if (section == m_section && m_page)
        return;
    // Set first, because the two calls below both read m_section.
    m_section = section;
    selectCurrentRow();
    showPage();
}

QString StudioSettingsView::search() const
{
    return m_search->text();
}

void StudioSettingsView::setSearch(const QString& search)
{
    // A changed text triggers refillList through textChanged, so listedSections is already up to
    // date when this returns.
    m_search->setText(search);
}

// Reads the sections back from the rows themselves, so the result reflects the current search and
// the order on screen.
QList<SettingsSection> StudioSettingsView::listedSections() const
{
    QList<SettingsSection> listed;
    for (int row = 0; row < m_list->count(); ++row) {
        if (const auto section = SettingsSections::fromRaw(m_list->item(row)->data(kSettingsSectionRole).toString()))
            listed.append(*section);
    }
    return listed;
}

void StudioSettingsView::refillList()
{
    // Without the blocker, clearing and refilling would report a changed current row and could
    // switch the page while the user types.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (SettingsSection section : SettingsSections::filtered(m_search->text())) {
        auto* item = new QListWidgetItem(StudioIcons::icon(SettingsSections::icon(section), StudioTheme::muted(), kSectionIconSize),
                                         SettingsSections::title(section), m_list);
        item->setData(kSettingsSectionRole, SettingsSections::toRaw(section));
        item->setSizeHint(QSize(0, 26));
    }
    // The refill has dropped the selection. The nested blocker in this call restores the blocked
    // state it found, so the list stays silent until refillList ends.
    selectCurrentRow();
}

void StudioSettingsView::selectCurrentRow()
{
    // The page stays when the search hides its row; the list then shows no selection.
    const QSignalBlocker blocker(m_list);
    const QList<SettingsSection> listed = listedSections();
    // The position among the listed rows, or -1 if the search hides the section. For the search
    // "agents", cloudAgents is row 1, although its enum value is 5.
    const qsizetype row = listed.indexOf(m_section);
    m_list->setCurrentRow(int(row));
    if (row < 0)
        m_list->clearSelection();
}

// Replaces the page of the previous section with a new one for m_section. The column holds the
// title at index 0, the page at index 1 and the stretch at index 2; the code relies on these
// positions.
void StudioSettingsView::showPage()
{
    m_title->setText(SettingsSections::title(m_section));
    // The cast holds because the constructor gives the title's parent a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(m_title->parentWidget()->layout());
    if (m_page) {
        column->removeWidget(m_page);
        // Gone from view at once; deleted once whatever called in from it has returned.
        m_page->hide();
        m_page->deleteLater();
    }
    // The result is used without a null check, so createPage has to return a widget for every
    // section.
    m_page = createPage(m_section);
    m_page->setObjectName(QStringLiteral("SettingsPage:") + SettingsSections::toRaw(m_section));
    // The vault panel fills the page's height; the other pages keep their own.
    const bool fills = m_section == SettingsSection::vault;
    column->insertWidget(1, m_page, fills ? 1 : 0);
    // Page and closing stretch swap roles: for the vault the page takes the spare height,
    // otherwise the stretch takes it and the page stays at the top.
    column->setStretch(2, fills ? 0 : 1);
    // The scroll area is shared by the pages, so the previous page's scroll position must not
    // carry over.
    m_scroll->verticalScrollBar()->setValue(0);
}

// Builds the page as a child of the scrolled content. The window's own m_modelsState,
// m_connectionTest and m_testSession are passed by reference, so a page that is built again finds
// them as they were left.
QWidget* StudioSettingsView::createPage(SettingsSection section)
{
    StudioPreferences& prefs = StudioPreferences::shared();
    QWidget* host = m_title->parentWidget();
    switch (section) {
    case SettingsSection::general:
        return new GeneralSettingsPage(prefs, ChatSessionStore::shared(), ProjectRegistry::shared(), host);
    case SettingsSection::appearance:
        return new AppearanceSettingsPage(prefs, host);
    case SettingsSection::agents:
        return new AgentsSettingsPage(prefs, m_registry, host);
    case SettingsSection::tab:
        return StaticSettingsPages::tab(prefs, host);
    case SettingsSection::models:
        return new ModelsSettingsPage(m_registry, *m_modelsState, *m_connectionTest,
                                      [this](const ModelProfile& profile) { editProfile(profile); }, host);
    case SettingsSection::cloudAgents:
        return StaticSettingsPages::cloudAgents(host);
    case SettingsSection::worktrees:
        return StaticSettingsPages::worktrees(prefs, host);
    case SettingsSection::plugins:
        return StaticSettingsPages::plugins(host);
    case SettingsSection::rules:
        return StaticSettingsPages::rules(host);
    case SettingsSection::tools:
        return StaticSettingsPages::tools(prefs, host);
    case SettingsSection::hooks:
        return new HooksSettingsPage(host);
    case SettingsSection::indexing:
        return StaticSettingsPages::indexing(prefs, host);
    case SettingsSection::network:
        return new NetworkSettingsPage(prefs, m_registry, DuziveServerStore::shared(), *m_connectionTest, host);
    case SettingsSection::vault:
        // The vault page comes from a maker looked up in the service registry. If none is
        // registered, the section stays in the list and shows the notice page instead.
        if (const std::shared_ptr<VaultSettingsPageMaker> maker = ServiceRegistry::get<VaultSettingsPageMaker>())
            return maker->create(DuziveInstallLayout::projectsRoot(), host);
        return StaticSettingsPages::notAvailable(SettingsSections::title(section), host);
    case SettingsSection::mobile:
        return new MobileCompanionSettingsSection(PairingCodeManager::shared(), host);
    case SettingsSection::media:
        return new MediaSettingsPage(*m_connectionTest, host);
    case SettingsSection::beta:
        return new BetaSettingsPage(ProjectRegistry::shared(), host);
    case SettingsSection::docs:
        // The page starts at the id in m_docPage and reports changes through the callback, so
        // returning to Docs can open the same document.
        return new DocsSettingsPage(m_docPage, [this](const QString& id) { m_docPage = id; }, host);
    case SettingsSection::tests:
        return new TestsSettingsPage(*m_testSession, host);
    }
    // Reached only for a value outside the cases above. The switch has no default, so compilers
    // can warn when a new section is not handled.
    return StaticSettingsPages::notAvailable(SettingsSections::title(section), host);
}

// The edited profile comes back through the callback to saveEditedProfile; nothing is written to
// the registry here.
void StudioSettingsView::editProfile(const ModelProfile& profile)
{
    if (m_editor)
        return; // one sheet at a time, as the window-modal sheet allows
    m_editor = new ModelEditorSheet(profile, [this](const ModelProfile& edited) { saveEditedProfile(edited); }, this);
    // The sheet frees itself on closing. m_editor has to read as null from then on, or the check
    // above would refuse the next edit.
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor->setWindowModality(Qt::WindowModal);
    m_editor->open();
}

ModelEditorSheet* StudioSettingsView::editorSheet() const
{
    return m_editor;
}

// Updates the profile with the same id, or adds the profile as a new one if no listed id matches.
void StudioSettingsView::saveEditedProfile(const ModelProfile& profile)
{
    for (const ModelProfile& listed : m_registry.profiles()) {
        if (listed.id == profile.id) {
            m_registry.updateProfile(profile);
            // Leaves at once, so the loop does not go on over a list that has just been updated.
            return;
        }
    }
    QList<ModelProfile> profiles = m_registry.profiles();
    // A new profile goes to the end, which leaves the order of the existing ones alone. The copy
    // is changed and then set as a whole.
    profiles.append(profile);
    m_registry.setProfiles(profiles);
    m_registry.save();
}

// Computes the window's place from its arguments alone. The size is cut to the free area, then
// raised to the minimum, which wins if the two conflict. For a size of 1000x800, a minimum of
// 900x600 and a free area of 1280x720 at the origin, the result is 1000x720. With an anchor
// centred at x 1200 the left edge would be 701; it is moved back to 280, so that the frame ends at
// the area's right edge.
QRect StudioSettingsView::openingFrame(const QSize& size, const QSize& minimum, const QRect& anchor,
                                       const QRect& available)
{
    const QSize shown = size.boundedTo(available.size()).expandedTo(minimum);
    QRect frame(QPoint(0, 0), shown);
    frame.moveCenter(anchor.isValid() ? anchor.center() : available.center());
    // Inside the free area on every side; the top-left corner wins on a screen too small.
    frame.moveLeft(std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width())));
    // The 1 is added because QRect::bottom() is top + height - 1. If the free area spans 30 to 719
    // and the frame is 720 high, the inner limit is 0 and the outer max returns 30, so the title
    // end stays visible and the excess runs off the bottom.
    frame.moveTop(std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height())));
    return frame;
}

void StudioSettingsView::placeOnMainScreen()
{
    // The window the user came from (the main window), else any other window shown.
    const QWidget* anchor = QApplication::activeWindow();
    if (!anchor || anchor == this) {
        anchor = nullptr;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            // The type test skips dialogs, popups and tool tips, which are top-level widgets too.
            if (window != this && window->isVisible() && window->windowType() == Qt::Window) {
                anchor = window;
                break;
            }
        }
    }
    // With no other window to follow, the primary screen is used, and the invalid rectangle passed
    // below makes openingFrame centre on it.
    QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Starts from the present size, so a size the user chose is kept on reopening as far as the
    // screen allows.
    const QRect frame = openingFrame(size(), minimumSize(), anchor ? anchor->frameGeometry() : QRect(),
                                     screen->availableGeometry());
    if (windowHandle() && windowHandle()->screen() != screen)
        windowHandle()->setScreen(screen);
    // Size and position are set after the screen change, because the frame was computed for the
    // target screen.
    resize(frame.size());
    move(frame.topLeft());
}

void StudioSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the window comes on screen, not when the window system restores it.
    if (event->spontaneous())
        return;
    // Placement uses the window that was active before this one, so it runs first, ahead of any
    // page change.
    placeOnMainScreen();
    applyPendingSection();
    ensureMediaOutputDir();
}

// Consumes a section request stored before the window was shown. It is removed once applied, so
// the next opening keeps whatever section the user went to since.
void StudioSettingsView::applyPendingSection()
{
    const std::optional<QString> pending = DuziveSettingsOpener::pendingSection.stored();
    if (!pending)
        return;
    // A value that names no section stays stored and changes nothing.
    const std::optional<SettingsSection> section = SettingsSections::fromRaw(*pending);
    if (!section)
        return;
    setSection(*section);
    DuziveSettingsOpener::pendingSection.remove();
}

// Fills in a default media folder under the data root only while the setting is empty; a folder
// already chosen is left alone.
void StudioSettingsView::ensureMediaOutputDir()
{
    if (!MediaConfig::outputDirSetting.value().isEmpty())
        return;
    MediaConfig::outputDirSetting.set(PathText::join(DuziveInstallLayout::dataRoot(), QStringLiteral("media")));
}

// The hub's signal carries other notifications too, so the name is checked first. A hidden window
// ignores the request, as showEvent looks for a stored section when the window appears.
void StudioSettingsView::followOpenRequest(const QString& name, const QVariantMap& userInfo)
{
    if (name != QLatin1String(DuziveSettingsOpener::duziveOpenSettings) || !isVisible())
        return;
    const QVariant value = userInfo.value(QStringLiteral("section"));
    // Rejects a missing section, which gives an invalid variant, and values of other types that
    // toString might otherwise convert.
    if (value.typeId() != QMetaType::QString)
        return;
    // An unknown name leaves the current page as it is.
    if (const std::optional<SettingsSection> section = SettingsSections::fromRaw(value.toString()))
        setSection(*section);
}
