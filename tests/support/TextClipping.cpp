/*
 * Finds clipped and overlapping text in a widget tree in two passes. The first turns each visible
 * text widget into a box of needed and available size, compares the two, then carries the text's
 * rectangle up through the ancestors, cutting it to each one. The second compares the rectangles
 * that are left, pair by pair, in the root's coordinates. How a text is measured depends on the
 * widget's type; widgets of other types matter only as ancestors that may cut text. The tree must
 * be shown and laid out before the call, since hidden widgets are passed over and the sizes are
 * read as they stand.
 */
#include "support/TextClipping.h"

#include "views/common/LineClampedLabel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>

#include <optional>

namespace {

// Room enough for any single unwrapped line.
constexpr int kUnbounded = 1 << 20;

// What a text widget shows and where, in its own coordinates.
struct TextBox {
    QString text;
    // The width is 0 for line edits and clamped labels, whose text may be shortened.
    QSize needed;    // what the text takes, by font metrics
    QRect available; // where the widget lets it go
    bool widthMayShrink = false;  // shortened on purpose (elided or clamped)
    bool heightMayShrink = false; // a line edit's text scrolls sideways only
};

QString describe(const QWidget* widget, const QString& text)
{
    QString shown = text.simplified();
    // A text of 41 characters or more keeps its first 39 and gains an ellipsis, so it comes to 40.
    if (shown.size() > 40)
        shown = shown.left(39) + QChar(0x2026);
    // The clamped label has no meta-object of its own.
    QString name = dynamic_cast<const LineClampedLabel*>(widget)
                       ? QStringLiteral("LineClampedLabel")
                       : QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(widget->objectName());
    return QStringLiteral("%1 '%2'").arg(name, shown);
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

bool elidesOnPurpose(const QWidget* widget)
{
    const QVariant mode = widget->property("elideMode");
    // The validity check comes first because a missing property converts to 0, which is
    // Qt::ElideLeft, and every plain widget would then pass as eliding.
    return mode.isValid() && mode.toInt() != Qt::ElideNone;
}

std::optional<TextBox> labelBox(const QLabel* label)
{
    // A label showing a picture has no text to measure.
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return std::nullopt;
    TextBox box;
    box.text = label->text();
    const int margin = label->margin();
    QRect area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    // Resolves the alignment for the layout direction, so that in a right-to-left label the indent
    // below comes off the side where the text really starts.
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    // A negative indent asks QLabel for its automatic one: half the width of an x when the label
    // has a frame, otherwise none. Without a frame the value stays negative and the block below is
    // skipped.
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + indent);
        else if (align & Qt::AlignRight)
            area.setRight(area.right() - indent);
    }
    box.available = area;

    const bool rich = label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (rich) {
        // The label lays rich text out as a document; its own measure is that layout.
        const QSize chrome = label->size() - area.size();
        // The chrome is what frame, margins and indent take, and the label's own measures include
        // it. A wrapped text is taken to fit the width, so only its height can fail: a 200x40
        // label with margin 4 has an area of 192x32, and a heightForWidth() of 48 leaves 40
        // needed, 8 too many.
        box.needed = label->wordWrap()
                         ? QSize(area.width(), label->heightForWidth(label->width()) - chrome.height())
                         : label->sizeHint() - chrome;
        return box;
    }
    // Measured from the top left: centring in the large bounds below would round the
    // fractional edges outwards and add a pixel the label never needs.
    const int flags = Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs;
    // Wrapped text is bound to the area's width, so extra text shows as extra lines; unwrapped
    // text is bound by nothing it could reach, so it shows as extra width.
    const QRect bounds(0, 0, label->wordWrap() ? area.width() : kUnbounded, kUnbounded);
    box.needed = label->fontMetrics().boundingRect(bounds, flags, label->text()).size();
    return box;
}

int iconWidth(const QAbstractButton* button)
{
    // The 4 is the gap between icon and text: a 16 pixel icon adds 20 to the width, no icon adds
    // nothing.
    return button->icon().isNull() ? 0 : button->iconSize().width() + 4;
}

