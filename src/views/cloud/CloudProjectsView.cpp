/*
 * Lists cloud projects as rows and runs create, open and sync on them as coroutines, so the
 * interface stays responsive while a request is under way. The usual path is setBusy(true), a
 * status text, the awaited service call, then the result, a fresh list where one is needed, and
 * setBusy(false). The view can be destroyed during a wait, so a QPointer to it is tested before
 * members are touched again. Rows are rebuilt from m_projects whenever a list arrives, and their
 * widgets are found again by object names made of a prefix and the project id.
 */
#include "views/cloud/CloudProjectsView.h"

#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/cloud/PullToTempWorkspace.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The label keeps Qt's automatic text format, which may read a string as rich text. Callers
// showing names or other outside text set plain text themselves.
QLabel* cloudLabel(const QString& text, const QFont& font, bool secondary, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, StudioTheme::muted());
        label->setPalette(palette);
    }
    return label;
}

} // namespace

CloudProjectsView::CloudProjectsView(WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    column->addWidget(cloudLabel(QStringLiteral("Cloud Projects"), StudioFonts::title2(QFont::Bold), false, this));
    auto* explanation = cloudLabel(QStringLiteral("Source of truth is the server. Each account has <b>private</b> "
                                                  "projects — never shared with other users. Pull to temp, edit, "
                                                  "sync back."),
                                   StudioFonts::caption(), true, this);
    explanation->setTextFormat(Qt::RichText);
    column->addWidget(explanation);

    m_newProject = new QPushButton(QStringLiteral("New private project…"), this);
    connect(m_newProject, &QPushButton::clicked, this, &CloudProjectsView::askNewProject);
    auto* newRow = new QHBoxLayout;
    newRow->addWidget(m_newProject);
    newRow->addStretch(1);
    column->addLayout(newRow);

    m_statusLabel = cloudLabel(QString(), StudioFonts::caption(), true, this);
    // Status texts contain project names and service messages, so markup in them has to appear
    // literally. Mouse selection lets the user copy the folder path.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusLabel->hide();
    column->addWidget(m_statusLabel);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rowHolder = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_rowHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    // The stretch stays the last item for the life of the view: rows go in before it, and
    // rebuildRows stops when it alone is left.
    m_rows->addStretch(1);
    scroll->setWidget(m_rowHolder);
    column->addWidget(scroll, 1);

    m_refresh = new QPushButton(QStringLiteral("Refresh catalog"), this);
    m_syncOpen = new QPushButton(QStringLiteral("Sync open project"), this);
    connect(m_refresh, &QPushButton::clicked, this, [this] { refreshCatalog(); });
    connect(m_syncOpen, &QPushButton::clicked, this, [this] { syncOpenProject(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_refresh);
    bottom->addWidget(m_syncOpen);
    bottom->addStretch(1);
    column->addLayout(bottom);
}

// Version 3 with 12 files gives "Cloud v3 · 12 files". Below version 1 the result is empty, and
// makeRow then adds no version label.
QString CloudProjectsView::versionLine(const Project& project)
{
    if (project.version < 1)
        return {};
    return QStringLiteral("Cloud v%1 · %2 files").arg(project.version).arg(project.fileCount);
}

QString CloudProjectsView::createFailedText()
{
    return QStringLiteral("Could not create the project. Check the account you are signed in with.");
}

QString CloudProjectsView::accountOnlyText()
{
    return QStringLiteral("Only your signed-in account can see this project.");
}

QString CloudProjectsView::noOpenProjectText()
{
    return QStringLiteral("Open a cloud project first, then press Sync.");
}

// Each showing gets a new number, and hiding raises it too. Show, hide, show gives 1, 2, 3: a list
// requested at 1 and arriving late no longer matches and is dropped.
void CloudProjectsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    listOnShow(++m_showGeneration);
}

void CloudProjectsView::hideEvent(QHideEvent* event)
{
    // The listing started when the panel came into view no longer applies.
    ++m_showGeneration;
    QWidget::hideEvent(event);
}

// The task is not kept by the caller; the coroutine carries on without it until the list arrives.
QCoro::Task<void> CloudProjectsView::listOnShow(quint64 generation)
{
    const QPointer<CloudProjectsView> self(this);
    const QList<Project> listed = co_await CloudProjectSync::shared().listProjects();
    // self must be tested first, because m_showGeneration is itself a member of the view.
    if (self && generation == m_showGeneration)
        setProjects(listed);
}

// There is no generation test here, so a list the user asked for is applied even if the panel was
// hidden in the meantime.
QCoro::Task<void> CloudProjectsView::refreshCatalog()
{
    const QPointer<CloudProjectsView> self(this);
    const QList<Project> listed = co_await CloudProjectSync::shared().listProjects();
    if (self)
        setProjects(listed);
}

void CloudProjectsView::askNewProject()
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::textInput;
    request.title = QStringLiteral("New private project");
    request.message = accountOnlyText() + QStringLiteral("\n\nProject name");
    request.defaultValue = QStringLiteral("MyProject");
    request.acceptLabel = QStringLiteral("Create");
    Dialogs::ask(request, this, [this](const DialogAnswer& answer) {
        if (answer.accepted)
            createNewProject(answer.items.value(0));
    });
}

