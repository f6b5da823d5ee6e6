/*
 * Builds one task row from left to right: the state mark, then a text column with the title line
 * and, in the full form, a sub-status line. The constructor asks the rules in
 * DerozuTaskRowViewModel once which parts the row has and leaves the pointers of absent parts
 * null. setTask() later asks the same rules about the new task and compares the answers with those
 * pointers, so it either swaps texts in place or refuses and leaves the row as it was. The compact
 * flag and the stop action stay fixed for the row's life.
 */
#include "views/agent/DerozuTaskRowView.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/agent/DerozuSpinningDots.h"
#include "views/agent/DerozuTaskRowViewModel.h"
#include "views/common/LineClampedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The 8-point mark of a row that is not running: a filled dot or a hollow ring.
class TaskRowStateMark : public QWidget {
public:
    // The indicator is fixed here and has no setter, so a task that needs another shape or colour
    // cannot reuse this mark; setTask() refuses it.
    TaskRowStateMark(DerozuTaskRowViewModel::StatusIndicator indicator, QWidget* parent)
        : QWidget(parent), m_indicator(indicator)
    {
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_indicator.shape == DerozuTaskRowViewModel::IndicatorShape::ring) {
            // A 1.5-wide pen reaches 0.75 to each side of its path, so an ellipse from 0.75 to
            // 7.25 covers exactly 0 to 8.
            QPen pen(m_indicator.color, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Inset by half the line so that the whole ring shows inside the frame.
            painter.drawEllipse(QRectF(0.75, 0.75, 6.5, 6.5));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_indicator.color);
            painter.drawEllipse(QRectF(0, 0, 8, 8));
        }
    }

private:
    DerozuTaskRowViewModel::StatusIndicator m_indicator;
};

QLabel* taskRowMutedLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // palette() gives a copy to work on, so the new colour counts only once setPalette() hands it
    // back.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, StudioTheme::muted());
    label->setPalette(palette);
    return label;
}

} // namespace