std::optional<TextBox> buttonBox(const QAbstractButton* button)
{
    if (button->text().isEmpty())
        return std::nullopt;
    TextBox box;
    box.text = button->text();
    // The mnemonic flag leaves the marking ampersand out of the measure, so "&Save" is as wide as
    // "Save".
    const QSize textSize = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    box.needed = textSize;
    // The whole button is the room for button classes not told apart below; the others replace it
    // with the part their style leaves for the contents.
    box.available = button->rect();
    const QStyle* style = button->style();

    if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        const Qt::ToolButtonStyle shows = tool->toolButtonStyle();
        if (shows == Qt::ToolButtonIconOnly)
            return std::nullopt;
        // With a 40x14 text and a 16x16 icon, text under the icon needs 40x34 and text beside it
        // needs 60x14.
        const bool withIcon = !tool->icon().isNull() && shows != Qt::ToolButtonTextOnly;
        if (withIcon && shows == Qt::ToolButtonTextUnderIcon)
            box.needed = QSize(std::max(textSize.width(), tool->iconSize().width()),
                               textSize.height() + tool->iconSize().height() + 4);
        else if (withIcon)
            box.needed.rwidth() += iconWidth(tool);
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
        box.available = tool->rect().adjusted(frame, frame, -frame, -frame);
        // This mode sets a separate arrow section at the right end, where no text can go.
        if (tool->popupMode() == QToolButton::MenuButtonPopup)
            box.available.setRight(box.available.right()
                                   - style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, tool));
        return box;
    }

    // Filled by hand because the buttons' own initStyleOption() is protected. Features such as the
    // menu mark must be set before the style is asked for the contents, as it may lay the button
    // out by them.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
        box.available = style->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        box.needed.rwidth() += iconWidth(push);
        // The menu arrow shares the contents rectangle with the text, so its width counts as
        // needed.
        if (push->menu())
            box.needed.rwidth() += style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, push);
    } else if (qobject_cast<const QCheckBox*>(button)) {
        // The contents rectangle leaves out the check mark's box, so only icon and text have to
        // fit in it.
        box.available = style->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
        box.needed.rwidth() += iconWidth(button);
    } else if (qobject_cast<const QRadioButton*>(button)) {
        box.available = style->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        box.needed.rwidth() += iconWidth(button);
    }
    return box;
}

std::optional<TextBox> lineEditBox(const QLineEdit* edit)
{
    // An empty edit shows its placeholder, which can be cut off just as well.
    const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (text.isEmpty())
        return std::nullopt;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    TextBox box;
    box.text = text;
    box.available = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit) - edit->textMargins();
    box.needed = QSize(0, edit->fontMetrics().height());
    box.widthMayShrink = true;
    return box;
}

std::optional<TextBox> clampedBox(const LineClampedLabel* label)
{
    if (label->text().isEmpty())
        return std::nullopt;
    TextBox box;
    box.text = label->text();
    box.available = label->contentsRect();
    // Its last line is elided to the width; the lines it keeps must have their height.
    box.needed = QSize(0, label->heightForWidth(label->width()));
    box.widthMayShrink = true;
    return box;
}

std::optional<TextBox> measuredBox(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return labelBox(label);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return buttonBox(button);
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return lineEditBox(edit);
    // qobject_cast works only on classes with a meta-object of their own, hence the dynamic cast
    // here.
    if (const auto* clamped = dynamic_cast<const LineClampedLabel*>(widget))
        return clampedBox(clamped);
    return std::nullopt;
}

std::optional<TextBox> textBox(const QWidget* widget)
{
    std::optional<TextBox> box = measuredBox(widget);
    // Only the width is excused; an eliding widget that is too low is still reported.
    if (box && elidesOnPurpose(widget))
        box->widthMayShrink = true;
    return box;
}

