/*
 * Shows either a notice that a sent message is being edited or the prompt waiting in the queue,
 * and hides itself when there is neither. All widgets are built once; signals from the live state,
 * the panel controller and the preferences lead to one refresh. That refresh gathers the inputs,
 * lets ChatQueueBarState decide what is shown, and applies the answer to the widgets. The
 * attachment strip is the one part built anew, and just when its list changes. Button clicks go to
 * the controller or to RunCommands, and the bar then changes when their signals come back.
 */
#include "views/chat/ChatQueueBar.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/runs/RunCommands.h"
#include "services/foundation/StudioPreferences.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelController.h"
#include "views/chat/ChatPanelText.h"
#include "views/chat/ChatRoundedCard.h"
#include "views/common/LineClampedLabel.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace {

constexpr qreal kQueueBarTextPoints = 12.5;
constexpr qreal kQueueBarFrameRadius = 10;
constexpr qreal kQueueBarBadgeRadius = 4;
constexpr qreal kQueueBarFolderRadius = 8;
constexpr qreal kQueueBarChipRadius = 6;
constexpr qreal kQueueBarChipGroundOpacity = 0.4;
constexpr int kQueueBarReturnSymbol = 10; // the caption-2 text style

// White bold text on an accent capsule: "Editing message", "Editing".
class QueueBarBadge : public QLabel {
public:
    // The contents margins are the capsule's padding and count towards the label's size hint. The
    // fixed size policy keeps the capsule at that size when the row has room to spare.
    QueueBarBadge(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(StudioFonts::system(10, QFont::Bold));
        StudioStyle::setForeground(this, Qt::white);
        setContentsMargins(6, 2, 6, 2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before QLabel opens its own, as a widget can have
            // just one active painter at a time. The capsule is drawn first so that the text lies
            // on top of it.
            QPainter painter(this);
            StudioStyle::paintCard(painter, rect(), kQueueBarBadgeRadius, StudioTheme::accent(), Qt::transparent);
        }
        QLabel::paintEvent(event);
    }
};

// A chip of the attachment strip on the dimmed window colour.
ChatRoundedCard* queueBarChip(qreal radius, QWidget* parent)
{
    return new ChatRoundedCard(radius, StudioTheme::withOpacity(StudioTheme::bg(), kQueueBarChipGroundOpacity),
                               Qt::transparent, parent);
}

// A queued picture filling its square, cropped to the rounded corners.
class QueueBarImageThumb : public QWidget {
public:
    // The picture is taken by value and moved in, so the thumbnail keeps its own QImage and does
    // not depend on the preview it came from.
    QueueBarImageThumb(QImage image, QWidget* parent) : QWidget(parent), m_image(std::move(image))
    {
        setFixedSize(ChatQueueBar::kImageThumbSize, ChatQueueBar::kImageThumbSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ComposerAttachmentTiles::paintFilled(painter, m_image, QRectF(rect()), kQueueBarChipRadius);
    }

private:
    QImage m_image;
};

QString queueBarAttachmentName(const ChatAttachment& attachment)
{
    return QFileInfo(attachment.url.toLocalFile()).fileName();
}

QWidget* queueBarFolderChip(const ChatAttachment& attachment, QWidget* parent)
{
    auto* chip = queueBarChip(kQueueBarFolderRadius, parent);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    auto* glyph = new QLabel(QStringLiteral("📁"), chip);
    glyph->setTextFormat(Qt::PlainText);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    row->addWidget(ChatPanelText::label(queueBarAttachmentName(attachment), StudioFonts::caption2(QFont::Medium),
                                        StudioTheme::primaryText(), chip),
                   0, Qt::AlignVCenter);
    // Done after the row is filled, since the size hint comes from the contents. The fixed size
    // keeps the chip from being stretched or squeezed by the strip's layout.
    chip->setFixedSize(chip->sizeHint());
    return chip;
}

QWidget* queueBarFileChip(const ChatAttachment& attachment, QWidget* parent)
{
    auto* chip = queueBarChip(kQueueBarChipRadius, parent);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(4);
    auto* thumb = new QLabel(chip);
    // The thumbnail is asked for at the screen's pixel ratio so that it stays sharp on a
    // high-density display.
    thumb->setPixmap(ComposerAttachmentTiles::attachmentThumb(attachment, qApp->devicePixelRatio()));
    row->addWidget(thumb, 0, Qt::AlignVCenter);
    row->addWidget(ChatPanelText::label(queueBarAttachmentName(attachment), StudioFonts::caption2(),
                                        StudioTheme::primaryText(), chip),
                   0, Qt::AlignVCenter);
    chip->setFixedSize(chip->sizeHint());
    return chip;
}

// The banner's and the card's rows, 8 apart; the frame around them gives the padding.
QVBoxLayout* queueBarRows(QWidget* section)
{
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    return rows;
}

QPushButton* queueBarButton(const QString& text, QFont::Weight weight, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(StudioFonts::system(kQueueBarTextPoints, weight));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ChatQueueBar::ChatQueueBar(const LiveState& live, RunCommands& runs, StudioPreferences& prefs, ChatPanelController& controller,
                           QWidget* parent)
    : QWidget(parent)
    , m_live(live)
    , m_runs(runs)
    , m_prefs(prefs)
    , m_controller(controller)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, 8);
    outer->setSpacing(0);

