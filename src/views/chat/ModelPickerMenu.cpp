/*
 * Draws a button naming the model that answers next and runs the popover opened from it. Clicks in
 * the popover write to the registry, the switches or the remote provider's settings, and change
 * signals lead back to render(). That method recomputes the title and hands an existing popover a
 * complete new state, so neither widget is patched piece by piece. m_open is set before the
 * popover is shown or hidden, which keeps the popover's own closed signal from being reported
 * twice. Choosing a profile and refreshing availability are coroutines that can finish after the
 * menu has closed.
 */
#include "views/chat/ModelPickerMenu.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/ai/FrontierModelStore.h"
#include "services/routing/AnsweringModel.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "services/routing/ModelRegistry.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/chat/ModelPickerPopover.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QtMath>

namespace {

// sizeHint(), minimumSizeHint() and paintEvent() add up the same constants. A gap changed in one
// of them alone would make the painter cut a name the layout had left room for.
constexpr int kPickerButtonPadX = 10;
constexpr int kPickerButtonPadY = 6;
constexpr int kPickerButtonSpacing = 6;
constexpr int kPickerChevronSize = 9;
constexpr int kPickerButtonRadius = 8;

// Measuring and painting both take the font from here, since a width measured in another font
// would not fit the drawn name.
QFont pickerButtonFont()
{
    return StudioFonts::caption(QFont::DemiBold);
}

} // namespace

ModelPickerMenu::ModelPickerMenu(QWidget* parent)
    : ModelPickerMenu(ModelRegistry::shared(), ModelAvailabilityCache::shared(), StudioPreferences::shared(),
                      UserDefaults::standard(), parent)
{
}

// The registry, cache and preferences are held by reference, so they must outlive the button. The
// defaults are only passed on to the switches.
ModelPickerMenu::ModelPickerMenu(ModelRegistry& registry, ModelAvailabilityCache& availability,
                                 StudioPreferences& prefs, UserDefaults& defaults, QWidget* parent)
    : QAbstractButton(parent)
    , m_registry(registry)
    , m_availability(availability)
    , m_prefs(prefs)
    , m_switches(registry, prefs, defaults)
{
    setCursor(Qt::PointingHandCursor);
    // The button takes focus by Tab but not by a mouse click, so a click does not take the focus
    // from a field being typed in.
    setFocusPolicy(Qt::TabFocus);
    // Maximum lets a tight layout shrink the button below sizeHint(), where paintEvent() elides
    // the name, but does not stretch it beyond.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    connect(this, &QAbstractButton::clicked, this, [this] { setMenuOpen(!m_open); });

    // The braced list needs one pointer type, so signals are grouped by their class and each group
    // has its own loop.
    for (auto signal : {&ModelRegistry::profilesChanged, &ModelRegistry::activeProfileIDChanged,
                        &ModelRegistry::agentModeChanged})
        connect(&m_registry, signal, this, &ModelPickerMenu::render);
    connect(&m_availability, &ModelAvailabilityCache::onlineProfileIDsChanged, this, &ModelPickerMenu::render);
    for (auto signal : {&StudioPreferences::autoModelRouteChanged, &StudioPreferences::superMaxEnabledChanged,
                        &StudioPreferences::useAllModelsEnabledChanged})
        connect(&m_prefs, signal, this, &ModelPickerMenu::render);
    AnsweringModel::watch(this, [this] { render(); });

    // Gives the button its text before the first layout. No popover exists yet, so only the button
    // is affected.
    render();
}

ModelPickerPopover* ModelPickerMenu::popover()
{
    if (m_popover)
        return m_popover;
    // The button is on screen from the start; its popover only once the user opens it.
    m_popover = new ModelPickerPopover(this);
    // Covers a popover that closes by itself. When setMenuOpen(false) hides it, m_open is already
    // false and this returns, leaving the one menuOpenChanged to setMenuOpen().
    connect(m_popover, &ModelPickerPopover::closed, this, [this] {
        if (!m_open)
            return;
        m_open = false;
        Q_EMIT menuOpenChanged(false);
    });
    connect(m_popover, &ModelPickerPopover::searchEdited, this, [this](const QString& text) {
        m_search = text;
        render();
    });
    connect(m_popover, &ModelPickerPopover::autoRouteClicked, this, [this](bool on) {
        m_switches.setAutoRoute(on);
        render();
    });
    connect(m_popover, &ModelPickerPopover::maxModeClicked, this, [this](bool on) {
        m_switches.setMaxMode(on);
        render();
    });
    connect(m_popover, &ModelPickerPopover::useAllModelsClicked, this, [this](bool on) {
        m_switches.setUseAllModels(on);
        render();
    });
    connect(m_popover, &ModelPickerPopover::rowClicked, this, &ModelPickerMenu::chooseRow);
    connect(m_popover, &ModelPickerPopover::addModelsClicked, this, [this] {
        setMenuOpen(false);
        Q_EMIT settingsRequested();
    });
    // Fills the new popover at once, so a caller that asks for it without opening the menu also
    // gets its current rows.
    renderPopover();
    return m_popover;
}

