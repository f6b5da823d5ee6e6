/*
 * Shows the installer window and drives it from one state object, m_state. The button and field
 * handlers change that state and then call refresh(), which works out the page, the texts and the
 * visible buttons from it, so no handler touches those widgets itself. The first time the window
 * is shown it looks for an existing install, which overrides the normal steps. Installing runs the
 * disk work away from the window's thread and brings the outcome back into the state. Launching
 * reads the saved layout instead of the folder field, so it serves a fresh install and an existing
 * one alike.
 */
#include "InstallerWizardView.h"

#include "InstallProcedure.h"

#include "platform/Dialogs.h"
#include "platform/PlatformPaths.h"
#include "platform/RunBlocking.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/PlatformWords.h"
#include "theme/StudioIcons.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kAppName = QString::fromLatin1(InstallProcedure::kAppName);
const QColor kGreen(0x2e, 0xa0, 0x43);

// The values double as indexes into m_pages, so the constructor must add the pages in exactly this
// order; refresh() and currentPageName() both rely on it.
enum Page { welcomePage, locationPage, finishPage, alreadyInstalledPage };

QLabel* label(const QString& text, int pointSize, bool bold, QWidget* parent)
{
    auto* shown = new QLabel(text, parent);
    QFont font = shown->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    shown->setFont(font);
    shown->setWordWrap(true);
    return shown;
}

// Changes only the text colour in a copy of the label's palette, so the other roles stay as they
// were.
void paint(QLabel* shown, const QColor& colour)
{
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, colour);
    shown->setPalette(palette);
}

// The colour is read once, at the call. Labels painted while the pages are built keep it, while
// the status line asks again at each refresh.
QColor secondaryColour(const QWidget* widget)
{
    return widget->palette().color(QPalette::PlaceholderText);
}

// A page's stack: leading-aligned, 12 points apart.
QVBoxLayout* pageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}

// "✓ Installation complete": the green check symbol beside a bold green title.
QWidget* doneTitle(const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new QLabel(row);
    symbol->setPixmap(StudioIcons::pixmap(QStringLiteral("checkmark.circle.fill"), kGreen, 22));
    QLabel* title = label(text, 18, true, row);
    paint(title, kGreen);
    layout->addWidget(symbol);
    layout->addWidget(title, 1);
    return row;
}

// Returns the same button so that creating and marking it fit in one expression. Three buttons are
// marked, but refresh() shows exactly one of them at a time.
QPushButton* prominent(QPushButton* button)
{
    button->setDefault(true);
    button->setAutoDefault(true);
    return button;
}

} // namespace

// Builds every widget first and calls refresh() last, because refresh() writes through the label
// and button pointers without checking them.
InstallerWizardView::InstallerWizardView(QString installerBundle, QString desktopFolder, Exit exit, QWidget* parent)
    : QWidget(parent)
    , m_installerBundle(std::move(installerBundle))
    , m_desktopFolder(std::move(desktopFolder))
    , m_exit(std::move(exit))
{
    m_state.installRoot = InstallProcedure::defaultInstallRoot();
    setMinimumSize(560, 420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(20);
    layout->addWidget(label(QStringLiteral("Install ") + kAppName, 26, true, this));

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildWelcome());
    m_pages->addWidget(buildLocation());
    // The last argument is filled in by the call: it leaves the page's path label in the member
    // that refresh() writes to later.
    m_pages->addWidget(buildDonePage(QStringLiteral("Installation complete"), m_finishPath));
    m_pages->addWidget(buildDonePage(QStringLiteral("Already installed"), m_existingPath));
    layout->addWidget(m_pages);

    m_statusLabel = label(QString(), 11, false, this);
    // A status can carry an error text or a path, and plain text keeps QLabel from reading parts
    // of it as markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_statusLabel);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout();
    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_continue = prominent(new QPushButton(QStringLiteral("Continue"), this));
    m_install = prominent(new QPushButton(QStringLiteral("Install"), this));
    m_launch = prominent(new QPushButton(QStringLiteral("Launch ") + kAppName, this));
    m_quit = new QPushButton(QStringLiteral("Quit"), this);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_continue);
    buttons->addWidget(m_install);
    buttons->addWidget(m_launch);
    buttons->addWidget(m_quit);
    layout->addLayout(buttons);

    // Back is visible only from step 1 on and before the install is done, so the step cannot fall
    // below 0 here.
    connect(m_back, &QPushButton::clicked, this, [this] {
        --m_state.step;
        refresh();
    });
    connect(m_continue, &QPushButton::clicked, this, [this] {
        m_state.step = 1;
        refresh();
    });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_install, &QPushButton::clicked, this, [this] { runInstall(); });
    connect(m_launch, &QPushButton::clicked, this, [this] { launchInstalledApp(); });
    connect(m_quit, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a caller may leave this exit unset.
        if (m_exit.quit)
            m_exit.quit();
    });
    refresh();
}

InstallerWizardView::~InstallerWizardView() = default;