// Where the text lies: its needed size placed in the available area by the widget's
// alignment, never beyond the area.
QRect inkRect(const QWidget* widget, const TextBox& box)
{
    // Buttons keep the centred default. Line edits and clamped labels count as filling their whole
    // area: their needed width is 0, so an aligned rectangle would be empty and could never be cut
    // or overlap.
    Qt::Alignment align = Qt::AlignCenter;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        align = label->alignment();
    else if (qobject_cast<const QLineEdit*>(widget) || dynamic_cast<const LineClampedLabel*>(widget))
        return box.available;
    // Text too big for its own box is reported by the size check; bounding it here keeps that
    // excess from also counting against neighbours.
    const QSize size = box.needed.boundedTo(box.available.size());
    return QStyle::alignedRect(widget->layoutDirection(), align, size, box.available);
}

bool isScrollViewport(const QWidget* widget)
{
    // A widget without a parent gives a null area and so false. Comparing with viewport() keeps
    // the area's other children, such as its scroll bars, from matching.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

struct Shown {
    const QWidget* widget;
    QString name;
    QRect ink; // in the root's coordinates, cut to what the scroll areas show
};

} // namespace

// The root must not be null. Findings come widget by widget, the size first and then the cuts from
// the nearest ancestor outwards, with all overlaps at the end.
QStringList TextClipping::findings(const QWidget* root)
{
    QStringList found;
    QList<Shown> shown;
    // findChildren() returns descendants only, so the root is put in by hand to have its own text
    // checked.
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<QWidget*>())
        widgets.append(child);

    for (const QWidget* widget : widgets) {
        // A child that is a window of its own, such as a dialog or menu, is not laid out inside
        // the root, so its position could not be compared.
        if (!widget->isVisible() || widget->window() != root->window())
            continue;
        const std::optional<TextBox> box = textBox(widget);
        if (!box)
            continue;
        const QString name = describe(widget, box->text);
        const QSize room = box->available.size();
        // An exact fit passes. A text of 120x16 in a room of 100x16 is a finding, unless its width
        // may shrink.
        if ((!box->widthMayShrink && box->needed.width() > room.width())
            || (!box->heightMayShrink && box->needed.height() > room.height()))
            found << QStringLiteral("%1 needs %2 but has %3").arg(name, sizeText(box->needed), sizeText(room));

        // Walk up to the root, cutting the text to each ancestor; inside a scroll area the
        // viewport hides what is scrolled away, which is not clipping.
        QRect ink = inkRect(widget, *box);
        bool scrolls = false;
        for (const QWidget* inner = widget; inner != root; inner = inner->parentWidget()) {
            const QWidget* parent = inner->parentWidget();
            if (!parent)
                break;
            // pos() is relative to the parent, so the move must come before the comparison with
            // the parent's rectangle.
            ink.translate(inner->pos());
            // Once set, this stays set for all further ancestors: the text is still cut to them,
            // but no longer reported.
            scrolls = scrolls || isScrollViewport(parent);
            const QRect kept = ink.intersected(parent->rect());
            // Text at 90,5 of size 40x16 in a 100x30 parent keeps 10x16 and is reported. Text
            // already cut away entirely is empty and is not reported again.
            if (!scrolls && !ink.isEmpty() && kept != ink)
                found << QStringLiteral("%1 is cut off by %2 (text at %3,%4 %5, room %6)")
                             .arg(name, describe(parent, QString()))
                             .arg(ink.x())
                             .arg(ink.y())
                             .arg(sizeText(ink.size()), sizeText(parent->size()));
            // Only what is left goes on, so an outer ancestor is not blamed for a cut made further
            // in.
            ink = kept;
        }
        shown.append({widget, name, ink});
    }

    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Starting after i takes each pair once and never sets a widget against itself.
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const Shown& a = shown.at(i);
            const Shown& b = shown.at(j);
            // A text widget nested in another lies over it by design, so such a pair is no
            // overlap.
            if (a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget))
                continue;
            // Touching is allowed: a text 40 pixels wide at x 0 and another at x 40 share no
            // pixel.
            const QRect overlap = a.ink.intersected(b.ink);
            if (!overlap.isEmpty())
                found << QStringLiteral("%1 overlaps %2 (%3 at %4,%5)")
                             .arg(a.name, b.name, sizeText(overlap.size()))
                             .arg(overlap.x())
                             .arg(overlap.y());
        }
    }
    return found;
}
