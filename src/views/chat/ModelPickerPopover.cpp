/*
 * Lays out a popup once in its constructor and afterwards changes it through setState, which sets
 * the switches and captions and then rebuilds the list rows from scratch. User actions travel the
 * other way: typed text and clicks leave as signals, and nothing here updates the rows or captions
 * in answer, so the owner has to call setState with the new state. A divider and a heading stay in
 * the list layout for good and split the listed rows from the excluded ones; the row indexes count
 * on both. Heights are worked out last, because they depend on what is visible.
 */
#include "views/chat/ModelPickerPopover.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/chat/ModelPickerRow.h"
#include "views/chat/ModelPickerToggle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A 1-point line of the border colour with `space` above and below.
QWidget* pickerDivider(int space, QWidget* parent)
{
    // The gaps are margins of the holder, so hiding the one returned widget takes away the line
    // and its spacing together.
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, space, 0, space);
    layout->setSpacing(0);
    auto* line = new QFrame(holder);
    line->setFixedHeight(1);
    // Auto-fill paints with the palette's Window role, which is why the border colour is put into
    // that role.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, StudioTheme::border());
    line->setPalette(palette);
    layout->addWidget(line);
    return holder;
}

// The side margins of 12 match those of the switch rows, so captions and switch titles start at
// the same x.
QLabel* pickerCaptionLabel(const QString& text, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(StudioFonts::caption2(weight));
    label->setContentsMargins(12, 0, 12, 4);
    StudioStyle::setForeground(label, StudioTheme::muted());
    return label;
}

} // namespace

ModelPickerPopover::ModelPickerPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // A click outside closes the popup without reaching the picker's button, which
    // would open it again at once.
    setAttribute(Qt::WA_NoMouseReplay);
    setFixedWidth(kWidth);
    StudioStyle::setPage(this);
    // The palette is read after setPage, so whatever that call put there stays and just these four
    // roles are replaced. Child widgets inherit them, among them the search field with its base,
    // highlight and placeholder colours.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, StudioTheme::panel());
    palette.setColor(QPalette::Button, StudioTheme::panel());
    palette.setColor(QPalette::Highlight, StudioTheme::accent());
    palette.setColor(QPalette::PlaceholderText, StudioTheme::muted());
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(0);

    auto* searchHolder = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchHolder);
    searchLayout->setContentsMargins(12, 12, 12, 12);
    m_search = new QLineEdit(searchHolder);
    m_search->setPlaceholderText(QStringLiteral("Search models"));
    m_search->setAccessibleName(QStringLiteral("Search models"));
    m_search->setClearButtonEnabled(false);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchHolder);
    // textEdited fires for the user's typing but not for setText, so filling the field from code
    // does not report a search.
    connect(m_search, &QLineEdit::textEdited, this, &ModelPickerPopover::searchEdited);

    m_auto = new ModelPickerToggle(StudioTheme::accent(), this);
    m_max = new ModelPickerToggle(StudioTheme::systemGreen(), this);
    m_useAll = new ModelPickerToggle(StudioTheme::systemPurple(), this);
    layout->addWidget(makeSwitchRow(QStringLiteral("Auto"), m_auto));
    layout->addWidget(makeSwitchRow(QStringLiteral("MAX Mode"), m_max));
    layout->addWidget(makeSwitchRow(QStringLiteral("Use All Models"), m_useAll));
    // clicked, unlike toggled, is not emitted by setChecked, so applying a state cannot come back
    // as a user action. Its argument is the switch's new position.
    connect(m_auto, &QAbstractButton::clicked, this, &ModelPickerPopover::autoRouteClicked);
    connect(m_max, &QAbstractButton::clicked, this, &ModelPickerPopover::maxModeClicked);
    connect(m_useAll, &QAbstractButton::clicked, this, &ModelPickerPopover::useAllModelsClicked);

    m_teamCaption = pickerCaptionLabel(QStringLiteral("Coding team only \u2014 image/NSFW models excluded"),
                                       QFont::Normal, this);
    m_teamCaption->hide();
    layout->addWidget(m_teamCaption);
    m_routingCaption = pickerCaptionLabel(QString(), QFont::Normal, this);
    m_routingCaption->setObjectName(QStringLiteral("PickerRoutingCaption"));
    m_routingCaption->setWordWrap(true);
    m_routingCaption->hide();
    layout->addWidget(m_routingCaption);
    layout->addWidget(pickerDivider(4, this));

    m_list = new QScrollArea(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setWidgetResizable(true);
    m_listContent = new QWidget(m_list);
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // These two are created once and stay in the layout through each rebuild, hidden while no row
    // is excluded. The stretch after them takes up spare height, so the rows keep to the top.
    m_excludedDivider = pickerDivider(6, m_listContent);
    m_excludedHeading = pickerCaptionLabel(QStringLiteral("Excluded from code team"), QFont::DemiBold, m_listContent);
    m_listLayout->addWidget(m_excludedDivider);
    m_listLayout->addWidget(m_excludedHeading);
    m_listLayout->addStretch(1);
    m_excludedDivider->hide();
    m_excludedHeading->hide();
    m_list->setWidget(m_listContent);
    // QScrollArea::setWidget turns auto-fill on for the widget it is given, so it is turned off
    // after that call; earlier it would be undone. Without a fill, the background drawn in
    // paintEvent shows behind the rows.
    m_list->viewport()->setAutoFillBackground(false);
    m_listContent->setAutoFillBackground(false);
    layout->addWidget(m_list);

    layout->addWidget(pickerDivider(0, this));

    m_addModels = new QPushButton(QStringLiteral("Add Models"), this);
    m_addModels->setIcon(StudioIcons::icon(QStringLiteral("plus.circle"), StudioTheme::primaryText(), 14));
    m_addModels->setFlat(true);
    m_addModels->setCursor(Qt::PointingHandCursor);
    // A style sheet takes the button's text colour from the style's defaults: named here,
    // in the popover's own text colour.
    m_addModels->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; border: none;"
                                              " background: transparent; color: %1; }"
                                              "QPushButton:hover { background: rgba(255, 255, 255, 13); }")
                                   .arg(StudioTheme::primaryText().name(QColor::HexArgb)));
    layout->addWidget(m_addModels);
    connect(m_addModels, &QPushButton::clicked, this, &ModelPickerPopover::addModelsClicked);
}