DerozuTaskRowView::DerozuTaskRowView(DerozuActiveTask task, bool compact, std::function<void()> onStop,
                                     QWidget* parent)
    : QWidget(parent), m_task(std::move(task)), m_compact(compact), m_onStop(std::move(onStop))
{
    namespace Rules = DerozuTaskRowViewModel;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);

    // The mark, padded down so that it sits beside the title's first line.
    auto* markColumn = new QVBoxLayout;
    markColumn->setContentsMargins(0, compact ? 3 : 4, 0, 0);
    markColumn->setSpacing(0);
    // Read from m_task, as the parameter `task` was already moved from in the initializer list;
    // the same holds for `onStop` and m_onStop below.
    const Rules::StatusIndicator indicator = Rules::indicatorFor(m_task.status);
    if (indicator.shape == Rules::IndicatorShape::spinner) {
        m_indicator = new DerozuSpinningDots(this);
        markColumn->addWidget(m_indicator, 0, Qt::AlignTop);
    } else {
        // An 8-point mark centred in the spinner's width keeps titles aligned in a list.
        m_indicator = new TaskRowStateMark(indicator, this);
        markColumn->addWidget(m_indicator, 0, Qt::AlignTop | Qt::AlignHCenter);
    }
    // Takes the height left over, so that the mark stays at the top when the text runs to several
    // lines.
    markColumn->addStretch(1);
    row->addLayout(markColumn);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(compact ? 2 : 4);
    row->addLayout(text, 1);

    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(8);
    text->addLayout(titleLine);

    m_title = new LineClampedLabel(m_task.title, Rules::titleLineLimit(compact), this);
    m_title->setFont(compact ? StudioFonts::caption(QFont::DemiBold) : StudioFonts::subheadline(QFont::DemiBold));
    titleLine->addWidget(m_title, 0, Qt::AlignVCenter);

    // The middle dot is not kept in a member, so it cannot be hidden or added later. A compact row
    // whose sub-status becomes empty, or stops being empty, therefore has to be rebuilt.
    if (Rules::showsInlineSubStatus(m_task, compact)) {
        titleLine->addWidget(taskRowMutedLabel(QStringLiteral("·"), StudioFonts::caption(), this), 0,
                             Qt::AlignVCenter);
        QFont italic = StudioFonts::caption();
        italic.setItalic(true);
        m_inlineSubStatus = new LineClampedLabel(m_task.subStatus, 1, this);
        m_inlineSubStatus->setFont(italic);
        m_inlineSubStatus->setColor(StudioTheme::muted());
        titleLine->addWidget(m_inlineSubStatus, 0, Qt::AlignVCenter);
    }

    if (Rules::showsModelBadge(m_task)) {
        m_badge = taskRowMutedLabel(m_task.modelName, StudioFonts::caption2(), this);
        m_badge->setObjectName(QStringLiteral("modelBadge"));
        m_badge->setContentsMargins(6, 2, 6, 2);
        // Half the badge's height makes its ends round: the 4 is the top and bottom margin of 2
        // each, so a font 14 high gives an 18-high badge and a radius of 9.
        const int radius = (QFontMetrics(m_badge->font()).height() + 4) / 2;
        // HexArgb keeps the alpha in the colour's name; the default format would drop it and draw
        // the background opaque instead of at 0.6.
        m_badge->setStyleSheet(QStringLiteral("QLabel#modelBadge { background: %1; border-radius: %2px; color: %3; }")
                                   .arg(StudioTheme::withOpacity(StudioTheme::bg(), 0.6).name(QColor::HexArgb))
                                   .arg(radius)
                                   .arg(StudioTheme::muted().name(QColor::HexArgb)));
        titleLine->addWidget(m_badge, 0, Qt::AlignVCenter);
    }

    // Pushes Stop to the right edge, while the title, sub-status and badge stay together on the
    // left.
    titleLine->addStretch(1);

    if (Rules::offersStop(m_task.status, bool(m_onStop))) {
        auto* stop = new QPushButton(QStringLiteral("Stop"), this);
        stop->setFlat(true);
        stop->setCursor(Qt::PointingHandCursor);
        stop->setFont(StudioFonts::caption2(QFont::DemiBold));
        stop->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }")
                                .arg(StudioTheme::systemRed().name()));
        // A click only calls the embedder's action. The row itself changes nothing, and the button
        // stays until a task with another status arrives.
        connect(stop, &QPushButton::clicked, this, [this] {
            if (m_onStop)
                m_onStop();
        });
        m_stop = stop;
        titleLine->addWidget(stop, 0, Qt::AlignVCenter);
    }

    // The full form has this line even for an empty sub-status, because the rules supply a
    // placeholder text. That is why setTask() has no check for it among the parts gained or lost.
    if (!compact) {
        m_subStatusLine = new LineClampedLabel(Rules::subStatusLine(m_task), 2, this);
        // The line under the title changes at every step of a run; the column gives it
        // its width, so only a change of its line count lays the row out again.
        m_subStatusLine->setWidthFromLayout(true);
        QFont italic = StudioFonts::caption();
        italic.setItalic(true);
        m_subStatusLine->setFont(italic);
        m_subStatusLine->setColor(StudioTheme::muted());
        text->addWidget(m_subStatusLine);
    }
}

DerozuTaskRowView::~DerozuTaskRowView() = default;

// On false nothing has been touched: task() still returns the old task and the labels keep their
// texts. A full row going from running to running with a new sub-status returns true; one going
// from queued to running returns false, since the ring would have to become the spinner.
bool DerozuTaskRowView::setTask(const DerozuActiveTask& task)
{
    namespace Rules = DerozuTaskRowViewModel;
    if (task == m_task)
        return true;
    // Only a row that keeps its parts can take the new texts; one that gains or loses a
    // part, or shows another mark, is built anew by its embedder.
    const Rules::StatusIndicator was = Rules::indicatorFor(m_task.status);
    const Rules::StatusIndicator now = Rules::indicatorFor(task.status);
    // Shape alone is not enough: done and cancelled are both filled dots of the same grey and
    // differ only in opacity, 0.55 against 0.35. Two spinners compare equal, as both carry an
    // invalid colour.
    if (was.shape != now.shape || was.color != now.color
        || Rules::showsInlineSubStatus(task, m_compact) != bool(m_inlineSubStatus)
        || Rules::showsModelBadge(task) != bool(m_badge)
        || Rules::offersStop(task.status, bool(m_onStop)) != bool(m_stop))
        return false;
    m_task = task;
    m_title->setText(m_task.title);
    if (m_inlineSubStatus)
        m_inlineSubStatus->setText(m_task.subStatus);
    if (m_badge)
        m_badge->setText(m_task.modelName);
    if (m_subStatusLine)
        m_subStatusLine->setText(Rules::subStatusLine(m_task));
    return true;
}