QWidget* InstallerWizardView::buildWelcome()
{
    auto* page = new QWidget(this);
    QVBoxLayout* layout = pageLayout(page);
    layout->addWidget(label(QStringLiteral("Professional setup — no drag-and-drop."), 15, true, page));
    QLabel* body = label(
        QStringLiteral("DUZIVE installs into **one folder you choose** (like a synced cloud-drive folder, "
                       "but on this computer):\n\n"
                       "• **DUZIVE.app** — the application  \n"
                       "• **Projects/** — all your apps, servers, and code  \n"
                       "• **Data/** — studio cache and local files\n\n"
                       "Nothing is scattered into Documents. The Desktop and the applications menu each get one "
                       "DUZIVE launcher. No permission popups every launch."),
        13, false, page);
    // QLabel does not detect Markdown by itself. With this format the double asterisks become
    // bold, and the two spaces before a line break in the text keep each bullet on its own line.
    body->setTextFormat(Qt::MarkdownText);
    paint(body, secondaryColour(page));
    layout->addWidget(body);
    layout->addStretch(1);
    return page;
}

QWidget* InstallerWizardView::buildLocation()
{
    auto* page = new QWidget(this);
    QVBoxLayout* layout = pageLayout(page);
    layout->addWidget(label(QStringLiteral("Choose install location"), 15, true, page));
    auto* row = new QHBoxLayout();
    m_folder = new QLineEdit(page);
    m_folder->setPlaceholderText(QStringLiteral("Install folder"));
    m_choose = new QPushButton(QStringLiteral("Choose…"), page);
    row->addWidget(m_folder, 1);
    row->addWidget(m_choose);
    layout->addLayout(row);
    layout->addWidget(label(QStringLiteral("Will create:"), 12, true, page));
    auto* lines = new QVBoxLayout();
    lines->setSpacing(4);
    // The loop variable is a reference to the pointer, so each new label lands in m_willCreate,
    // where refresh() fills in the three paths.
    for (QLabel*& line : m_willCreate) {
        line = label(QString(), 10, false, page);
        // setFont replaces the font that label() chose, so the size has to be set again on the
        // fixed-width one.
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSize(10);
        line->setFont(mono);
        line->setTextFormat(Qt::PlainText);
        paint(line, secondaryColour(page));
        lines->addWidget(line);
    }
    layout->addLayout(lines);
    layout->addStretch(1);

    // textEdited fires for the user's typing only, not for setText, so refresh() can write to the
    // field without coming back here. The text is stored as typed; trimming and "~" are left to
    // the install.
    connect(m_folder, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_state.installRoot = text;
        refresh();
    });
    connect(m_choose, &QPushButton::clicked, this, [this] { pickFolder(); });
    return page;
}

// `text` must refer to a member that outlives the call, since the label starts empty and gets its
// path from refresh().
QWidget* InstallerWizardView::buildDonePage(const QString& title, QLabel*& text)
{
    auto* page = new QWidget(this);
    QVBoxLayout* layout = pageLayout(page);
    layout->addWidget(doneTitle(title, page));
    text = label(QString(), 13, false, page);
    text->setTextFormat(Qt::PlainText);
    paint(text, secondaryColour(page));
    layout->addWidget(text);
    layout->addStretch(1);
    return page;
}

void InstallerWizardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window appears again. Without this guard, a later one
    // after a successful install would find that install and switch from the finish page to the
    // already-installed page.
    if (m_shown)
        return;
    m_shown = true;
    detectExistingInstall();
}

void InstallerWizardView::detectExistingInstall()
{
    const std::optional<QString> root = InstallProcedure::existingInstallRoot();
    if (!root)
        return;
    // The found root is kept apart from m_state.installRoot, which still holds the proposed or
    // typed folder.
    m_existingRoot = *root;
    m_state.alreadyInstalled = true;
    m_state.status = QStringLiteral("Install complete — nothing else to do.");
    refresh();
}

void InstallerWizardView::pickFolder()
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::openFolder;
    request.title = QStringLiteral("Pick where DUZIVE and all projects will live.");
    request.message = request.title;
    request.acceptLabel = QStringLiteral("Select Install Location");
    request.startFolder = PlatformPaths::home();
    Dialogs::ask(request, this, [this](const DialogAnswer& answer) {
        // A cancelled dialog or an empty answer leaves the current folder as it was.
        if (!answer.accepted || answer.items.isEmpty() || answer.items.first().isEmpty())
            return;
        // A picked folder is taken as the parent of the install folder, whereas typed text is the
        // install folder itself.
        m_state.installRoot = InstallProcedure::installRootIn(answer.items.first());
        refresh();
    });
}

// Looked up afresh for each install and not cached, so a payload that appears or goes away between
// two tries is noticed.
std::optional<QString> InstallerWizardView::payloadAppURL() const
{
    return InstallProcedure::payloadAppPath(m_installerBundle);
}

