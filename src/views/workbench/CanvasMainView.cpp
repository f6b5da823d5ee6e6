/*
 * Shows the workspace's canvas text in a read-only code view, with the sub-project bridge as a
 * resizable column beside it. Store signals drive refreshDocument(), which marks the document
 * stale while the view is hidden so that showEvent() can catch up. The bridge is shown for an
 * active sub-project or for an Xcode project in the folder; checkFolder() looks for the latter off
 * the main thread and drops outdated answers by a generation number. The column's width is a
 * stored preference, capped by the panel's width whenever it is laid out.
 */
#include "views/workbench/CanvasMainView.h"

#include "platform/Clipboard.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "services/xcode/XcodeProjectNavigator.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/SyntaxLanguage.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/CopyFeedback.h"
#include "views/common/LineClampedLabel.h"
#include "views/workbench/CodeCanvasView.h"
#include "views/workbench/SubProjectCanvasBridge.h"
#include "views/common/PanelResizeHandle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Also the floor of columnLimit(), so the upper limit cannot fall below the lower one.
constexpr double kColumnMinimum = 300;
// A stored width below this is raised to it when the view appears; the handle can still make the
// column narrower afterwards.
constexpr double kColumnOnAppear = 440;
// A lower bound only: refreshDocument() raises the main column's minimum to what the header needs.
constexpr int kMainColumnMinimum = 220;