// The toggle arrives as a child of the popup and is moved into the row. As it draws no text, the
// title also becomes its accessible name.
QWidget* ModelPickerPopover::makeSwitchRow(const QString& title, ModelPickerToggle* toggle)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    auto* label = new QLabel(title, row);
    label->setFont(StudioFonts::subheadline());
    toggle->setParent(row);
    toggle->setAccessibleName(title);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(toggle);
    return row;
}

// Captions get their text and visibility before rebuildRows, because that call ends by fitting the
// popup to its contents and has to count them. The search field is left alone, so a new state does
// not disturb what the user is typing.
void ModelPickerPopover::setState(const State& state)
{
    for (auto [toggle, on] : {std::pair{m_auto, state.autoRoute}, std::pair{m_max, state.maxMode},
                              std::pair{m_useAll, state.useAllModels}}) {
        // Mutes toggled for anyone connected through the switch accessors. The blocker lasts for
        // one pass of the loop, and the switch still repaints.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }
    m_teamCaption->setVisible(state.useAllModels);
    m_routingCaption->setText(state.routingNote);
    m_routingCaption->setVisible(!state.routingNote.isEmpty());
    rebuildRows(state.listing);
}

// Replaces the rows in place: afterwards the layout holds the listed rows, the divider, the
// heading, the excluded rows and the stretch, in that order. An empty listing leaves a list of
// height 0.
void ModelPickerPopover::rebuildRows(const ModelPickerModel::Listing& listing)
{
    // A row may be the one whose click led here: it goes once its event is done.
    for (ModelPickerRow* row : std::as_const(m_rows)) {
        row->hide();
        m_listLayout->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();

    int at = 0;
    for (const ModelPickerModel::Row& row : listing.rows)
        addRow(row, at++);
    const bool anyExcluded = !listing.excludedRows.isEmpty();
    m_excludedDivider->setVisible(anyExcluded);
    m_excludedHeading->setVisible(anyExcluded);
    // With three listed rows at 0 to 2, the divider is at 3 and the heading at 4, so the first
    // excluded row goes in at 5. Hidden widgets keep their index, so the step is the same when
    // nothing is excluded.
    at += 2; // past the divider and the heading
    for (const ModelPickerModel::Row& row : listing.excludedRows)
        addRow(row, at++);

    int contentHeight = 0;
    // Walking the layout gives m_rows its display order and adds up the height in one pass. The
    // stretch has no widget, hence the null check. isHidden is asked rather than isVisible, since
    // isVisible is false for everything while the popup itself is closed. The plain sum is the
    // full height because the layout has no margins or spacing.
    for (int i = 0; i < m_listLayout->count(); ++i) {
        QWidget* item = m_listLayout->itemAt(i)->widget();
        if (auto* row = qobject_cast<ModelPickerRow*>(item))
            m_rows.append(row);
        if (item && !item->isHidden())
            contentHeight += item->sizeHint().height();
    }
    // Content of 120 gives a list 120 high without scrolling; content of 400 stops at 280 and
    // scrolls.
    m_list->setFixedHeight(std::min(contentHeight, kMaxListHeight));
    // Shown rows take their places now, not after the next turn of the event loop.
    m_listLayout->activate();
    if (QLayout* outer = layout())
        outer->activate();
    // The width is fixed, so this changes the height alone.
    adjustSize();
}

void ModelPickerPopover::addRow(const ModelPickerModel::Row& row, int index)
{
    auto* widget = new ModelPickerRow(row, m_listContent);
    m_listLayout->insertWidget(index, widget);
    // A new child widget counts as hidden until it is shown, and rebuildRows would leave it out of
    // the height.
    widget->show();
    // The id and the flag are captured by value, so the handler does not depend on the listing,
    // which belongs to the caller of setState.
    connect(widget, &QAbstractButton::clicked, this,
            [this, id = row.profile.id, excluded = row.excluded] { Q_EMIT rowClicked(id, excluded); });
}

// Each way of closing ends in a hide event, so closed is emitted from this one place.
void ModelPickerPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

// Keys that the focused child ignores travel up to the popup, so Escape also works while the
// cursor is in the search field.
void ModelPickerPopover::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the popup as a click outside does.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ModelPickerPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), 0, StudioTheme::bg(), StudioTheme::border());
}
