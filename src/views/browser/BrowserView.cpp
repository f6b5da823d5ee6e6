/*
 * The browser panel: a toolbar over a web engine page, kept in step with the WorkspaceStore.
 * Buttons do not touch the page; they raise counters in the store, whose change signal leads
 * through scheduleUpdate to applyRequests, where each changed counter becomes one page action. In
 * the other direction, updateNavState writes the page's address and history state back to the
 * store. Load ends are reported to the shared BrowserController, which also receives the page and
 * supplies the loading state for the spinner. The comparisons before the writes keep this two-way
 * link from echoing.
 */
#include "views/browser/BrowserView.h"

#include "platform/Text.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/browser/BrowserController.h"
#include "views/browser/BrowserScripts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The parent owns the button. The icon takes the theme's text colour at this moment and is not
// updated by this code later.
QToolButton* toolButton(const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(StudioIcons::icon(symbol, StudioTheme::primaryText(), 14));
    button->setAutoRaise(true);
    return button;
}

QWebEngineScript errorCaptureScript()
{
    QWebEngineScript script;
    // The name identifies the script within the page's script collection.
    script.setName(QStringLiteral("duzive-error-capture"));
    script.setSourceCode(BrowserScripts::errorCaptureSource());
    // Runs before the document's own scripts, so that errors they raise while loading are caught
    // as well.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    // The page's own world: the log and the handlers must see the page's errors, and
    // the audit reads the log from there.
    script.setWorldId(QWebEngineScript::MainWorld);
    return script;
}

// Numbered as the page tells it, delivered through the queue: the controller tells the
// report of a load that ended before a navigation asked for its page from a later one's.
void reportLoadEnd(const QString& address, const std::optional<QString>& error)
{
    // Taken now and not inside the lambda: a number taken at delivery would follow the order of
    // the queue, and a navigation started in between could no longer be told apart from this load.
    const quint64 report = BrowserController::shared().takeReportNumber();
    QMetaObject::invokeMethod(
        &BrowserController::shared(),
        [address, error, report] { BrowserController::shared().navigationFinished(address, error, report); },
        Qt::QueuedConnection);
}

} // namespace

// The workspace may be null: the panel then shows its widgets, but the buttons do nothing and no
// address is loaded. The page is created and given to the controller before the first load, so the
// controller already holds it when that load reports.
BrowserView::BrowserView(WorkspaceStore* workspace, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setAutoFillBackground(true);
    QPalette palette = toolbar->palette();
    palette.setColor(QPalette::Window, StudioTheme::panel());
    toolbar->setPalette(palette);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    m_back = toolButton(QStringLiteral("chevron.left"), toolbar);
    m_forward = toolButton(QStringLiteral("chevron.right"), toolbar);
    m_reload = toolButton(QStringLiteral("arrow.clockwise"), toolbar);
    m_address = new QLineEdit(toolbar);
    m_address->setPlaceholderText(QStringLiteral("URL"));
    m_go = new QPushButton(QStringLiteral("Go"), toolbar);
    m_spinner = new QProgressBar(toolbar);
    // An empty range makes the bar a busy indicator without a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(22, 10);
    // The controller may already be loading when the panel is created, and the change signal
    // connected below would not tell of that.
    m_spinner->setVisible(BrowserController::shared().isLoading());
    // The casts give the list one element type; the buttons are declared as different types from
    // QWidget and the braces would not deduce a common one.
    for (QWidget* item : {static_cast<QWidget*>(m_back), static_cast<QWidget*>(m_forward),
                          static_cast<QWidget*>(m_reload)})
        row->addWidget(item);
    row->addWidget(m_address, 1);
    row->addWidget(m_go);
    row->addWidget(m_spinner);
    column->addWidget(toolbar);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, StudioTheme::border());
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    m_view = new QWebEngineView(this);
    // Owned by the view through its parent, so page and view go away together.
    auto* page = new QWebEnginePage(m_view);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    // Inserted before anything is loaded, so that the first document is covered too.
    page->scripts().insert(errorCaptureScript());
    m_view->setPage(page);
    column->addWidget(m_view, 1);

    // A certificate that does not verify is refused: the load fails and is reported.
    connect(page, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    // A link or script that asks for a new window opens in this page instead.
    connect(page, &QWebEnginePage::newWindowRequested, this, [page](QWebEngineNewWindowRequest& request) {
        // Only the address is taken over into the current page; a request without a valid one is
        // dropped.
        if (request.requestedUrl().isValid())
            page->load(request.requestedUrl());
    });
    connect(page, &QWebEnginePage::loadingChanged, this, &BrowserView::onLoadingChanged);

    // The toolbar asks the store instead of the page, so a click and a request from elsewhere in
    // the program take the same path through applyRequests.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_workspace)
            m_workspace->requestBrowserGoBack();
    });
    connect(m_forward, &QToolButton::clicked, this, [this] {
        if (m_workspace)
            m_workspace->requestBrowserGoForward();
    });
    connect(m_reload, &QToolButton::clicked, this, [this] {
        if (m_workspace)
            m_workspace->requestBrowserReload();
    });
    // Shared by the Return key and the Go button. It needs no address, because typing has already
    // put the text into the store.
    auto navigate = [this] {
        if (m_workspace)
            m_workspace->requestBrowserNavigate();
    };
    connect(m_address, &QLineEdit::returnPressed, this, navigate);
    connect(m_go, &QPushButton::clicked, this, navigate);
    connect(&BrowserController::shared(), &BrowserController::isLoadingChanged, this, &BrowserView::showLoading);

    if (m_workspace) {
        // Set before the connections below, and setText does not emit textEdited, so filling the
        // field from the store does not write back to it.
        m_address->setText(m_workspace->browserURL());
        // Typing changes the address keystroke by keystroke but loads nothing.
        connect(m_address, &QLineEdit::textEdited, m_workspace, &WorkspaceStore::setBrowserURL);
        connect(m_workspace, &WorkspaceStore::browserURLChanged, this, [this] {
            // While the user types, the store echoes the same text. Setting it again would move
            // the cursor to the end of the field after each keystroke.
            if (m_address->text() != m_workspace->browserURL())
                m_address->setText(m_workspace->browserURL());
        });
        auto syncButtons = [this] {
            m_back->setEnabled(m_workspace->browserCanGoBack());
            m_forward->setEnabled(m_workspace->browserCanGoForward());
        };
        connect(m_workspace, &WorkspaceStore::browserCanGoBackChanged, this, syncButtons);
        connect(m_workspace, &WorkspaceStore::browserCanGoForwardChanged, this, syncButtons);
        // The signals report later changes only, so the present state is applied once by hand.
        syncButtons();
        connect(m_workspace, &WorkspaceStore::browserTokensChanged, this, &BrowserView::scheduleUpdate);
    }

    // Comes before the load below, so that the controller knows the page from its first request
    // on.
    BrowserController::shared().setWebView(page);
    if (m_workspace)
        load(m_workspace->browserURL());
    // The first update acts on every counter already raised before the panel existed.
    scheduleUpdate();
}