QPushButton* textButton(const QString& title, const QString& help, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setToolTip(help);
    button->setFont(StudioFonts::caption());
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CanvasMainView::CanvasMainView(WorkspaceStore& workspace, SubProjectStore& subProjects,
                               StudioPreferences& preferences, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_subProjects(subProjects)
    , m_preferences(preferences)
{
    StudioStyle::setBackground(this, StudioTheme::editor());
    setMinimumSize(0, 0);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_bridge = new SubProjectCanvasBridge(workspace, subProjects, preferences, this);
    row->addWidget(m_bridge);
    PanelResizeHandle::Binding binding;
    QPointer<CanvasMainView> self(this);
    // Reports the width on screen rather than the stored one: a stored 700 in a panel 1000 wide
    // reads as 550, so a drag starts where the edge is seen.
    binding.get = [self] {
        return self ? shownColumnWidth(self->width(), self->m_preferences.canvasBridgeWidth()) : kColumnMinimum;
    };
    binding.set = [self](double width) {
        if (self)
            self->m_preferences.setCanvasBridgeWidth(std::min(width, columnLimit(self->width())));
    };
    m_handle = new PanelResizeHandle(PanelResizeHandle::Edge::leading, binding, kColumnMinimum,
                                     columnLimit(width()), this);
    // The limit passed to the constructor belongs to the width at that moment; this source gives
    // the handle the limit for the current width.
    m_handle->setMaxWidthSource([self] { return columnLimit(self ? self->width() : 0); });
    row->addWidget(m_handle);

    auto* main = new QWidget(this);
    m_main = main;
    main->setMinimumWidth(kMainColumnMinimum);
    // Ignored drops the column's size hint, so wide content cannot push the bridge aside. The
    // minimum width still holds, and the stretch of 1 gives this column the room the bridge
    // leaves.
    main->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = makeHeader();
    column->addWidget(m_header);
    column->addWidget(StudioStyle::dividerLine(main));
    // Has no parent yet: column->addLayout() below adopts it and brings its pages into the widget
    // tree.
    m_body = new QStackedLayout;
    m_empty = makeEmptyState();
    m_body->addWidget(m_empty);
    CodeCanvasView::Options options;
    options.readOnly = true;
    m_code = new CodeCanvasView(options, main);
    m_body->addWidget(m_code);
    column->addLayout(m_body, 1);
    row->addWidget(main, 1);

    // Must exist before refreshCopyButton() runs, since that asks it for the button's look.
    m_copyFeedback = new CopyFeedback(this);
    connect(m_copyFeedback, &CopyFeedback::activeChanged, this, &CanvasMainView::refreshCopyButton);
    // Each of these three signals leads to a reread of the whole document, so the order in which
    // the store changes path, content and language does not matter.
    connect(&workspace, &WorkspaceStore::canvasPathChanged, this, &CanvasMainView::refreshDocument);
    connect(&workspace, &WorkspaceStore::canvasContentChanged, this, &CanvasMainView::refreshDocument);
    connect(&workspace, &WorkspaceStore::canvasLanguageChanged, this, &CanvasMainView::refreshDocument);
    connect(&workspace, &WorkspaceStore::rootURLChanged, this, [this] { (void)checkFolder(); });
    connect(&subProjects, &SubProjectStore::activeSubProjectChanged, this, [this] {
        // The sub-project's part of the answer shows at once; the folder's part keeps its last
        // value until the check ends.
        refreshBridge();
        (void)checkFolder();
    });
    connect(&preferences, &StudioPreferences::canvasBridgeWidthChanged, this, &CanvasMainView::layOutColumn);
    // The view is still hidden here, so this only marks the document stale and the first
    // showEvent() draws it.
    refreshDocument();
    refreshBridge();
    (void)checkFolder();
}

CanvasMainView::~CanvasMainView() = default;

double CanvasMainView::columnLimit(double panelWidth)
{
    // A panel 1000 wide allows 550; one 500 wide would allow 275, which is lifted to 300.
    return std::max(0.55 * panelWidth, kColumnMinimum);
}

double CanvasMainView::shownColumnWidth(double panelWidth, double storedWidth)
{
    // The stored width itself is left alone, so a panel that grows again gets it back: a stored
    // 440 shows as 330 in a panel 600 wide and in full once the panel reaches 800.
    return std::min(columnLimit(panelWidth), storedWidth);
}

QString CanvasMainView::title(const std::optional<QString>& canvasPath)
{
    return canvasPath ? PathText::lastComponent(*canvasPath) : QStringLiteral("Code Canvas");
}

QString CanvasMainView::readOnlyBadgeText()
{
    return QStringLiteral("Read-only");
}

QString CanvasMainView::refusalText(const std::optional<QString>& canvasPath)
{
    if (!canvasPath)
        return QStringLiteral("Read-only: the canvas cannot change this code. Copy it to use it elsewhere.");
    return QStringLiteral("Read-only: typing here does not change %1. Use “Open in Editor” to edit and save it.")
        .arg(title(canvasPath));
}

bool CanvasMainView::showsBridge() const
{
    // An active sub-project is enough by itself, whatever the folder check finds, which is why
    // showEvent() does not wait for the check in that case.
    return m_subProjects.activeSubProject().has_value() || m_folderHasXcodeProject;
}

bool CanvasMainView::showsCopied() const
{
    return m_copyFeedback->active();
}

QWidget* CanvasMainView::makeHeader()
{
    // Made without a parent; the constructor's column layout adopts it.
    auto* header = new QWidget;
    StudioStyle::setBackground(header, StudioTheme::panel());
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* symbol = new QLabel(header);
    symbol->setPixmap(StudioIcons::pixmap(QStringLiteral("rectangle.inset.filled.and.cursorarrow"),
                                          StudioTheme::accent(), 16));
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(header);
    // File names are shown literally, even when they look like markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(StudioFonts::system(13, QFont::DemiBold));
    StudioStyle::setForeground(m_title, StudioTheme::primaryText());
    m_path = new LineClampedLabel(QString(), 1, header);
    m_path->setFont(StudioFonts::monospaced(10));
    m_path->setColor(StudioTheme::muted());
    // With its width ignored, the path can shrink to nothing while the badge before it stays
    // whole, and a long path adds nothing to the header's minimum width that refreshDocument()
    // reads.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(m_title);
    // The canvas shows its text as it was handed to it and never writes it back: said
    // where the user looks, before anything typed could seem to go in. On the path's line,
    // which gives way first, so that the header needs no more room than before.
    auto* pathLine = new QHBoxLayout;
    pathLine->setSpacing(6);
    m_readOnly = new QLabel(readOnlyBadgeText(), header);
    m_readOnly->setTextFormat(Qt::PlainText);
    m_readOnly->setFont(StudioFonts::caption2(QFont::DemiBold));
    m_readOnly->setToolTip(QStringLiteral("The canvas cannot change or save its text"));
    m_readOnly->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 6px;"
                                             " padding: 0px 5px; }")
                                  .arg(StudioTheme::systemOrange().name(QColor::HexArgb)));
    pathLine->addWidget(m_readOnly, 0, Qt::AlignVCenter);
    pathLine->addWidget(m_path, 1, Qt::AlignVCenter);
    texts->addLayout(pathLine);
    row->addLayout(texts, 1);

    m_badge = new QLabel(header);
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setFont(StudioFonts::caption2(QFont::DemiBold));
    // HexArgb writes the text colour's alpha into the style sheet, which plain name() drops.
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 3px 8px; }")
                               .arg(StudioTheme::panel().lighter(130).name(),
                                    StudioTheme::primaryText().name(QColor::HexArgb)));
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    // Its colours and enabled state are left to refreshCopyButton(), which runs each time the
    // document is drawn.
    m_copy = new QPushButton(header);
    m_copy->setToolTip(QStringLiteral("Copy all code to clipboard"));
    m_copy->setFont(StudioFonts::caption());
    m_copy->setIconSize(QSize(11, 11));
    m_copy->setCursor(Qt::PointingHandCursor);
    connect(m_copy, &QPushButton::clicked, this, &CanvasMainView::copyContent);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    m_openInEditor = textButton(QStringLiteral("Open in Editor"), QStringLiteral("Open file in editor tabs"), header);
    connect(m_openInEditor, &QPushButton::clicked, this, &CanvasMainView::openInEditor);
    row->addWidget(m_openInEditor, 0, Qt::AlignVCenter);
    m_close = textButton(QStringLiteral("Close"), QStringLiteral("Return to editor"), header);
    // Only the main panel is switched; the canvas path and content are not touched here.
    connect(m_close, &QPushButton::clicked, this, [this] { m_workspace.setMainPanel(MainPanel::editor); });
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    return header;
}