    // The rounded card behind the banner and the queued prompt; its outline tells them apart.
    auto* frame = new ChatRoundedCard(kQueueBarFrameRadius, StudioTheme::chatToolBg(), StudioTheme::border(), this);
    m_frame = frame;
    auto* stack = new QVBoxLayout(frame);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(0);
    // Both builders only create their section as a child of the frame; the stack places them
    // afterwards. They must run before the first refresh, which uses their widgets without a null
    // check.
    buildBanner(frame);
    buildCard(frame);
    stack->addWidget(m_banner);
    stack->addWidget(m_card);
    outer->addWidget(frame);

    // Each of these signals runs the same full refresh. One user step may raise several of them,
    // and whichever comes last leaves the bar right, whatever their order.
    connect(&m_live, &LiveState::queuedPromptChanged, this, &ChatQueueBar::refresh);
    connect(&m_live, &LiveState::queuedAttachmentsChanged, this, &ChatQueueBar::refresh);
    connect(&m_live, &LiveState::isEditingQueueChanged, this, &ChatQueueBar::refresh);
    connect(&m_controller, &ChatPanelController::editingMessageIDChanged, this, &ChatQueueBar::refresh);
    connect(&m_prefs, &StudioPreferences::queueModeChanged, this, &ChatQueueBar::refresh);
    // The first refresh also decides whether the bar is visible at all.
    refresh();
}

void ChatQueueBar::buildBanner(QWidget* frame)
{
    m_banner = new QWidget(frame);
    QVBoxLayout* rows = queueBarRows(m_banner);

    auto* top = new QHBoxLayout;
    m_bannerBadge = new QueueBarBadge(tr("Editing message"), m_banner);
    top->addWidget(m_bannerBadge, 0, Qt::AlignVCenter);
    top->addStretch(1);
    m_cancel = queueBarButton(tr("Cancel"), QFont::Normal, m_banner);
    // Cancelling changes nothing in the bar directly; the banner goes when the controller reports
    // that no message is being edited.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_controller.cancelEditingMessage(); });
    top->addWidget(m_cancel, 0, Qt::AlignVCenter);
    rows->addLayout(top);

    m_bannerHint = ChatPanelText::label(tr("Edit below, then press ↩ to resend from this point."),
                                        StudioFonts::system(kQueueBarTextPoints), StudioTheme::muted(), m_banner);
    m_bannerHint->setWordWrap(true);
    rows->addWidget(m_bannerHint);
}

