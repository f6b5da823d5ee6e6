#include "views/agent/PlanChoiceView.h"

#include "services/engine/runs/RunCommands.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/PlainButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

constexpr int kPlanCardPadding = 14;
constexpr qreal kPlanCardRadius = 12;
constexpr qreal kPlanRowRadius = 8;
constexpr int kPlanFoldMilliseconds = 150;

QLabel* planCardSymbol(const QString& symbol, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(StudioIcons::pixmap(symbol, color, size));
    label->setProperty("symbol", symbol);
    return label;
}

// A standard push button as the dark appearance draws it: a grey bezel under the text.
QPushButton* planCardPushButton(const QString& title, const QFont& font, const QColor& text, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    const auto rgba = [](const QColor& c) { return c.name(QColor::HexArgb); };
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 5px;"
                       " padding: 3px 10px; }"
                       "QPushButton:pressed { background: %4; }")
            .arg(rgba(text), rgba(StudioTheme::withOpacity(QColor(Qt::white), 0.12)),
                 rgba(StudioTheme::withOpacity(QColor(Qt::white), 0.10)),
                 rgba(StudioTheme::withOpacity(QColor(Qt::white), 0.22))));
    return button;
}

// The row's look: its fill as a plain rectangle with the rounded outline drawn over it.
void paintPlanRow(QWidget* row, const QColor& fill)
{
    QPainter painter(row);
    painter.fillRect(row->rect(), fill);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(row->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPlanRowRadius, kPlanRowRadius);
    painter.setPen(QPen(StudioTheme::border(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void fillPlanRow(QWidget* row, const PlanOption& option)
{
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    QLabel* title = StudioStyle::plainLabel(PlanChoiceViewModel::rowTitle(option),
                                            StudioFonts::caption(QFont::DemiBold),
                                            StudioTheme::accent(), row);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("planTitle"));
    QLabel* body = StudioStyle::plainLabel(option.body, StudioFonts::caption2(), StudioTheme::muted(), row);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body->setObjectName(QStringLiteral("planBody"));
    for (QLabel* label : {title, body}) {
        // The whole row is the click target, the texts included.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
}

// An open plan: the whole row answers with this plan.
class PlanChoiceOptionButton : public PlainButton {
public:
    PlanChoiceOptionButton(const PlanOption& option, QWidget* parent)
        : PlainButton(parent)
    {
        fillPlanRow(this, option);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintPlanRow(this, StudioTheme::panel()); }
};

// A plan of an answered card: shown dimmed, not clickable.
class PlanChoiceOptionPlate : public QWidget {
public:
    PlanChoiceOptionPlate(const PlanOption& option, QWidget* parent)
        : QWidget(parent)
    {
        fillPlanRow(this, option);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        paintPlanRow(this, StudioTheme::withOpacity(StudioTheme::panel(), 0.6));
    }
};

} // namespace

PlanChoiceView::PlanChoiceView(RunCommands& runs, PlanChoicePayload payload, bool resolved,
                               std::optional<QString> selectionLabel, QWidget* parent)
    : QWidget(parent)
    , m_runs(runs)
    , m_payload(std::move(payload))
    , m_resolved(resolved)
    , m_selectionLabel(std::move(selectionLabel))
{
    // A card restored already answered (an old chat) opens folded.
    m_folding.firstShown(m_resolved);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPlanCardPadding, kPlanCardPadding, kPlanCardPadding, kPlanCardPadding);
    outer->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rebuild();
}

PlanChoiceView::~PlanChoiceView() = default;

void PlanChoiceView::setResolution(bool resolved, const std::optional<QString>& selectionLabel)
{
    if (resolved == m_resolved && selectionLabel == m_selectionLabel)
        return;
    m_folding.resolvedChanged(m_resolved, resolved);
    m_resolved = resolved;
    m_selectionLabel = selectionLabel;
    rebuild();
}

QColor PlanChoiceView::outlineColor() const
{
    return PlanChoiceViewModel::outlineColor(m_resolved);
}

void PlanChoiceView::rebuild()
{
    if (m_fold)
        m_fold->stop();
    // The answer usually arrives while one of the old buttons is still sending its
    // click, so the old body goes later, not now.
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_question = m_subtitle = m_chevron = m_answer = nullptr;
    m_header = m_runAll = m_skip = nullptr;
    m_rowsArea = nullptr;
    m_rows.clear();

    const PlanChoiceViewModel::Parts parts = PlanChoiceViewModel::parts(m_resolved, m_folding.expanded());
    m_body = new QWidget(this);
    m_stack = new QVBoxLayout(m_body);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(parts.spacing);
    buildHeader(m_stack);
    if (parts.subtitle) {
        m_subtitle = StudioStyle::plainLabel(PlanChoiceViewModel::subtitle, StudioFonts::caption(),
                                             StudioTheme::muted(), m_body);
        m_subtitle->setWordWrap(true);
        m_stack->addWidget(m_subtitle);
    }
    // An answered card keeps its plans built, folded away, so that the header can
    // unfold them.
    buildRows(m_stack, parts.rowsClickable);
    m_rowsArea->setVisible(parts.rows);
    if (parts.answerButtons)
        buildAnswerButtons(m_stack);
    layout()->addWidget(m_body);
    // At once, not on the layout's next turn: the host reads the new parts right away.
    m_body->show();
    update();
}

void PlanChoiceView::buildHeader(QVBoxLayout* stack)
{
    if (!m_resolved) {
        m_question = StudioStyle::plainLabel(PlanChoiceViewModel::question(m_payload.options.size()),
                                             StudioFonts::subheadline(QFont::DemiBold), StudioTheme::primaryText(),
                                             m_body);
        m_question->setWordWrap(true);
        // Straight in the column (a wrapping label in a nested row is given the height of
        // its narrowest layout): it takes the full width and reads from the leading edge.
        stack->addWidget(m_question);
        return;
    }
    auto* header = new PlainButton(m_body);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_chevron = planCardSymbol(QString(), StudioTheme::muted(), 9, header);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    row->addWidget(planCardSymbol(QStringLiteral("checkmark.circle.fill"), StudioTheme::systemGreen(), 11, header), 0,
                   Qt::AlignVCenter);
    m_answer = StudioStyle::plainLabel(PlanChoiceViewModel::answerLabel(m_selectionLabel),
                                       StudioFonts::caption(QFont::DemiBold),
                                       StudioTheme::withOpacity(QColor(Qt::white), 0.9), header);
    row->addWidget(m_answer, 0, Qt::AlignVCenter);
    m_header = header;
    showChevron();
    connect(header, &QAbstractButton::clicked, this, &PlanChoiceView::toggleExpanded);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(header);
    line->addStretch(1);
    stack->addLayout(line);
}

void PlanChoiceView::buildRows(QVBoxLayout* stack, bool clickable)
{
    m_rowsArea = new QWidget(m_body);
    auto* column = new QVBoxLayout(m_rowsArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const PlanOption& option : m_payload.options) {
        QWidget* row = nullptr;
        if (clickable) {
            auto* button = new PlanChoiceOptionButton(option, m_rowsArea);
            // By value: the payload may be rebuilt while the click is delivered.
            const TaskOrchestrator::PlanSelection selection = PlanChoiceViewModel::rowSelection(option);
            connect(button, &QAbstractButton::clicked, this, [this, selection] { answer(selection); });
            row = button;
        } else {
            row = new PlanChoiceOptionPlate(option, m_rowsArea);
        }
        column->addWidget(row);
        m_rows.append(row);
    }
    stack->addWidget(m_rowsArea);
}

void PlanChoiceView::buildAnswerButtons(QVBoxLayout* stack)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* runAll = planCardPushButton(PlanChoiceViewModel::runAllTitle, StudioFonts::caption(QFont::DemiBold),
                                      StudioTheme::primaryText(), m_body);
    auto* skip = planCardPushButton(PlanChoiceViewModel::skipTitle, StudioFonts::caption(), StudioTheme::muted(),
                                    m_body);
    connect(runAll, &QAbstractButton::clicked, this, [this] { answer(TaskOrchestrator::PlanSelection::all()); });
    connect(skip, &QAbstractButton::clicked, this, [this] { answer(TaskOrchestrator::PlanSelection::skip()); });
    row->addWidget(runAll);
    row->addWidget(skip);
    m_runAll = runAll;
    m_skip = skip;
    // No flexible space in this row: it is left-aligned as a whole instead.
    stack->addLayout(row);
    stack->setAlignment(row, Qt::AlignLeft);
}

void PlanChoiceView::answer(const TaskOrchestrator::PlanSelection& selection)
{
    // A request that is no longer waiting is the engine's to ignore; the card itself
    // changes only when its message does.
    const QUuid requestID = m_payload.requestID;
    m_runs.resolvePlanChoice(requestID, selection);
}

void PlanChoiceView::showChevron()
{
    if (!m_chevron)
        return;
    const QString symbol = m_folding.expanded() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    m_chevron->setPixmap(StudioIcons::pixmap(symbol, StudioTheme::muted(), 9));
    m_chevron->setProperty("symbol", symbol);
}

void PlanChoiceView::toggleExpanded()
{
    if (!m_resolved || !m_rowsArea)
        return;
    m_folding.toggle();
    showChevron();
    const bool expanding = m_folding.expanded();
    const PlanChoiceViewModel::Parts parts = PlanChoiceViewModel::parts(m_resolved, expanding);

    if (m_fold)
        m_fold->stop();
    QWidget* area = m_rowsArea;
    const int full = area->heightForWidth(m_body->width()) > 0 ? area->heightForWidth(m_body->width())
                                                               : area->sizeHint().height();
    const int from = area->isVisible() ? area->height() : 0;
    if (expanding) {
        m_stack->setSpacing(parts.spacing);
        area->setMaximumHeight(from);
        area->show();
    }
    auto* fold = new QVariantAnimation(this);
    fold->setDuration(kPlanFoldMilliseconds);
    fold->setEasingCurve(QEasingCurve::InOutQuad);
    fold->setStartValue(from);
    fold->setEndValue(expanding ? full : 0);
    connect(fold, &QVariantAnimation::valueChanged, area, [area](const QVariant& value) {
        area->setMaximumHeight(value.toInt());
    });
    // A toggle during the fold stops this one without finishing it: the next fold
    // starts from the height reached and leaves the rows at rest in its turn.
    connect(fold, &QVariantAnimation::finished, area, [this, area, expanding, parts] {
        area->setMaximumHeight(QWIDGETSIZE_MAX);
        area->setVisible(expanding);
        m_stack->setSpacing(parts.spacing);
    });
    m_fold = fold;
    fold->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlanChoiceView::paintEvent(QPaintEvent*)
{
    // The padding exceeds the corner radius, so no child reaches the rounded corners.
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), kPlanCardRadius, StudioTheme::chatAssistantBg(), outlineColor());
}