// The remote model's name is passed only while that provider answers; one that is merely
// configured leaves the title to the planned profile.
QString ModelPickerMenu::title() const
{
    const std::optional<AnsweringModel::Remote> remote = AnsweringModel::remote();
    return ModelPickerModel::buttonTitle(m_prefs.useAllModelsEnabled(), plan(),
                                         remote && remote->answers ? std::optional<QString>(remote->model)
                                                                   : std::nullopt);
}

AnsweringModel::Plan ModelPickerMenu::plan() const
{
    return AnsweringModel::plan(m_registry, m_prefs.autoModelRoute(), m_prefs.useAllModelsEnabled());
}

void ModelPickerMenu::setMenuOpen(bool open)
{
    // A repeated request ends here, so menuOpenChanged is emitted only for a real change.
    if (open == m_open)
        return;
    m_open = open;
    if (open) {
        refreshAvailability();
        ModelPickerPopover* shown = popover();
        // The order matters: the rows are filled in before placePopover() measures them, the
        // popover is moved before it is shown so that it does not jump, and the search field takes
        // focus once its window is visible.
        render();
        placePopover();
        shown->show();
        shown->searchField()->setFocus();
    } else if (m_popover) {
        m_popover->hide();
    }
    Q_EMIT menuOpenChanged(open);
}

void ModelPickerMenu::render()
{
    const QString name = title();
    // sizeHint() depends on text(), so a new layout is asked for only when the name differs. The
    // repaint and the popover's rows follow on every call, because they can change under the same
    // name.
    if (name != text()) {
        setText(name);
        setAccessibleName(name);
        updateGeometry();
    }
    update();
    renderPopover();
}

void ModelPickerMenu::renderPopover()
{
    if (!m_popover)
        return;
    // The sets of preset and coding-team IDs are not assigned here: they keep the defaults that
    // Inputs gives them.
    ModelPickerModel::Inputs inputs;
    if (const std::optional<AnsweringModel::Remote> remote = AnsweringModel::remote())
        inputs.remote = ModelPickerModel::RemoteChoice{remote->name, remote->hasKey, remote->answers};
    inputs.profiles = m_registry.profiles();
    inputs.search = m_search;
    inputs.useAllModels = m_prefs.useAllModelsEnabled();
    inputs.activeProfileID = m_registry.activeProfileID();
    inputs.onlineProfileIDs = m_availability.onlineProfileIDs();
    inputs.offlineReasons = m_availability.offlineReasons();

    ModelPickerPopover::State state;
    state.autoRoute = m_switches.autoRoute();
    state.maxMode = m_switches.maxMode();
    state.useAllModels = inputs.useAllModels;
    // While the remote provider answers, no profile does: the rows say so already.
    if (!inputs.remote || !inputs.remote->answers)
        state.routingNote = ModelPickerModel::routingNote(plan(), m_registry.activeProfile(), m_prefs.autoModelRoute());
    state.listing = ModelPickerModel::listing(inputs);
    m_popover->setState(state);
}

