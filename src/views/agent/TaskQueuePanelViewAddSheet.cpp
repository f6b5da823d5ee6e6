/*
 * Builds the sheet for a new to-do from a text field that sizes itself to its text and a row of
 * priority buttons, and turns what the user does into signals. Each edit goes out as titleEdited,
 * a click on a priority as priorityChosen, and both Return in the field and the Add button as
 * addRequested. None of these closes the sheet, while Cancel goes to QDialog::reject. Buttons,
 * group ids and the entries of allUserTaskPriorities() share one index, on which the setter, the
 * getter and the click handler rely.
 */
#include "views/agent/TaskQueuePanelViewAddSheet.h"

#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/TaskQueuePanelViewModel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int kAddSheetMinLines = 3;
constexpr int kAddSheetMaxLines = 6;

} // namespace

TaskQueuePanelViewTitleField::TaskQueuePanelViewTitleField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // Tab moves the focus on to the priority buttons instead of typing a tab into the title.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setPlaceholderText(QStringLiteral("What should DUZIVE do?"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; background: %2; color: %3; padding: 2px; }")
                      .arg(StudioTheme::withOpacity(StudioTheme::primaryText(), 0.25).name(QColor::HexArgb),
                           StudioTheme::panel().name(QColor::HexArgb), StudioTheme::primaryText().name(QColor::HexArgb)));
    // Typing, pasting and a new width that wraps the text differently can all change the
    // document's size, so the height follows this signal rather than textChanged.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &TaskQueuePanelViewTitleField::fitHeight);
    // Gives the still empty field its three-line height before any change is signalled.
    fitHeight();
}

// Adds the document's margin and the frame, above and below, to the bare text height. With a line
// spacing of 16, a document margin of 4 and a frame of 2 in total, three lines need 48 + 8 + 2 =
// 58 pixels.
int TaskQueuePanelViewTitleField::heightForLines(int lines) const
{
    const int frame = 2 * frameWidth() + contentsMargins().top() + contentsMargins().bottom();
    return lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + frame;
}

QSize TaskQueuePanelViewTitleField::sizeHint() const
{
    // Reports the height fitHeight() has fixed, so the hint and the real size agree.
    return {QPlainTextEdit::sizeHint().width(), height()};
}

QSize TaskQueuePanelViewTitleField::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightForLines(kAddSheetMinLines)};
}

