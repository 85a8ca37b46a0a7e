// The level keys screen (menu 22), reached from the pause menu: one numbered row per level set,
// each with the set's piece icon and the icons of its keys, bright when collected and dimmed
// when not. The icons come from defs/levelIconInfo.txt, read once in Init; what is collected is
// read from the game every frame.
//
//     Icon_Set_1 { icon_1 "quarryKeyIcon" }
//     quarryKeyIcon { pic "gfx/hud/h_key_quarry.tga" hubID 1 bitNum 0 }
//
// One static instance registered at its id. Main thread only.
#pragma once

#include "framework/array.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/ui/menuBase.h"
#include "renderer/texture.h"
#include "rhi/rhiResource.h"

class zanMenuLevelKeys : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuLevelKeys);

  public:
    static constexpr int NUM_SETS = 8;
    static constexpr const char *FILE_NAME = "defs/levelIconInfo.txt";

    struct levelIconInfo_t {
        // Index into the game's hub table, -1 for none. An index rather than a pointer: the
        // table is rebuilt whenever the map definitions are read again.
        int hub = -1;
        zanRefCountPtr<zanTexture> pic;
        // The bit of the hub's collected keys that stands for this key.
        int bitNum = 0;
    };

    // One icon as Display draws it: at (x, y) in the 320 x 240 screen, at half its size.
    struct drawnIcon_t {
        zanTexture *pic;
        float x;
        float y;
        bool bright;
    };

    zanMenuLevelKeys() = default;
    explicit zanMenuLevelKeys(int id) : zanMenuBase(id) {}

    // Reads the icon sets and makes the back row.
    void Init() override;
    // Lets the pictures go while the renderer is still up.
    void Shutdown() override;
    void Display() override;
    void Update() override;

    static void OnSelect(zanMenuObject *item);

    // Every icon of the eight rows with where it goes and whether it is collected: the piece
    // icons (only while the game has "riftPieceFlags"), then each set's keys that have a hub and
    // a picture.
    template <class F> void ForEachIcon(F draw) const;

    zanArray<levelIconInfo_t> sets[NUM_SETS];
    zanRefCountPtr<zanTexture> pieceIcon;

  private:
    void ReadSets();
};

template <class F> void zanMenuLevelKeys::ForEachIcon(F draw) const {
    zanGameInterface *game = zanGame::cLocal;
    if (game == nullptr) {
        return;
    }
    int pieces = 0;
    const bool hasPieces = game->Defs().gameVars.GetInt("riftPieceFlags", pieces, 0);
    const zanArray<hubInfo_t> &hubs = game->Progress().hubs;
    for (int i = 0; i < NUM_SETS; i++) {
        const float y = static_cast<float>(i * 20 + 39);
        if (hasPieces) {
            draw(drawnIcon_t{pieceIcon.Get(), 110.0f, y, ((static_cast<unsigned>(pieces) >> i) & 1u) != 0});
        }
        for (unsigned m = 0; m < sets[i].Length(); m++) {
            const levelIconInfo_t &icon = sets[i][m];
            if (icon.hub < 0 || static_cast<unsigned>(icon.hub) >= hubs.Length() || !icon.pic) {
                continue;
            }
            const auto keys = static_cast<unsigned>(hubs[static_cast<unsigned>(icon.hub)].keyBits);
            draw(drawnIcon_t{icon.pic.Get(), static_cast<float>(m * 20 + 138), y,
                             ((keys >> icon.bitNum) & 1u) != 0});
        }
    }
}
