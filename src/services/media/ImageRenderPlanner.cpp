/*
 * Decides from the wording of a request and the tool arguments how a picture is rendered and what
 * its file is called. plan() works in a fixed order, because each step uses the earlier ones: byte
 * target, format, preset, speed, then the base plan, which a byte target replaces almost entirely.
 * The naming path is separate: option phrases are stripped from the prompt, the words left form a
 * title, and the title becomes a path not yet taken. No state is kept between calls except
 * constant tables built on first use.
 */
#include "services/media/ImageRenderPlanner.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"
#include "services/tools/ToolArguments.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <cmath>

namespace ImageRenderPlanner {

namespace {

// The pattern must hold the number in its first group. Only the first match in the text counts,
// and a pattern or number that cannot be read gives nothing.
std::optional<double> renderNumberBefore(const QString& lower, const char* pattern)
{
    const QRegularExpression re(QString::fromLatin1(pattern));
    if (!re.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = re.match(lower);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> parseTargetMB(const QString& lower)
{
    // Kilobytes are tried first and turned into megabytes, so "500 kb" gives 0.5. If a request
    // names both units, the KB figure wins wherever it stands.
    if (auto kb = renderNumberBefore(lower, "(?i)(\\d+(?:\\.\\d+)?)\\s*kb"))
        return *kb / 1000.0;
    return renderNumberBefore(lower, "(?i)(\\d+(?:\\.\\d+)?)\\s*mb");
}

// A target the cap in bytes cannot hold (not finite, or past 64 bits once in bytes)
// counts as no target.
std::optional<double> usableTarget(std::optional<double> megabytes)
{
    // The limit lies just under 2^63 (about 9.22e18). Converting a larger double to qint64 is
    // undefined, and adjustForTargetMB relies on this check when it makes the cap.
    if (!megabytes || !std::isfinite(*megabytes) || std::abs(*megabytes) * 1'000'000.0 >= 9.2e18)
        return std::nullopt;
    return megabytes;
}

// The first hit wins, so the order is the rule: the explicit argument, two-word phrases, single
// words, the byte target, then wallpaper wording. "a small dog, huge image" is huge because the
// phrase is tested before " small ". The result may be autoSize, which plan() must settle before
// it builds anything.
ImageSizePreset parsePreset(const QString& lower, const QVariantMap& args, std::optional<double> targetMB,
                            std::optional<ImageOutputFormat> format)
{
    // A value that is not text, or text that names no preset, is ignored and the wording decides.
    // "auto" does count as a name and returns at once, so the size words below are then not read.
    if (args.value(QStringLiteral("size_preset")).typeId() == QMetaType::QString) {
        const QString raw = args.value(QStringLiteral("size_preset")).toString().toLower();
        for (ImageSizePreset preset :
             {ImageSizePreset::small, ImageSizePreset::normal, ImageSizePreset::huge, ImageSizePreset::autoSize}) {
            if (raw == toRaw(preset))
                return preset;
        }
    }
    if (KeywordMatch::containsAny(lower, {"small size", "small image", "small photo"}))
        return ImageSizePreset::small;
    if (KeywordMatch::containsAny(lower, {"normal size", "normal image", "normal photo"}))
        return ImageSizePreset::normal;
    if (KeywordMatch::containsAny(lower, {"huge size", "huge image", "huge photo"}))
        return ImageSizePreset::huge;
    if (lower.contains(QLatin1String("kb")))
        return ImageSizePreset::small;
    // The blanks keep longer words out: "smaller" does not match. The second test catches the word
    // at the start of the request, where no blank precedes it.
    if (lower.contains(QLatin1String(" small ")) || lower.startsWith(QLatin1String("small ")))
        return ImageSizePreset::small;
    if (KeywordMatch::containsAny(lower, {" quick ", " fast "}))
        return ImageSizePreset::small;
    if (lower.contains(QLatin1String(" huge ")) || lower.startsWith(QLatin1String("huge ")))
        return ImageSizePreset::huge;
    if (KeywordMatch::containsAny(lower, {" massive ", " 4k "}))
        return ImageSizePreset::huge;
    if (lower.contains(QLatin1String(" normal ")) || lower.startsWith(QLatin1String("normal ")))
        return ImageSizePreset::normal;
    // Reached only if no size word matched: 3 MB is still small, 12 MB still normal, anything
    // above is huge.
    if (targetMB) {
        if (*targetMB <= 3)
            return ImageSizePreset::small;
        return *targetMB <= 12 ? ImageSizePreset::normal : ImageSizePreset::huge;
    }
    // A looser test for JPEG requests, without the blanks: "a cat as jpg, small" ends in the word
    // and so was missed above, but counts here.
    if (format == ImageOutputFormat::jpeg && KeywordMatch::containsAny(lower, {"small", "quick", "kb"}))
        return ImageSizePreset::small;
    return ImageSizePlanner::wantsWallpaper4K(lower) ? ImageSizePreset::huge : ImageSizePreset::autoSize;
}

std::optional<QString> parseSpeed(const QString& lower)
{
    // Haste wins over quality when both are asked for: "best quality but asap" gives fast.
    if (KeywordMatch::containsAny(lower, {"quick", "fast", "asap"}))
        return QStringLiteral("fast");
    if (KeywordMatch::containsAny(lower, {"slow", "best quality", "max quality"}))
        return QStringLiteral("slow");
    return std::nullopt;
}

ImageRenderPlan basePlan(ImageSizePreset preset, std::optional<ImageOutputFormat> format, std::optional<double> targetMB)
{
    ImageRenderPlan plan;
    plan.preset = preset;
    switch (preset) {
    case ImageSizePreset::normal:
        // The values are matched to the fields by position: preset, render size, target size,
        // steps, format, quality, cap, minutes, suffix. Adding or moving a field in
        // ImageRenderPlan means changing each of these lists.
        plan = {preset, 768, 432, 1920, 1080, 18,
                targetMB && *targetMB > 8 ? ImageOutputFormat::png : ImageOutputFormat::jpeg, 88, std::nullopt,
                QStringLiteral("2–3 min GPU · 10–15 min CPU"), QStringLiteral(", detailed widescreen 16:9, sharp focus")};
        break;
    case ImageSizePreset::huge:
        plan = {preset, 1344, 768, 3840, 2160, 26, ImageOutputFormat::png, 92, std::nullopt,
                QStringLiteral("5–8 min GPU · 20–40 min CPU"),
                QStringLiteral(", ultra detailed 8k uhd, cinematic widescreen 16:9, wallpaper")};
        break;
    // Small and an unsettled autoSize share this branch, and the plan then says small.
    default:
        plan = {ImageSizePreset::small, 512, 512, 512, 512, 12, ImageOutputFormat::jpeg, 82, std::nullopt,
                QStringLiteral("1–2 min GPU · 4–8 min CPU"), QStringLiteral(", high quality photo")};
        break;
    }
    // A format the user named replaces the preset's own choice.
    if (format)
        plan.format = *format;
    return plan;
}

// Picks a tier by the target in megabytes, which sets the preset, sizes, steps and quality anew.
// From `base` come only the prompt suffix and, in the top tier, a wish for JPEG. A target of 5
// falls in the tier up to 8: rendered at 640×640, delivered at 1280×1280, 16 steps, JPEG. The
// tiers are tested in rising order, so each needs only its upper bound.
ImageRenderPlan adjustForTargetMB(const ImageRenderPlan& base, double m)
{
    ImageRenderPlan plan;
    if (m <= 0.25)
        plan = {ImageSizePreset::small, 384, 384, 512, 512, 8, ImageOutputFormat::jpeg, 72, {},
                QStringLiteral("30s–2 min GPU · 3–6 min CPU"), {}};
    else if (m <= 3)
        plan = {ImageSizePreset::small, 512, 512, 640, 640, 10, ImageOutputFormat::jpeg, 78, {},
                QStringLiteral("1–2 min GPU · 4–8 min CPU"), {}};
    else if (m <= 8)
        plan = {ImageSizePreset::normal, 640, 640, 1280, 1280, 16, ImageOutputFormat::jpeg, 85, {},
                QStringLiteral("2–3 min GPU · 8–12 min CPU"), {}};
    else if (m <= 15)
        plan = {ImageSizePreset::normal, 768, 432, 1920, 1080, 20,
                m <= 10 ? ImageOutputFormat::jpeg : ImageOutputFormat::png, 88, {},
                QStringLiteral("3–4 min GPU · 10–15 min CPU"), {}};
    else if (m <= 25)
        plan = {ImageSizePreset::huge, 1024, 576, 2560, 1440, 22, ImageOutputFormat::png, 90, {},
                QStringLiteral("4–6 min GPU · 15–25 min CPU"), {}};
    else
        plan = {ImageSizePreset::huge, 1344, 768, 3840, 2160, 26,
                base.format == ImageOutputFormat::jpeg ? ImageOutputFormat::jpeg : ImageOutputFormat::png, 92, {},
                QStringLiteral("5–8 min GPU · 20–40 min CPU"), {}};
    plan.qualitySuffix = base.qualitySuffix;
    // The cap uses decimal megabytes: "250 kb" arrives as 0.25 and becomes 250,000 bytes. The cast
    // fits because plan() passes only targets that went through usableTarget.
    plan.targetMaxBytes = qint64(m * 1'000'000);
    return plan;
}

// Words that ask for a picture or describe its settings, not its subject. They must be lower-case,
// as photoTitle lower-cases the text before it looks them up.
const QSet<QString>& titleStopWords()
{
    static const QSet<QString> words{
        QStringLiteral("create"), QStringLiteral("make"),     QStringLiteral("generate"), QStringLiteral("show"),
        QStringLiteral("draw"),   QStringLiteral("me"),       QStringLiteral("a"),        QStringLiteral("an"),
        QStringLiteral("the"),    QStringLiteral("please"),   QStringLiteral("photo"),    QStringLiteral("picture"),
        QStringLiteral("image"),  QStringLiteral("pic"),      QStringLiteral("file"),     QStringLiteral("size"),
        QStringLiteral("small"),  QStringLiteral("normal"),   QStringLiteral("huge"),     QStringLiteral("quick"),
        QStringLiteral("fast"),   QStringLiteral("slow"),     QStringLiteral("jpeg"),     QStringLiteral("jpg"),
        QStringLiteral("png"),    QStringLiteral("webp"),     QStringLiteral("format"),   QStringLiteral("open"),
        QStringLiteral("it"),     QStringLiteral("for"),      QStringLiteral("after"),    QStringLiteral("creating"),
        QStringLiteral("when"),   QStringLiteral("done"),     QStringLiteral("finished"), QStringLiteral("view"),
        QStringLiteral("preview"), QStringLiteral("new")};
    return words;
}

} // namespace

QString withoutOptionPhrases(const QString& prompt)
{
    // Compiled once, on the first call. The patterns run one after the other on what the earlier
    // ones left: "huge photo of a cat as png" first loses "huge photo", then "as png", and " of a
    // cat " remains. Callers tidy the blanks.
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const char* pattern : {"(?i)\\b\\d+\\s*kb\\b", "(?i)\\b\\d+\\s*mb\\b",
                                    "(?i)\\b(huge|normal|small|quick|fast|slow)\\s+(image|photo|pic|picture|size)\\b",
                                    "(?i)\\b(image|photo|pic)\\s+(size\\s+)?(huge|normal|small|quick|fast)\\b",
                                    "(?i)\\bmake\\s+it\\s+(huge|normal|small|quick|fast|slow)\\b",
                                    "(?i)\\b(as|in|use)\\s+(jpeg|jpg|png|webp)\\b", "(?i)\\b(jpeg|jpg|png|webp)\\s+format\\b",
                                    "(?i)\\b\\d+\\s*x\\s*\\d+\\b", "(?i)\\btarget\\s+\\d+\\s*mb\\b"}) {
            QRegularExpression re(QString::fromLatin1(pattern));
            if (re.isValid())
                list.append(re);
        }
        return list;
    }();
    QString text = prompt;
    for (const QRegularExpression& re : patterns)
        text.remove(re);
    return text;
}

ImageRenderPlan plan(const QString& prompt, const QVariantMap& args)
{
    const QString lower = prompt.toLower();
    std::optional<double> targetMB = usableTarget(parseTargetMB(lower));
    // A size in the prompt goes before the argument, which is read only if the prompt has none or
    // an unusable one.
    if (!targetMB)
        targetMB = usableTarget(ToolExecutor::floating(args, QStringLiteral("target_mb")));
    const QVariant formatArg = args.value(QStringLiteral("format"));
    std::optional<ImageOutputFormat> format = parseImageOutputFormat(
        formatArg.typeId() == QMetaType::QString ? std::optional<QString>(formatArg.toString()) : std::nullopt);
    // For the format it is the other way round: the argument goes first and the wording only fills
    // in.
    if (!format)
        format = imageOutputFormatFromPrompt(lower);
    ImageSizePreset preset = parsePreset(lower, args, targetMB, format);
    const QVariant speedArg = args.value(QStringLiteral("speed"));
    const std::optional<QString> speed
        = speedArg.typeId() == QMetaType::QString ? std::optional<QString>(speedArg.toString().toLower()) : parseSpeed(lower);
    // Speed outranks the preset, even one given as size_preset: fast with "huge" ends up small. A
    // speed argument of any other text leaves the preset alone, and the prompt's own speed words
    // are then not looked at.
    if (speed == QLatin1String("fast"))
        preset = ImageSizePreset::small;
    else if (speed == QLatin1String("slow"))
        preset = ImageSizePreset::huge;
    else if (preset == ImageSizePreset::autoSize)
        preset = ImageSizePlanner::wantsWallpaper4K(lower) ? ImageSizePreset::huge : ImageSizePreset::small;

    const ImageRenderPlan base = basePlan(preset, format, targetMB);
    // A byte target has the last word: "huge image 2 mb" starts from the huge base but comes out
    // as the small tier, 512×512 delivered at 640×640.
    return targetMB ? adjustForTargetMB(base, *targetMB) : base;
}

QString cleanedPrompt(const QString& prompt)
{
    QString text = withoutOptionPhrases(prompt);
    // A phrase cut from the middle leaves the blank before it and the one after it side by side;
    // the pair becomes one.
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return Text::trimmed(text);
}

// Makes a file-name title from the subject words. "Create a huge photo of a red fox as png" is
// cleaned to "create a of a red fox"; the stop word and the single letters drop out, giving
// "of_red_fox".
QString photoTitle(const QString& prompt)
{
    const QString text = cleanedPrompt(prompt).toLower();

    QStringList kept;
    QString piece;
    // Ends a word: it is kept if it has two letters or more, is no stop word and fewer than six
    // are kept already. The piece is cleared either way, or a dropped word would run into the
    // next.
    auto flush = [&] {
        if (piece.size() >= 2 && !titleStopWords().contains(piece) && kept.size() < 6)
            kept.append(piece);
        piece.clear();
    };
    for (const QChar c : std::as_const(text)) {
        if (c.isLetterOrNumber())
            piece.append(c);
        else
            flush();
    }
    // The last word has no separator after it, so it needs its own flush.
    flush();

    static const QRegularExpression notTitle(QStringLiteral("[^a-z0-9_]"));
    QString title = kept.join(QLatin1Char('_'));
    // Letters outside a-z pass the split above but are removed here, so "für" becomes "fr".
    title.remove(notTitle);
    // Too little text, such as an empty prompt, falls back to "photo"; long titles are cut at 42
    // characters.
    return title.size() <= 2 ? QStringLiteral("photo") : title.left(42);
}

QString uniqueSavePath(const QString& prompt, ImageOutputFormat format, const QString& outputDir)
{
    // Title, local time to the second and four random hex digits, so two requests for the same
    // subject in one second rarely meet. Each call gives a different path: a caller that shows the
    // name and later writes the file must keep the first result.
    const QString stem = photoTitle(prompt) + QLatin1Char('_')
        + Clock::shared().now().toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QLatin1Char('_')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toLower();
    const QString ext = QLatin1Char('.') + extension(format);
    QString candidate = PathText::join(outputDir, stem + ext);
    // If the name is taken all the same, _1, _2 and so on are tried until one is free. No file is
    // created here, so the path is not reserved.
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = PathText::join(outputDir, stem + QLatin1Char('_') + QString::number(n) + ext);
    return candidate;
}

} // namespace ImageRenderPlanner

namespace ImageSizePlanner {

bool wantsWallpaper4K(const QString& lower)
{
    // Signs of a small or hasty picture are tested first and win: "quick 4k wallpaper" gives
    // false. The text must already be lower-case.
    if (KeywordMatch::containsAny(lower, {"kb", "small", "quick", "fast", "1mb", "1 mb", "2mb", "2 mb"}))
        return false;
    return KeywordMatch::containsAny(lower, {"wallpaper", "desktop background", "background image", "4k", "widescreen",
                                             "ultrawide", "16:9"});
}

} // namespace ImageSizePlanner