void TaskQueuePanelViewTitleField::fitHeight()
{
    // A plain-text document measures its height in lines, wrapped lines included.
    const int lines = qMax(1, qCeil(document()->documentLayout()->documentSize().height()));
    // Two lines still show as three, five show as five, and nine show as six with the rest
    // scrolled.
    const int shown = qBound(kAddSheetMinLines, lines, kAddSheetMaxLines);
    // Up to six lines everything fits, so the bar stays off and takes no width from the text.
    setVerticalScrollBarPolicy(lines > kAddSheetMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFixedHeight(heightForLines(shown));
}

void TaskQueuePanelViewTitleField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return) {
        // The break is inserted by hand because the base class answers Shift-Return with a line
        // separator inside the same paragraph, not with a new one.
        if (event->modifiers() & Qt::ShiftModifier)
            insertPlainText(QStringLiteral("\n"));
        else
            Q_EMIT submitRequested();
        // Stops the key here; passed on to the dialog, Return would also press the default Add
        // button.
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

TaskQueuePanelViewAddSheet::TaskQueuePanelViewAddSheet(QWidget* parent)
    : QDialog(parent)
{
    namespace Rules = TaskQueuePanelViewModel;
    setWindowTitle(QStringLiteral("Add to-do"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(360);
    StudioStyle::setPage(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);
    // Ties the sheet's minimum size to its layout, so the sheet grows when the title field gains
    // lines.
    stack->setSizeConstraint(QLayout::SetMinimumSize);

    auto* heading = new QLabel(QStringLiteral("Add to-do"), this);
    heading->setFont(StudioFonts::body(QFont::DemiBold));
    stack->addWidget(heading);

    m_field = new TaskQueuePanelViewTitleField(this);
    m_field->setFont(StudioFonts::body());
    stack->addWidget(m_field);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT titleEdited(m_field->toPlainText()); });
    connect(m_field, &TaskQueuePanelViewTitleField::submitRequested, this, &TaskQueuePanelViewAddSheet::addRequested);

    auto* priorityLine = new QHBoxLayout;
    priorityLine->setSpacing(8);
    auto* priorityLabel = new QLabel(QStringLiteral("Priority"), this);
    priorityLine->addWidget(priorityLabel);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_priorities = new QButtonGroup(this);
    m_priorities->setExclusive(true);
    const auto& all = allUserTaskPriorities();
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto* segment = new QPushButton(Rules::priorityLabel(all[i]), this);
        segment->setCheckable(true);
        segment->setAccessibleName(Rules::priorityLabel(all[i]));
        // Only the outer corners are rounded, so the touching buttons look like one segmented
        // control.
        const QString corners = i == 0 ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
                                : i + 1 == all.size()
                                    ? QStringLiteral("border-top-right-radius: 6px; border-bottom-right-radius: 6px;")
                                    : QString();
        segment->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %3; padding: 3px 14px; %4 }"
                           "QPushButton:checked { background: %5; color: #ffffff; }")
                .arg(StudioTheme::border().name(QColor::HexArgb), StudioTheme::panel().name(QColor::HexArgb),
                     StudioTheme::primaryText().name(QColor::HexArgb), corners,
                     StudioTheme::accent().name(QColor::HexArgb)));
        // The id is the index into allUserTaskPriorities(), which turns a click back into a
        // priority. m_priorityButtons has three places, so a fourth priority needs a larger array.
        m_priorities->addButton(segment, int(i));
        m_priorityButtons[i] = segment;
        segments->addWidget(segment);
    }
    connect(m_priorities, &QButtonGroup::idClicked, this,
            [this](int index) { Q_EMIT priorityChosen(allUserTaskPriorities().at(std::size_t(index))); });
    priorityLine->addLayout(segments);
    priorityLine->addStretch(1);
    stack->addLayout(priorityLine);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Keeps Cancel from becoming the dialog's default button when it gets the focus.
    m_cancel->setAutoDefault(false);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    stack->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &TaskQueuePanelViewAddSheet::addRequested);
}

// Equal text is left alone because setPlainText() would move the cursor to the start and clear the
// undo history, which matters if an owner writes each edit back. Text that differs does emit
// titleEdited.
void TaskQueuePanelViewAddSheet::setTitleText(const QString& title)
{
    if (m_field->toPlainText() != title)
        m_field->setPlainText(title);
}

QString TaskQueuePanelViewAddSheet::titleText() const
{
    return m_field->toPlainText();
}

// An exclusive group ignores unchecking its checked button, so going from Normal to Low leaves
// Normal checked until Low is set, which then releases it. No priorityChosen follows, since
// idClicked reports clicks and not setChecked().
void TaskQueuePanelViewAddSheet::setPriority(UserTaskPriority priority)
{
    const auto& all = allUserTaskPriorities();
    for (std::size_t i = 0; i < all.size(); ++i)
        m_priorityButtons[i]->setChecked(all[i] == priority);
}

UserTaskPriority TaskQueuePanelViewAddSheet::priority() const
{
    // The id is -1 while no button is checked, as before the first setPriority(); that reads as
    // Normal.
    const int checked = m_priorities->checkedId();
    return checked < 0 ? UserTaskPriority::normal : allUserTaskPriorities().at(std::size_t(checked));
}

// Indexes by the enum's own value, so each value must equal that priority's position in
// allUserTaskPriorities().
QAbstractButton* TaskQueuePanelViewAddSheet::priorityButton(UserTaskPriority priority) const
{
    return m_priorityButtons[std::size_t(int(priority))];
}