// The name is taken by value: the copy lives in the coroutine, while a reference could dangle
// after the first wait.
QCoro::Task<void> CloudProjectsView::createNewProject(QString typedName)
{
    const QString name = Text::trimmed(typedName);
    // A name with nothing left after trimming ends here, before setBusy, so there is no busy state
    // to undo and no status to show.
    if (name.isEmpty())
        co_return;
    const QPointer<CloudProjectsView> self(this);
    setBusy(true);
    const std::optional<Project> created =
        co_await CloudProjectSync::shared().createProject(name, QStringLiteral("multi"), QString());
    if (!self)
        co_return;
    // On failure the existing rows stay and the list is not fetched again, but the busy state
    // still has to be cleared.
    if (!created) {
        setStatus(createFailedText());
        setBusy(false);
        co_return;
    }
    setStatus(QStringLiteral("Created private project: ") + created->name);
    const QList<Project> listed = co_await CloudProjectSync::shared().listProjects();
    if (!self)
        co_return;
    // Rows are rebuilt while still busy and start out disabled; setBusy(false) then enables them
    // along with the rest.
    setProjects(listed);
    setBusy(false);
}

// Takes a copy of the project, since m_projects and the row that started this may be replaced
// during the wait.
QCoro::Task<void> CloudProjectsView::openCloud(Project project)
{
    const QPointer<CloudProjectsView> self(this);
    WorkspaceStore* workspace = &m_workspace;
    setBusy(true);
    setStatus(QStringLiteral("Pulling ") + project.name + QStringLiteral(" from cloud…"));
    const CloudOpenOutcome opened = co_await PullToTempWorkspace::openProject(project.id, false);
    if (!self)
        co_return;
    // The presence of tempRoot decides success; without it the outcome's error text becomes the
    // status and no folder is opened.
    if (!opened.tempRoot) {
        setStatus(opened.error);
        setBusy(false);
        co_return;
    }
    setStatus(QStringLiteral("Opened at ") + *opened.tempRoot + QStringLiteral(" — syncing edits to cloud"));
    workspace->openFolder(QUrl::fromLocalFile(*opened.tempRoot), true, false);
    // Tested once more because opening a folder runs code outside this class, which might delete
    // the view.
    if (self)
        setBusy(false);
}

// Adds a status with the project's name in front of syncById. Nothing of the view is used after
// the wait, so no QPointer is needed here.
QCoro::Task<void> CloudProjectsView::sync(Project project)
{
    setBusy(true);
    setStatus(QStringLiteral("Syncing ") + project.name + QStringLiteral("…"));
    co_await syncById(project.id);
}

QCoro::Task<void> CloudProjectsView::syncById(QString projectId)
{
    const QPointer<CloudProjectsView> self(this);
    // Busy is a flag, not a count: when sync has already set it, the single setBusy(false) at the
    // end still clears it.
    setBusy(true);
    const CloudSyncOutcome synced = co_await CloudProjectSync::shared().syncProject(projectId, true);
    if (!self)
        co_return;
    setStatus(synced.text);
    // The outcome's text is shown either way, but the list is fetched again only after success,
    // when version and file count may have changed.
    if (synced.ok) {
        const QList<Project> listed = co_await CloudProjectSync::shared().listProjects();
        if (!self)
            co_return;
        setProjects(listed);
    }
    setBusy(false);
}

// Finds the project behind the open folder. Without an open folder, or when the folder has no
// project id, it shows a hint and stops before becoming busy.
QCoro::Task<void> CloudProjectsView::syncOpenProject()
{
    const std::optional<QUrl> root = m_workspace.rootURL();
    const std::optional<QString> projectId =
        root ? PullToTempWorkspace::projectId(root->toLocalFile()) : std::optional<QString>();
    if (!projectId) {
        setStatus(noOpenProjectText());
        co_return;
    }
    // The lookup serves to get the project's name for the status. The list may be replaced during
    // the wait, which does no harm to sync, as it holds its own copy; the loop must return
    // straight afterwards and not step on.
    for (const Project& project : std::as_const(m_projects)) {
        if (project.id == *projectId) {
            co_await sync(project);
            co_return;
        }
    }
    // The id is known from the folder even if the list has not been loaded or does not contain it,
    // so the sync goes ahead without a name.
    co_await syncById(*projectId);
}