void ModelPickerMenu::placePopover()
{
    m_popover->adjustSize();
    const QSize size = m_popover->size();
    // Centres the popover under the button: with a button 100 wide and a popover 300 wide it
    // starts at 50 - 150 = -100, that is 100 pixels left of the button.
    const QPoint below = mapToGlobal(QPoint(width() / 2 - size.width() / 2, height()));
    QPoint at = below;
    if (const QScreen* screen = this->screen()) {
        // Inside the window it belongs to, as far as the window lies on the screen.
        const QRect frame = window()->geometry().intersected(screen->availableGeometry());
        const QRect area = frame.isEmpty() ? screen->availableGeometry() : frame;
        // Too little room under the button (a composer at the window's foot): above it.
        if (at.y() + size.height() > area.bottom() && mapToGlobal(QPoint(0, 0)).y() - size.height() >= area.top())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // std::clamp needs its upper bound to be no less than its lower one. The inner max ensures
        // that when the popover is wider than the area, which then lines up the left edges.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    }
    m_popover->move(at);
}

void ModelPickerMenu::chooseRow(const QUuid& id, bool excluded)
{
    // The remote provider's row carries a reserved ID and is no registry profile, so it is handled
    // before the switches and activate(), and profileChosen is not emitted for it.
    if (id == AnsweringModel::remoteRowID()) {
        const std::optional<AnsweringModel::Remote> remote = AnsweringModel::remote();
        setMenuOpen(false);
        if (!remote || !remote->hasKey) {
            Q_EMIT settingsRequested();
            return;
        }
        // The remote provider answers first from the next turn on.
        FrontierModelStore::Settings::enabled.set(true);
        render();
        return;
    }
    // A refused choice stops here, before the remote provider is switched off or the registry is
    // asked.
    if (!m_switches.prepareRowChoice(excluded))
        return;
    // A profile chosen while the remote provider answers would only stand behind it: the
    // choice switches the remote provider off, so the chosen model answers.
    if (FrontierModelStore::isActive())
        FrontierModelStore::Settings::enabled.set(false);
    activate(id);
}

// The ID is taken by value because the coroutine outlives the call: a reference could point to a
// row's ID that is gone when it resumes. The caller drops the task, which does not cancel it.
QCoro::Task<> ModelPickerMenu::activate(QUuid id)
{
    // The button may be destroyed during the wait. The pointer lives in the coroutine's own frame,
    // so it can be checked before any member is touched.
    const QPointer<ModelPickerMenu> self(this);
    // The registry may pick another usable profile; the checkmark follows its choice.
    const QUuid activeID = co_await m_registry.setActiveSafely(id);
    if (!self)
        co_return;
    setMenuOpen(false);
    Q_EMIT profileChosen(activeID);
}

// Nothing after the wait uses a member, so unlike activate() it keeps no guarded pointer.
QCoro::Task<> ModelPickerMenu::refreshAvailability()
{
    // The rows follow the cache's change signal; the answer itself is not needed here.
    const QSet<QUuid> online = co_await m_availability.refresh(&m_registry);
    Q_UNUSED(online);
}

QSize ModelPickerMenu::sizeHint() const
{
    const QFontMetrics metrics(pickerButtonFont());
    // The name's exact width rounded up: the nearest whole pixel can fall short of it, and
    // the painter would then elide a name that fits.
    const int nameWidth = qCeil(QFontMetricsF(pickerButtonFont()).horizontalAdvance(text()));
    // A name 80 pixels wide gives 10 + 80 + 6 + 9 + 10 = 115.
    const int width = kPickerButtonPadX + nameWidth + kPickerButtonSpacing + kPickerChevronSize + kPickerButtonPadX;
    const int height = kPickerButtonPadY + std::max(metrics.height(), kPickerChevronSize) + kPickerButtonPadY;
    return {width, height};
}

QSize ModelPickerMenu::minimumSizeHint() const
{
    const QFontMetrics metrics(pickerButtonFont());
    // Room for the paddings, the gap, the chevron and an ellipsis: 20 + 6 + 9 = 35 pixels plus the
    // ellipsis, so even the narrowest button shows that a name was cut.
    return {2 * kPickerButtonPadX + kPickerButtonSpacing + kPickerChevronSize + metrics.horizontalAdvance(QChar(0x2026)),
            sizeHint().height()};
}

void ModelPickerMenu::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // Only the first show asks for availability; after that, each opening of the menu does.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    refreshAvailability();
}

void ModelPickerMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    StudioStyle::paintCard(painter, rect(), kPickerButtonRadius, StudioTheme::panel(),
                           hasFocus() ? StudioTheme::accent() : StudioTheme::panel());

    const QRect content = rect().adjusted(kPickerButtonPadX, kPickerButtonPadY, -kPickerButtonPadX, -kPickerButtonPadY);
    const QFont font = pickerButtonFont();
    const QFontMetrics metrics(font);
    // The inverse of the sum in sizeHint(): a button 115 wide has 95 inside its padding and 95 - 6
    // - 9 = 80 for the name. The max keeps a very narrow button from giving a negative width.
    const int textWidth = std::max(0, content.width() - kPickerButtonSpacing - kPickerChevronSize);
    const QString shown = metrics.elidedText(text(), elideMode(), textWidth);
    painter.setFont(font);
    painter.setPen(StudioTheme::primaryText());
    // The rectangle is as wide as the elided text, not the room for it, so the chevron follows the
    // name directly.
    const QRect textRect(content.left(), content.top(), metrics.horizontalAdvance(shown), content.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);

    const QPixmap chevron = StudioIcons::pixmap(QStringLiteral("chevron.down"), StudioTheme::primaryText(),
                                                kPickerChevronSize);
    // QRect::right() is the last pixel inside the rectangle, hence the 1 added before the gap.
    painter.drawPixmap(textRect.right() + 1 + kPickerButtonSpacing,
                       content.center().y() - kPickerChevronSize / 2, chevron);
}