QWidget* CanvasMainView::makeEmptyState()
{
    auto* empty = new QWidget;
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(12);
    column->addStretch(1);
    auto* symbol = new QLabel(empty);
    symbol->setPixmap(StudioIcons::pixmap(QStringLiteral("chevron.left.forwardslash.chevron.right"),
                                          StudioTheme::muted(), 36));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* heading = new QLabel(QStringLiteral("Canvas empty"), empty);
    heading->setFont(StudioFonts::system(15, QFont::Bold));
    StudioStyle::setForeground(heading, StudioTheme::primaryText());
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(
        QStringLiteral("When the agent writes code or shows large blocks, they appear here — not inline in chat."), empty);
    hint->setFont(StudioFonts::subheadline());
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setMaximumWidth(420);
    StudioStyle::setForeground(hint, StudioTheme::muted());
    // Centred between stretches rather than by alignment, so that it wraps at its width.
    auto* hintRow = new QHBoxLayout;
    hintRow->addStretch(1);
    // The stretch of 100 against 1 on each side lets the hint grow to its 420 maximum first; in a
    // row 820 wide about 200 then remain on either side.
    hintRow->addWidget(hint, 100);
    hintRow->addStretch(1);
    column->addLayout(hintRow);
    column->addStretch(1);
    return empty;
}

void CanvasMainView::refreshDocument()
{
    // The canvas waits hidden while the editor shows a run's written files, and each of
    // them passes through the canvas first: laying out and highlighting every one of
    // them unseen would be most of what the canvas costs such a run.
    if (!isVisible()) {
        // However many changes arrive while hidden, they cost one flag, and showEvent() draws just
        // the latest state.
        m_documentStale = true;
        return;
    }
    m_documentStale = false;
    const std::optional<QString> path = m_workspace.canvasPath();
    const QString content = m_workspace.canvasContent();
    m_title->setText(title(path));
    m_path->setText(path.value_or(QString()));
    m_path->setVisible(path.has_value());
    // The badge shows the language the store names, while the highlighting below is chosen from
    // the path.
    m_badge->setText(m_workspace.canvasLanguage());
    m_openInEditor->setVisible(path.has_value());
    m_readOnly->setVisible(!content.isEmpty());
    // Only an empty text is the empty state: white space is shown as it is.
    if (content.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
    } else {
        m_code->setLanguage(syntaxLanguageFrom(path));
        m_code->setFilePath(path);
        m_code->setReadOnlyNotice(refusalText(path));
        m_code->setText(content);
        m_body->setCurrentWidget(m_code);
    }
    // Whether there is anything to copy depends on the content, so the button is refreshed along
    // with it.
    refreshCopyButton();
    // The column keeps its header's title, badge and buttons whole: narrower than that,
    // the centre column scrolls the canvas instead of cutting them.
    m_main->setMinimumWidth(std::max(kMainColumnMinimum, m_header->minimumSizeHint().width()));
}

