// Music: the piece of a lookup number, in the arranged or the classic soundtrack.
#include "audio/music.h"
#include "framework/binFile/binFile.h"
#include "game/play/game.h"

namespace {

void AltSoundTrackChanged(zanCvar &) {
    if (zanGame::cLocal != nullptr) {
        zanGame::cLocal->PlayMusic(-2);
    }
}

zanCvar cvarAltSoundTrack("g_altsoundtrack", CVF_BOOL | CVF_CONFIG, "0",
                          "Select the classic or arranged version of the soundtrack", AltSoundTrackChanged);

} // namespace

void zanGameLocal::PlayMusic(int index) {
    // Holds the last number that reached a usable path, so that -2 can start that piece again. The
    // initializer runs on the first call alone: a first call with -2 stores -2 here and then ends
    // at the range check.
    static int prevFileID = index;
    if (zan::cMusic == nullptr) {
        return;
    }
    // The old piece stops before the number is checked, so a bad number or an empty path leaves
    // silence while prevFileID keeps the earlier piece.
    zan::cMusic->Stop();
    if (index == -2) {
        index = prevFileID;
    }
    if (index == -1) {
        prevFileID = -1;
        return;
    }
    if (index < 0 || static_cast<unsigned>(index) >= defs.musicLookup.Length()) {
        return;
    }
    const zanStr &path = defs.musicLookup[static_cast<unsigned>(index)];
    if (path.Length() == 0) {
        return;
    }
    prevFileID = index;
    zanStr chosen = path;
    if (path.Contains("music/") && cvarAltSoundTrack.GetBool()) {
        zanStr folder = path;
        folder.StripFile();
        zanStr name = path;
        name.StripPath();
        // A path music/a.ogg leads to music/pc/a.ogg, which replaces it only when that file
        // exists.
        zanStr alternative = zanStr::Format("%s/pc/", folder.c_str());
        alternative += name;
        alternative.NormalizeSlashesEx();
        zanStr full;
        if (zanStr::FormatCheckedPath(alternative.c_str(), full) && zanBinFile::Exists(full.c_str())) {
            chosen = alternative;
        }
    }
    zan::cMusic->Play(chosen.c_str(), true);
}