void ChatQueueBar::buildCard(QWidget* frame)
{
    m_card = new QWidget(frame);
    QVBoxLayout* rows = queueBarRows(m_card);

    auto* header = new QHBoxLayout;
    m_editingBadge = new QueueBarBadge(tr("Editing"), m_card);
    header->addWidget(m_editingBadge, 0, Qt::AlignVCenter);

    // The count, the return symbol and "to Send" share one container so that refresh can show or
    // hide them with a single call. Its margins are zero to keep it in line with the badge and
    // buttons.
    m_queuedHint = new QWidget(m_card);
    auto* hint = new QHBoxLayout(m_queuedHint);
    hint->setContentsMargins(0, 0, 0, 0);
    // The number is part of a fixed text, as the live state offers a single queued prompt.
    m_queuedCount = ChatPanelText::label(tr("1 Queued"), StudioFonts::system(kQueueBarTextPoints, QFont::DemiBold),
                                         StudioTheme::primaryText(), m_queuedHint);
    hint->addWidget(m_queuedCount, 0, Qt::AlignVCenter);
    auto* returnSymbol = new QLabel(m_queuedHint);
    returnSymbol->setPixmap(
        StudioIcons::pixmap(QStringLiteral("return"), StudioTheme::primaryText(), kQueueBarReturnSymbol));
    hint->addWidget(returnSymbol, 0, Qt::AlignVCenter);
    m_toSend = ChatPanelText::label(tr("to Send"), StudioFonts::system(kQueueBarTextPoints), StudioTheme::muted(),
                                    m_queuedHint);
    hint->addWidget(m_toSend, 0, Qt::AlignVCenter);
    header->addWidget(m_queuedHint, 0, Qt::AlignVCenter);
    header->addStretch(1);

    // From here on the header holds every label and button it may need; refresh picks the ones
    // that fit the state, so none is created or deleted later.
    m_multitasking = ChatPanelText::label(tr("Multitasking"), StudioFonts::system(11.5), StudioTheme::accent(), m_card);
    header->addWidget(m_multitasking, 0, Qt::AlignVCenter);
    m_editQueued = queueBarButton(tr("Edit Queued"), QFont::Normal, m_card);
    connect(m_editQueued, &QPushButton::clicked, this, [this] { m_controller.loadQueuedForEdit(); });
    header->addWidget(m_editQueued, 0, Qt::AlignVCenter);
    m_delete = queueBarButton(tr("Delete"), QFont::Normal, m_card);
    StudioStyle::setForeground(m_delete, StudioTheme::systemRed());
    // Delete goes straight to RunCommands, while editing and sending the queued prompt go through
    // the panel controller.
    connect(m_delete, &QPushButton::clicked, this, [this] { m_runs.deleteQueued(); });
    header->addWidget(m_delete, 0, Qt::AlignVCenter);
    m_sendNow = queueBarButton(tr("Send now"), QFont::DemiBold, m_card);
    connect(m_sendNow, &QPushButton::clicked, this, [this] { m_controller.sendQueued(); });
    header->addWidget(m_sendNow, 0, Qt::AlignVCenter);
    rows->addLayout(header);

    m_strip = new QScrollArea(m_card);
    m_strip->setFrameShape(QFrame::NoFrame);
    // With both scroll bars off, neither takes room from the low strip or covers its chips.
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setMaximumHeight(kStripMaxHeight);
    // The row keeps the fixed size it was given. With resizing on, the scroll area would fit it to
    // the viewport instead.
    m_strip->setWidgetResizable(false);
    m_strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The area and its viewport each paint a background of their own, so both are turned off to
    // let the card show through.
    m_strip->setAutoFillBackground(false);
    m_strip->viewport()->setAutoFillBackground(false);
    rows->addWidget(m_strip);

    m_preview = ChatPanelText::clamped(QString(), 3, StudioFonts::system(kQueueBarTextPoints), StudioTheme::muted(),
                                       m_card);
    rows->addWidget(m_preview);
}

// Builds one item for each attachment, in list order. If kinds is given, it gets one entry per
// attachment in the same order, added to whatever it already holds. The caller takes care of the
// row when parent is null.
QWidget* ChatQueueBar::queuedAttachmentRow(const QList<ChatAttachment>& attachments, QWidget* parent,
                                           QList<ComposerAttachmentTiles::Kind>* kinds)
{
    using Kind = ComposerAttachmentTiles::Kind;
    auto* row = new QWidget(parent);
    auto* items = new QHBoxLayout(row);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(6);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Rounded up so that the picture is never smaller than the square on screen: a side of 30 at a
    // ratio of 1.25 is 37.5 pixels, and 38 are asked for.
    const int pixels = qCeil(kImageThumbSize * ratio);
    for (const ChatAttachment& attachment : attachments) {
        // Decoded afresh each time the row is built: the strip shows a handful of
        // attachments and the files may have changed since they were queued.
        ComposerAttachmentTiles::Preview shown = ComposerAttachmentTiles::preview(attachment, QSize(pixels, pixels));
        QWidget* item = nullptr;
        // The kind found by the preview, not the attachment alone, picks the widget. A new kind
        // needs its own case here, or item stays null.
        switch (shown.kind) {
        case Kind::folder: item = queueBarFolderChip(attachment, row); break;
        // The image is moved out of the preview, so shown.image must not be used after this;
        // shown.kind stays valid for the append below.
        case Kind::image: item = new QueueBarImageThumb(std::move(shown.image), row); break;
        case Kind::file: item = queueBarFileChip(attachment, row); break;
        }
        items->addWidget(item, 0, Qt::AlignVCenter);
        if (kinds)
            kinds->append(shown.kind);
    }
    // The scroll area does not resize the row, so the row has to carry its full size itself. This
    // comes after the loop, when the layout knows all its items.
    row->setFixedSize(items->sizeHint());
    return row;
}

