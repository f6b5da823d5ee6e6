#include "services/understanding/ProjectChatRouter.h"

namespace ProjectChatRouter {

const QList<NicknamePair>& nicknameSearchPairs()
{
    static const QList<NicknamePair> pairs{
        {{"tone gen", "tone generator", "tonegen", "tomne gen", "tomne generator"}, "tone generator"},
        {{"business calculator", "business cal", "businesscalc"}, "business calculator"},
        {{"bittorrent", "bit torrent", "torrent client", "torrent app"}, "bittorrent"},
        {{"all features", "allfeaturesliek", "all features liek"}, "bittorrent"},
        {{"advanced calculator", "scientific calculator"}, "advanced calculator"},
        {{"sound record", "sound recorder", "soundrec", "voice recorder", "voicerec"}, "voice recorder"},
        {{"duzive", "duzive app", "duzive studio"}, "duzive"},
        {{"my orbitel", "orbitel app"}, "orbitel"},
        {{"servo test", "servo sketch"}, "servo"},
    };
    return pairs;
}

} // namespace ProjectChatRouter