// Keeps the text, the label and the listeners in step. An empty text hides the label, so it takes
// no space in the column.
void CloudProjectsView::setStatus(const QString& text)
{
    m_status = text;
    m_statusLabel->setText(text);
    m_statusLabel->setVisible(!text.isEmpty());
    Q_EMIT statusChanged(text);
}

void CloudProjectsView::setBusy(bool busy)
{
    m_busy = busy;
    m_newProject->setEnabled(!busy);
    // The search covers the row holder alone, so the two buttons at the bottom keep their state.
    // Rows built later read m_busy in makeRow.
    for (QPushButton* button : m_rowHolder->findChildren<QPushButton*>())
        button->setEnabled(!busy);
    Q_EMIT busyChanged(busy);
}

void CloudProjectsView::setProjects(const QList<Project>& projects)
{
    m_projects = projects;
    rebuildRows();
}

void CloudProjectsView::rebuildRows()
{
    while (m_rows->count() > 1) {
        // takeAt hands the layout item over to the caller, hence the delete below. The item does
        // not own its widget, which is released separately.
        QLayoutItem* item = m_rows->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // Out of the lookups at once; freed once no event of it is under way.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < m_projects.size(); ++i)
        m_rows->insertWidget(int(i), makeRow(m_projects[i]));
}

// The four name prefixes keep the widgets of one project apart, as all of them contain the same
// id. The lookups and eventFilter depend on these exact prefixes.
QWidget* CloudProjectsView::makeRow(const Project& project)
{
    auto* row = new QWidget(m_rowHolder);
    row->setObjectName(QStringLiteral("row:") + project.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);

    auto* text = new QWidget(row);
    text->setObjectName(QStringLiteral("text:") + project.id);
    text->setCursor(Qt::PointingHandCursor);
    text->installEventFilter(this);
    auto* lines = new QVBoxLayout(text);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    auto* head = new QHBoxLayout;
    auto* name = cloudLabel(project.name, StudioFonts::body(QFont::DemiBold), false, text);
    name->setTextFormat(Qt::PlainText);
    head->addWidget(name, 1);
    auto* platform = cloudLabel(project.platform, StudioFonts::caption(), true, text);
    platform->setTextFormat(Qt::PlainText);
    head->addWidget(platform, 0, Qt::AlignRight | Qt::AlignTop);
    lines->addLayout(head);
    auto* description = cloudLabel(project.description, StudioFonts::caption(), true, text);
    description->setTextFormat(Qt::PlainText);
    lines->addWidget(description);
    const QString version = versionLine(project);
    if (!version.isEmpty())
        lines->addWidget(cloudLabel(version, StudioFonts::monospaced(10), true, text));
    // Lets the mouse events through to the text widget, which carries the event filter and the
    // name with the id. This has to come after the last label is added, or that label would
    // swallow clicks.
    for (QLabel* label : text->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(text, 1, Qt::AlignTop);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    auto* open = new QPushButton(QStringLiteral("Open"), row);
    open->setObjectName(QStringLiteral("open:") + project.id);
    auto* sync = new QPushButton(QStringLiteral("Sync"), row);
    sync->setObjectName(QStringLiteral("sync:") + project.id);
    sync->setDefault(true);
    // A list can arrive while an operation is running, so new buttons take over the current busy
    // state.
    open->setEnabled(!m_busy);
    sync->setEnabled(!m_busy);
    connect(open, &QPushButton::clicked, this, [this, project] { openCloud(project); });
    // this-> is required, because the local button named sync hides the method. The captured copy
    // of the project stays valid when m_projects changes.
    connect(sync, &QPushButton::clicked, this, [this, project] { this->sync(project); });
    buttons->addWidget(open);
    buttons->addWidget(sync);
    line->addLayout(buttons);
    return row;
}

// Makes a row's text area act like its Open button. Releases on other objects, or with an id no
// longer in the list, go on to the base class.
bool CloudProjectsView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QString name = watched->objectName();
        if (name.startsWith(QLatin1String("text:"))) {
            // Skips the five characters of the prefix: "text:abc" gives "abc".
            const QString id = name.mid(5);
            for (const Project& project : std::as_const(m_projects)) {
                if (project.id == id) {
                    // openCloud receives a copy, and the return follows at once, so the loop does
                    // not go on over a list that may have changed.
                    openCloud(project);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns null when no current row belongs to the id; rows already replaced are not found, as they
// have left the holder.
QPushButton* CloudProjectsView::openButton(const QString& projectId) const
{
    return m_rowHolder->findChild<QPushButton*>(QStringLiteral("open:") + projectId);
}

QPushButton* CloudProjectsView::syncButton(const QString& projectId) const
{
    return m_rowHolder->findChild<QPushButton*>(QStringLiteral("sync:") + projectId);
}

QWidget* CloudProjectsView::rowText(const QString& projectId) const
{
    return m_rowHolder->findChild<QWidget*>(QStringLiteral("text:") + projectId);
}