BrowserView::~BrowserView() = default;

QWebEnginePage* BrowserView::page() const
{
    return m_view->page();
}

// Gathers requests: several counter changes before the event loop turns lead to one applyRequests.
// Queuing also lets the code that raised a counter finish its other store writes first. The call
// is bound to this object and is dropped if the panel is destroyed before it runs.
void BrowserView::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(this, [this] { applyRequests(); }, Qt::QueuedConnection);
}

void BrowserView::applyRequests()
{
    // Cleared first, so that a counter raised while this update runs schedules another one.
    m_updatePending = false;
    BrowserController::shared().setWebView(page());
    if (!m_workspace)
        return;
    // Counters are compared for difference, not counted: if the reload counter goes from 3 to 5
    // before this runs, the page reloads once. The new value is stored before acting, so a request
    // is not carried out twice.
    if (m_workspace->browserReloadToken() != m_lastReloadToken) {
        m_lastReloadToken = m_workspace->browserReloadToken();
        page()->triggerAction(QWebEnginePage::Reload);
    }
    if (m_workspace->browserNavigateToken() != m_lastNavigateToken) {
        m_lastNavigateToken = m_workspace->browserNavigateToken();
        // Forgetting the last address makes Go load an unchanged address again.
        m_lastLoaded.clear();
        load(m_workspace->browserURL());
    }
    if (m_workspace->browserGoBackToken() != m_lastGoBackToken) {
        m_lastGoBackToken = m_workspace->browserGoBackToken();
        page()->triggerAction(QWebEnginePage::Back);
    }
    if (m_workspace->browserGoForwardToken() != m_lastGoForwardToken) {
        m_lastGoForwardToken = m_workspace->browserGoForwardToken();
        page()->triggerAction(QWebEnginePage::Forward);
    }
    updateNavState();
}

void BrowserView::load(const QString& typed)
{
    QString address = Text::trimmed(typed);
    if (address.isEmpty())
        return;
    if (!address.startsWith(QLatin1String("http")))
        address.prepend(QStringLiteral("https://"));
    if (address == m_lastLoaded)
        return;
    m_lastLoaded = address;
    // Queued, so the change signal and the spinner update come after this function has returned,
    // also when the constructor calls it.
    QMetaObject::invokeMethod(&BrowserController::shared(), [] { BrowserController::shared().setLoading(true); },
                              Qt::QueuedConnection);
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return;
    page()->load(url);
}

// Only changed values are written: the store announces every write, and the panel
// listens to the store.
void BrowserView::updateNavState()
{
    if (!m_workspace)
        return;
    QWebEngineHistory* history = page()->history();
    // Both history flags reach the toolbar through the store's signals and syncButtons, not
    // directly from here.
    if (m_workspace->browserCanGoBack() != history->canGoBack())
        m_workspace->setBrowserCanGoBack(history->canGoBack());
    if (m_workspace->browserCanGoForward() != history->canGoForward())
        m_workspace->setBrowserCanGoForward(history->canGoForward());
    const QString current = page()->url().toString();
    if (!current.isEmpty()) {
        // The page's own address replaces the requested one, for instance after a redirect. A
        // later load() of the address now shown in the field is then recognised as already loaded.
        // Before the first page the address is empty and nothing is overwritten.
        m_lastLoaded = current;
        if (m_workspace->browserURL() != current)
            m_workspace->setBrowserURL(current);
    }
}

void BrowserView::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // The store's address stands in when the page has none, and it is the one reported for a
    // failed load.
    const QString bound = m_workspace ? m_workspace->browserURL() : QString();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus: {
        // Runs before the report, so the store already holds the final address and history state
        // when the controller handles the queued call.
        updateNavState();
        const QString current = page()->url().toString();
        reportLoadEnd(current.isEmpty() ? bound : current, std::nullopt);
        break;
    }
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // A present error text marks the failure; the success branch passes nullopt in its place.
        reportLoadEnd(bound, QStringLiteral("Load failed: ") + info.errorString());
        break;
    default:
        // A load that a newer one replaced is no result of its own: the newer load
        // reports. A started load reports when it ends.
        break;
    }
}

void BrowserView::showLoading()
{
    // Reads the current state instead of relying on a signal argument, so a late or repeated
    // signal still shows the right thing.
    m_spinner->setVisible(BrowserController::shared().isLoading());
}