QCoro::Task<> InstallerWizardView::runInstall()
{
    // Stops a second install from starting while one is running; the disabled button alone would
    // not stop a direct call.
    if (m_state.isWorking)
        co_return;
    // The window can be destroyed while the copy runs, so this guarded pointer is checked after
    // the wait, before any member is touched.
    const QPointer<InstallerWizardView> self(this);
    m_state.isWorking = true;
    m_state.status = QStringLiteral("Installing…");
    refresh();
    // Copying the application and writing the layout touch the disk: the window answers
    // meanwhile. Named first: g++ 12 frees a closure built inside a co_await twice.
    auto work = [root = m_state.installRoot, payload = payloadAppURL(), desktop = m_desktopFolder] {
        return InstallProcedure::install(root, payload, desktop);
    };
    const InstallProcedure::Outcome outcome = co_await runBlocking(this, std::move(work));
    if (!self)
        co_return;
    // Shown for success and failure alike. After a failure the step and `finished` stay unchanged,
    // so Install is offered again.
    m_state.status = outcome.status;
    if (outcome.succeeded) {
        m_state.finished = true;
        m_state.step = 2;
    }
    m_state.isWorking = false;
    refresh();
}

// The path comes from the saved layout. With no layout, or when nothing exists at that path, the
// call does nothing and the window stays open.
void InstallerWizardView::launchInstalledApp()
{
    DuziveInstallLayout::loadIfNeeded();
    const std::optional<DuziveInstallLayout::Layout> layout = DuziveInstallLayout::cached();
    if (!layout || !QFileInfo::exists(layout->appBundlePath))
        return;
    if (m_exit.launch)
        m_exit.launch(layout->appBundlePath);
    if (m_exit.quit)
        m_exit.quit();
}

// Reads the page really shown by the stack, not the state; the default case stands for
// alreadyInstalledPage.
QString InstallerWizardView::currentPageName() const
{
    switch (m_pages->currentIndex()) {
    case welcomePage:
        return QStringLiteral("welcome");
    case locationPage:
        return QStringLiteral("location");
    case finishPage:
        return QStringLiteral("finish");
    default:
        return QStringLiteral("alreadyInstalled");
    }
}

QStringList InstallerWizardView::pageTexts() const
{
    QStringList texts;
    // The search goes down into nested widgets, which is how the title inside a done page's row is
    // found. The check symbol there is a label too, but has no text and is skipped.
    for (const QLabel* shown : m_pages->currentWidget()->findChildren<QLabel*>()) {
        if (!shown->text().isEmpty())
            texts.append(shown->text());
    }
    return texts;
}

void InstallerWizardView::refresh()
{
    const State& s = m_state;
    // An existing install wins over any step. Otherwise 0 gives the welcome page, 1 the location
    // page, and the 2 set after a successful install the finish page.
    const Page page = s.alreadyInstalled ? alreadyInstalledPage
        : s.step == 0                    ? welcomePage
        : s.step == 1                    ? locationPage
                                         : finishPage;
    m_pages->setCurrentIndex(page);

    // setText moves the cursor to the end. While the user types, the state already equals the
    // field, so skipping the call keeps the cursor in place.
    if (m_folder->text() != s.installRoot)
        m_folder->setText(s.installRoot);
    // A root of "/opt/tools" gives "• /opt/tools/DUZIVE.app" here, then "• /opt/tools/Projects/"
    // and "• /opt/tools/Data/".
    m_willCreate[0]->setText(QStringLiteral("• ") + s.installRoot + QLatin1Char('/') + kAppName + QStringLiteral(".app"));
    m_willCreate[1]->setText(QStringLiteral("• ") + s.installRoot + QStringLiteral("/Projects/"));
    m_willCreate[2]->setText(QStringLiteral("• ") + s.installRoot + QStringLiteral("/Data/"));
    m_finishPath->setText(QStringLiteral("Open ") + kAppName + QStringLiteral(" from:\n") + s.installRoot + QLatin1Char('/')
                          + kAppName + QStringLiteral(".app"));
    // Until an install is found the root is empty and the default stands in, on a page that is not
    // shown then.
    const QString existingRoot = m_existingRoot.isEmpty() ? InstallProcedure::defaultInstallRoot() : m_existingRoot;
    m_existingPath->setText(kAppName + QStringLiteral(" is already set up at:\n\n") + existingRoot + QLatin1Char('/')
                            + kAppName
                            + QStringLiteral(".app\n\nYou do not need to run the installer again — launch the app "
                                             "from there or from ") + PlatformWords::applicationsMenu() + QStringLiteral("."));

    m_statusLabel->setVisible(!s.status.isEmpty());
    m_statusLabel->setText(s.status);
    // Green marks a finished or found install; progress and failure messages share the muted
    // colour.
    paint(m_statusLabel, s.finished || s.alreadyInstalled ? kGreen : secondaryColour(this));

    // At step 1 before the install, Back and Install show; once done, only Launch and Quit do,
    // whatever the step.
    const bool done = s.alreadyInstalled || s.finished;
    m_back->setVisible(s.step >= 1 && !done);
    m_launch->setVisible(done);
    m_quit->setVisible(done);
    m_continue->setVisible(!done && s.step == 0);
    m_install->setVisible(!done && s.step != 0);
    m_install->setText(s.isWorking ? QStringLiteral("Installing…") : QStringLiteral("Install"));
    m_install->setEnabled(!s.isWorking);
}
