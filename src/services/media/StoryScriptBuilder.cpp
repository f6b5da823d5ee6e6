/*
 * Turns a topic into the ordered scenes of a story video, each a narration with a picture prompt.
 * scenes() looks for a built-in keyword first and leaves other topics to genericScenes, which
 * works from the sentences or, when they are too few, from numbered chapters. Each way gives at
 * least four scenes, even for an empty topic, so a caller has something to render.
 */
#include "services/media/StoryScriptBuilder.h"

#include "platform/Text.h"

namespace StoryScriptBuilder {

namespace {

// The life of the Buddha, from the birth to the sending out of the first disciples.
const char* const kBuiltInKeywords[] = {"siddhartha", "buddha"};

// Ten scenes in story order, copied out whole by scenes(); their position here is their position
// in the video.
const StoryScene kBuiltInStory[] = {
    {"Siddhartha was born a prince in the Lumbini garden, and a sage foretold a life of great renown.",
     "photorealistic royal garden at dawn in ancient Nepal, newborn prince, serene and hopeful"},
    {"Raised behind palace walls, the young prince knew only comfort, music and shaded lotus ponds.",
     "photorealistic opulent palace courtyard with lotus ponds, musicians, golden afternoon light"},
    {"Riding beyond the gates, he met an old man, a sick man, a corpse and a calm wandering monk.",
     "photorealistic dusty village road, prince on a chariot, old and sick men, somber mood"},
    {"One night he left his sleeping wife and son, cut his hair and walked into the forest to seek.",
     "photorealistic moonlit forest edge, lone figure with shorn hair, quiet resolve"},
    {"For six years he fasted with the ascetics, until his body was little more than skin and bone.",
     "photorealistic gaunt ascetics meditating in a barren forest, harsh light, austere mood"},
    {"Taking a bowl of rice milk from Sujata, he chose a middle way between pleasure and pain.",
     "photorealistic riverside village, young woman offering a bowl of rice milk, gentle warmth"},
    {"Beneath the Bodhi tree he sat through the night and rose at dawn as the Buddha, awakened.",
     "photorealistic great fig tree at sunrise, meditating monk, luminous and peaceful"},
    {"In the deer park at Sarnath he gave his first sermon to the five companions of his fasting.",
     "photorealistic deer park at Sarnath, teacher and five listening monks, calm reverent mood"},
    {"For decades he walked the roads of the Ganges plain, teaching kings, merchants and outcasts.",
     "photorealistic Ganges plain road, robed teacher among crowds of all ranks, warm daylight"},
    {"He sent his disciples out along every road: go forth for the good and happiness of the many.",
     "photorealistic crossroads at dawn, monks setting out in all directions, uplifting mood"},
};

QList<StoryScene> genericScenes(const QString& topic)
{
    QList<QString> sentences;
    // Every full stop cuts, also one inside a number: "Version 3.5 wins" gives "Version 3" and "5
    // wins". Question and exclamation marks do not cut, and an ellipsis adds no empty pieces.
    for (const QString& piece : topic.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        // Blanks go from both ends; line breaks stay.
        const QString sentence = Text::trimmed(piece, Text::CharacterSet::Whitespaces);
        if (!sentence.isEmpty())
            sentences.append(sentence);
    }
    QList<StoryScene> result;
    // There is no upper limit here: thirty sentences make thirty scenes. The split took the full
    // stops away, so the narration gets its own back, while the picture prompt goes without.
    if (sentences.size() >= 4) {
        for (const QString& sentence : sentences)
            result.append({sentence + QLatin1Char('.'),
                           QStringLiteral("photorealistic cinematic scene: ") + sentence
                               + QStringLiteral(", dramatic lighting, 8k")});
        return result;
    }
    // With three sentences or fewer the pieces are dropped and the uncut topic goes into each
    // chapter. Counting starts at 1 because the number is spoken.
    for (int i = 1; i <= 8; ++i) {
        const QString n = QString::number(i);
        result.append({QStringLiteral("Chapter ") + n + QStringLiteral(" of ") + topic + QStringLiteral(". This is part ")
                           + n + QStringLiteral(" of an epic visual story brought to life with AI."),
                       QStringLiteral("photorealistic cinematic scene ") + topic + QStringLiteral(" part ") + n
                           + QStringLiteral(", dramatic lighting, detailed, 8k")});
    }
    return result;
}

} // namespace

QList<StoryScene> scenes(const QString& topic)
{
    const QString lower = topic.toLower();
    for (const char* keyword : kBuiltInKeywords) {
        // A substring test, so "The Buddha's life" matches but "Buddhism" does not. One keyword is
        // enough, and the rest of the topic is then ignored.
        if (lower.contains(QLatin1String(keyword)))
            return QList<StoryScene>(std::begin(kBuiltInStory), std::end(kBuiltInStory));
    }
    return genericScenes(topic);
}

} // namespace StoryScriptBuilder
