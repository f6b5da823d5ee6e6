/*
 * Builds a foldable card whose body switches between an unfolded text area and an optional folded
 * body. A subclass sets colours and label items, then hands over its areas with setAreas(), which
 * puts them into the layout and applies the starting state. Later clicks go through toggle(),
 * which switches the widgets first and then animates the height. The text area can be given as a
 * function that is held back until it is needed.
 */
#include "views/chat/CollapsibleBlock.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "platform/Clipboard.h"
#include "views/common/PlainButton.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kChevronSize = 10;
constexpr int kCopyIconSize = 11;

} // namespace

CollapsibleBlock::CollapsibleBlock(const QString& content, bool expanded, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_expanded(expanded)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 10, 12, 10);
    headerRow->setSpacing(8);

    m_foldButton = new PlainButton(header);
    m_foldButton->setCursor(Qt::PointingHandCursor);
    m_foldLabel = new QHBoxLayout(m_foldButton);
    m_foldLabel->setContentsMargins(0, 0, 0, 0);
    m_foldLabel->setSpacing(6);
    m_chevron = new QLabel(m_foldButton);
    // Without this the label would take the press itself, and a click on the chevron would not
    // reach the fold button.
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_foldLabel->addWidget(m_chevron, 0, Qt::AlignVCenter);
    connect(m_foldButton, &QAbstractButton::clicked, this, &CollapsibleBlock::toggle);

    m_copyButton = new QToolButton(header);
    m_copyButton->setAutoRaise(true);
    m_copyButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copyButton->setText(tr("Copy"));
    m_copyButton->setIcon(StudioIcons::icon(QStringLiteral("doc.on.doc"), StudioTheme::accent(), kCopyIconSize));
    m_copyButton->setIconSize(QSize(kCopyIconSize, kCopyIconSize));
    m_copyButton->setFont(StudioFonts::caption2(QFont::DemiBold));
    m_copyButton->setCursor(Qt::PointingHandCursor);
    StudioStyle::setForeground(m_copyButton, StudioTheme::accent());
    connect(m_copyButton, &QToolButton::clicked, this, &CollapsibleBlock::copyToClipboard);

    headerRow->addWidget(m_foldButton, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    headerRow->addWidget(m_copyButton, 0, Qt::AlignVCenter);
    m_layout->addWidget(header);

    // Not yet in the block's layout: setAreas() adds it, so that it sits between the header and
    // the folded body.
    m_unfoldedArea = new QWidget(this);
    auto* unfolded = new QVBoxLayout(m_unfoldedArea);
    unfolded->setContentsMargins(0, 0, 0, 0);
    unfolded->setSpacing(0);
    m_divider = new QWidget(m_unfoldedArea);
    m_divider->setFixedHeight(1);
    m_divider->setAutoFillBackground(true);
    unfolded->addWidget(m_divider);
}

QAbstractButton* CollapsibleBlock::foldButton() const
{
    return m_foldButton;
}

void CollapsibleBlock::setChevronColor(const QColor& color)
{
    m_chevronColor = color;
    // The colour is part of the pixmap, so the chevron is drawn again. In an expanded block this
    // also calls unfoldedAreaShown(), possibly before setAreas(), so an override must cope with
    // having no text area yet.
    applyExpanded();
}

void CollapsibleBlock::setFrameColors(const QColor& background, const QColor& outline, const QColor& divider)
{
    m_background = background;
    m_outline = outline;
    QPalette palette = m_divider->palette();
    // The divider has no paint code of its own; it fills itself with the Window colour of its
    // palette.
    palette.setColor(QPalette::Window, divider);
    m_divider->setPalette(palette);
    update();
}

void CollapsibleBlock::setAreas(QWidget* textArea, QWidget* foldedBody)
{
    // A ready widget takes the same path as a deferred one. The call after it then gives the
    // widget its parent at once, even in a folded block; in an expanded block it was already
    // placed and nothing more happens.
    setAreas([textArea] { return textArea; }, foldedBody);
    makeTextArea();
}

void CollapsibleBlock::setAreas(std::function<QWidget*()> makeTextArea, QWidget* foldedBody)
{
    // Meant to be called once per block, as each call adds another margin widget to the layout.
    m_textMargin = new QWidget(m_unfoldedArea);
    auto* marginLayout = new QVBoxLayout(m_textMargin);
    marginLayout->setContentsMargins(12, 12, 12, 12);
    m_makeTextArea = std::move(makeTextArea);
    m_unfoldedArea->layout()->addWidget(m_textMargin);
    m_layout->addWidget(m_unfoldedArea);
    m_foldedBody = foldedBody;
    if (m_foldedBody)
        m_layout->addWidget(m_foldedBody);
    applyExpanded();
}

void CollapsibleBlock::toggle()
{
    // Read before the state changes, since this is the height the animation starts from.
    const int from = height();
    m_expanded = !m_expanded;
    applyExpanded();
    // Listeners run when the widgets have already been switched but before the height starts to
    // move.
    Q_EMIT expandedChanged(m_expanded);
    if (isVisible())
        animateHeight(from);
}

void CollapsibleBlock::copyToClipboard() const
{
    Clipboard::copyPlainText(m_content);
}

void CollapsibleBlock::applyExpanded()
{
    const QString chevron = m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    m_chevron->setPixmap(StudioIcons::pixmap(chevron, m_chevronColor, kChevronSize));
    // The text area is made before its container is shown, and the hook runs last, when the area
    // is filled and no longer hidden.
    if (m_expanded)
        makeTextArea();
    m_unfoldedArea->setVisible(m_expanded);
    if (m_foldedBody)
        m_foldedBody->setVisible(!m_expanded);
    if (m_expanded)
        unfoldedAreaShown();
}

void CollapsibleBlock::makeTextArea()
{
    // The function is taken out of the member before it is called, leaving it empty. The first
    // unfolding therefore makes the widget, and each later call finds nothing to do.
    if (m_makeTextArea)
        m_textMargin->layout()->addWidget(std::exchange(m_makeTextArea, {})());
}

void CollapsibleBlock::animateHeight(int from)
{
    // Measured after the switch, so it is the height of the new state. Wrapped text makes that
    // height depend on the current width; otherwise the size hint is enough.
    const int to = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    if (!m_fold) {
        m_fold = new QVariantAnimation(this);
        m_fold->setDuration(150);
        m_fold->setEasingCurve(QEasingCurve::InOutQuad);
        // The animation moves the maximum height and leaves the layout to follow. From 40 to 300
        // the cap stands at 170 halfway through.
        connect(m_fold, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setMaximumHeight(value.toInt()); });
        // The cap is lifted at the end; if it stayed, content that grew later would be held to the
        // old height.
        connect(m_fold, &QVariantAnimation::finished, this, [this] { setMaximumHeight(QWIDGETSIZE_MAX); });
    }
    // A second toggle during a fold ends the running one. Its starting value was the height
    // reached so far, so the block turns back from there without a jump.
    m_fold->stop();
    m_fold->setStartValue(from);
    m_fold->setEndValue(to);
    m_fold->start();
}

void CollapsibleBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), 8, m_background, m_outline);
}