// Brings every widget in line with the current state. It reads all inputs afresh and remembers
// nothing from the signal that caused it, so calling it again without a change is harmless.
void ChatQueueBar::refresh()
{
    ChatQueueBarState::Inputs inputs;
    inputs.editingMessage = m_controller.editingMessageID().has_value();
    inputs.hasQueuedPrompt = m_runs.hasQueuedPrompt();
    inputs.isEditingQueue = m_live.isEditingQueue();
    inputs.queuedPrompt = m_live.queuedPrompt();
    inputs.hasQueuedAttachments = !m_live.queuedAttachments().isEmpty();
    inputs.multitask = m_prefs.queueMode() == QueueSendMode::multitask;
    // The state is stored before any widget is touched, because rebuildStrip reads m_state too.
    // Rules about what is shown belong in ChatQueueBarState, not in the lines below.
    m_state = ChatQueueBarState::from(inputs);

    const bool banner = m_state.shown == ChatQueueBarState::Shown::editingBanner;
    m_frame->setOutline(
        banner ? StudioTheme::withOpacity(StudioTheme::accent(), 0.5) : StudioTheme::border());
    m_banner->setVisible(banner);
    m_card->setVisible(m_state.isCard());

    m_editingBadge->setVisible(m_state.editingBadge);
    m_queuedHint->setVisible(m_state.queuedHint);
    m_multitasking->setVisible(m_state.multitasking);
    m_editQueued->setVisible(m_state.editQueued);
    m_delete->setVisible(m_state.deleteQueued);
    m_sendNow->setVisible(m_state.sendNow);
    // The text is cleared when there is no preview, so the hidden label does not hold on to an old
    // prompt.
    m_preview->setText(m_state.preview ? m_live.queuedPrompt() : QString());
    m_preview->setVisible(m_state.preview);
    rebuildStrip();

    // Nothing to show takes no room. A bar without a parent yet is only ever hidden
    // here: showing it would open it as a window of its own.
    const bool wanted = m_state.shown != ChatQueueBarState::Shown::none;
    if (parentWidget() || !wanted)
        setVisible(wanted);
}

// Compares the wanted attachments with those already shown and replaces the row when they differ.
// A strip that is not shown wants an empty list, which drops the row and its decoded pictures;
// when it is shown again, the row is built anew.
void ChatQueueBar::rebuildStrip()
{
    const QList<ChatAttachment> wanted = m_state.attachmentStrip ? m_live.queuedAttachments() : QList<ChatAttachment>();
    m_strip->setVisible(m_state.attachmentStrip);
    // Refresh also runs for changes that have nothing to do with attachments, such as the queue
    // mode. Returning here spares decoding every picture again; visibility is set above, so it is
    // right either way.
    if (wanted == m_stripAttachments)
        return;
    m_stripAttachments = wanted;
    // Cleared first because queuedAttachmentRow appends; otherwise the kinds of the old row would
    // stay in front of the new ones.
    m_stripKinds.clear();
    // takeWidget hands the old row back; it goes later, as a click on it may still be
    // unwinding.
    if (QWidget* old = m_strip->takeWidget())
        old->deleteLater();
    if (wanted.isEmpty())
        return;
    // Made without a parent, as setWidget below hands the row to the scroll area, which then owns
    // it.
    QWidget* row = queuedAttachmentRow(wanted, nullptr, &m_stripKinds);
    m_strip->setWidget(row);
    // The scroll area fills its content with the window colour; the strip lies on the card.
    row->setAutoFillBackground(false);
    // The strip is as tall as its row up to the limit, so a low row leaves no gap above the
    // preview and a taller one is cut. This fixed height replaces the maximum set when the card
    // was built.
    m_strip->setFixedHeight(std::min(row->height(), kStripMaxHeight));
}

// The outline of this card is set again on every refresh, so a colour given to it from outside
// would not last.
QWidget* ChatQueueBar::frame() const
{
    return m_frame;
}