void CanvasMainView::refreshCopyButton()
{
    // One tint from the feedback yields all the button's colours: text in full, border at 0.6, and
    // the disabled look at 0.35. HexArgb is needed for the last two, as plain name() would lose
    // their opacity.
    const QColor tint = m_copyFeedback->showOn(m_copy, 11);
    m_copy->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 5px;"
                                         " padding: 2px 8px; background: transparent; }"
                                         "QPushButton:disabled { color: %3; border-color: %3; }")
                              .arg(tint.name(), StudioTheme::withOpacity(tint, 0.6).name(QColor::HexArgb),
                                   StudioTheme::withOpacity(tint, 0.35).name(QColor::HexArgb)));
    m_copy->setEnabled(CodeCanvasView::hasCopyableText(m_workspace.canvasContent()));
}

void CanvasMainView::copyContent()
{
    // Takes the store's text rather than the code view's. The feedback then reports through
    // activeChanged, which brings refreshCopyButton() round again.
    Clipboard::copyPlainText(m_workspace.canvasContent());
    m_copyFeedback->trigger();
}

void CanvasMainView::openInEditor()
{
    const std::optional<QString> path = m_workspace.canvasPath();
    // The button is hidden for code without a path, but only as of the last drawing, so the path
    // is checked again here.
    if (!path)
        return;
    // The path is normalised before it becomes a file URL, so openFile() gets the workspace's form
    // of it.
    const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(*path);
    (void)m_workspace.openFile(QUrl::fromLocalFile(normalised));
}

void CanvasMainView::refreshBridge()
{
    const bool shown = showsBridge();
    // Column and handle go together, since the handle has nothing to resize without the column.
    m_bridge->setVisible(shown);
    m_handle->setVisible(shown);
    layOutColumn();
}

void CanvasMainView::layOutColumn()
{
    // A fixed width keeps the row layout from stretching the column, so each change of width has
    // to come through here. The value is rounded to whole pixels: a panel 737 wide with 440 stored
    // gives 405.35, hence 405.
    m_bridge->setFixedWidth(int(std::lround(shownColumnWidth(width(), m_preferences.canvasBridgeWidth()))));
}

void CanvasMainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The limit is a share of the panel's width, so the column must be measured again at each
    // resize.
    layOutColumn();
}

void CanvasMainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimised. Qt counts
    // a minimised widget as visible, so the document was kept current meanwhile, and the column is
    // not widened again against the user's choice.
    if (event->spontaneous())
        return;
    // Qt already reports the widget as visible during its show event, so refreshDocument() passes
    // its visibility test and draws.
    if (m_documentStale)
        refreshDocument();
    // While a check runs without an active sub-project, it is not settled whether the bridge will
    // be shown. Raising the width is put off, so that the preference is not decided on an old
    // answer.
    if (m_checking > 0 && !m_subProjects.activeSubProject())
        m_appearPending = true;
    else
        raiseColumnOnAppear();
}

void CanvasMainView::raiseColumnOnAppear()
{
    // Cleared before anything else, so that one appearance raises the width at most once.
    m_appearPending = false;
    // Without a bridge the preference stays as it is. With one, a stored 350 becomes 440 and a
    // stored 500 is kept; the change signal then lays out the column, still capped by
    // columnLimit().
    if (showsBridge() && m_preferences.canvasBridgeWidth() < kColumnOnAppear)
        m_preferences.setCanvasBridgeWidth(kColumnOnAppear);
}

QCoro::Task<> CanvasMainView::checkFolder()
{
    // Each call takes the next number, which makes earlier checks still running outdated. Checks
    // can overlap when the root and the sub-project change in quick succession.
    const quint64 generation = ++m_checkGeneration;
    const std::optional<QUrl> root = m_workspace.rootURL();
    const std::optional<QString> folder = root ? std::optional<QString>(root->toLocalFile()) : std::nullopt;
    // A count rather than a flag, since one check may end while another is still running.
    ++m_checking;
    // Lists folders on disk: never on the main thread, never while painting.
    auto find = [folder] { return XcodeProjectNavigator::preferredXcodeRoot(folder).has_value(); };
    const bool found = co_await runBlocking(this, std::move(find));
    // Counted down before the generation test, so that outdated checks are taken off the count
    // too.
    --m_checking;
    // A newer check has begun, perhaps for another folder, so this answer must not overwrite its
    // result.
    if (generation != m_checkGeneration)
        co_return;
    m_folderHasXcodeProject = found;
    refreshBridge();
    // Comes after refreshBridge() and the new folder answer, because raiseColumnOnAppear() asks
    // showsBridge() whether there is a column to widen.
    if (m_appearPending)
        raiseColumnOnAppear();
}
