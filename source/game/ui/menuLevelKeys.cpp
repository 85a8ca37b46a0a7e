// The level keys screen: its icon sets read from the definition file, and the rows drawn from the
// game's collected keys and pieces.
#include "game/ui/menuLevelKeys.h"

#include "core/defManager.h"
#include "framework/log.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "renderer/renderScreen.h"

#include <cstdio>

// Turns a definition file into arrays of icons and draws them against the game's progress, which
// is looked up again at each drawing. Init calls ReadSets to fill one array per set with pictures,
// hub indices and key bits; Display then walks them through ForEachIcon and picks bright or dim
// for each icon. Shutdown drops the pictures again.
ZAN_DEFINE_CLASS(zanMenuLevelKeys, zanMenuBase);
zanMenuLevelKeys local_zanMenuLevelKeys(MENU_LEVELKEYS);

namespace {

// ForEachIcon shifts a 32-bit word by the key's bit number, and a shift by a negative count or by
// 32 and more is undefined in C++, so ReadSets lets 0 to 31 through.
constexpr int KEY_BITS = 32;

// Joins alpha to the colour with OR, so the colour's own top byte must be zero and alpha must lie
// in 0 to 1. Alpha 0.5 gives 127, which turns 0x32ff32 into 0x7f32ff32.
uint32_t Faded(float alpha, uint32_t rgb) {
    return (static_cast<uint32_t>(static_cast<int>(alpha * 255.0f)) << 24) | rgb;
}

} // namespace

void zanMenuLevelKeys::ReadSets() {
    zanDefManager defs;
    defs.LoadFile(FILE_NAME);
    // The hub table has to be filled before this runs: with no hubs every icon keeps hub -1 and
    // ForEachIcon skips it.
    const int numHubs = static_cast<int>(zanGame::cLocal->Progress().hubs.Length());
    for (int n = 1; n <= NUM_SETS; n++) {
        zanArray<levelIconInfo_t> &set = sets[n - 1];
        set.Empty();
        char name[32];
        snprintf(name, sizeof(name), "Icon_Set_%i", n);
        const zanDict *block = defs.GetEntry(name);
        zanArray<zanStr> icons;
        if (block == nullptr || !block->GetStringList("icon", icons) || icons.Length() == 0) {
            continue;
        }
        for (unsigned m = 0; m < icons.Length(); m++) {
            // Pushed before the entry is checked, so that set[m] keeps matching icons[m]. A bad
            // entry stays without a picture and is not drawn, but it holds its column: if icon 1
            // fails, icon 2 still lands at 2 * 20 + 138 = 178.
            set.Push(levelIconInfo_t());
            const zanDict *iconBlock = defs.GetEntry(icons[m]);
            if (iconBlock == nullptr) {
                continue;
            }
            levelIconInfo_t &icon = set[m];
            zanStr pic;
            iconBlock->GetString("pic", pic);
            int bitNum = 0;
            int hubID = 0;
            iconBlock->GetInt("bitNum", bitNum, 0);
            iconBlock->GetInt("hubID", hubID, 0);
            // A bit outside the hub's key word names no key.
            if (bitNum < 0 || bitNum >= KEY_BITS) {
                zan::cLog->Warning(
                    "zanMenuLevelKeys::Init: %s: icon \"%s\" has bitNum %i outside 0..%i, ignored\n",
                    FILE_NAME, icons[m].c_str(), bitNum, KEY_BITS - 1);
                continue;
            }
            icon.pic = zanRender::g_cTextureResources.LoadTextureFromFile(pic, RTC_CLAMP_TO_EDGE, RTF_LINEAR);
            icon.bitNum = bitNum;
            if (hubID >= 0 && hubID < numHubs) {
                icon.hub = hubID;
            }
        }
    }
}

void zanMenuLevelKeys::Init() {
    zanMenuBase::Init();
    ReadSets();
    AddButton("$str_059", 50.0f, 273.333f, 270.0f, 291.333f, OnSelect);
    pieceIcon = zanRender::g_cTextureResources.LoadTextureFromFile("gfx/hud/h_rifticon.tga",
                                                                   RTC_CLAMP_TO_EDGE, RTF_LINEAR);
}

void zanMenuLevelKeys::Shutdown() {
    // The menu is a static object, so without this the textures would stay referenced until the
    // program ends.
    for (zanArray<levelIconInfo_t> &set : sets) {
        set.Empty();
    }
    pieceIcon.Release();
    zanMenuBase::Shutdown();
}

void zanMenuLevelKeys::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuLevelKeys::OnSelect(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}

void zanMenuLevelKeys::Display() {
    zanRender::cScreen->SetOrtho(false, 320.0f, 240.0f);
    DrawHighLightBox(50.0f, 15.0f, 270.0f, 225.0f, 0, 0, 0, 150, 1.0f, false);
    const uint32_t top = Faded(alpha, 0x32ff32);
    const uint32_t bottom = Faded(alpha, 0x32ffff);
    zanMenuLocal::DrawBigString(zanMenuLocal::Translate("$str_102"), 160.0f, 19.0f, 0.5f, true, top, bottom);
    for (int i = 0; i < NUM_SETS; i++) {
        char number[16];
        snprintf(number, sizeof(number), "%i", i + 1);
        // The same row formula as in ForEachIcon, 39 for the first row and 179 for the eighth;
        // change both together or the numbers leave their icons.
        zanMenuLocal::DrawBigString(number, 82.0f, static_cast<float>(i * 20 + 39), 0.5f, false, top, bottom);
    }
    const auto bright = static_cast<unsigned char>(static_cast<int>(alpha * 255.0f));
    const auto dim = static_cast<unsigned char>(static_cast<int>(alpha * 200.0f));
    ForEachIcon([&](const drawnIcon_t &icon) {
        // ForEachIcon checks the key pictures but passes pieceIcon on as it is, so a null can
        // arrive here.
        if (icon.pic == nullptr) {
            return;
        }
        const float w = static_cast<float>(icon.pic->GetImageWidth()) * 0.5f;
        const float h = static_cast<float>(icon.pic->GetImageHeight()) * 0.5f;
        if (icon.bright) {
            zanRender::cScreen->DrawTexture(icon.pic, icon.x, icon.y, 255, 255, 255, bright, w, h);
        } else {
            zanRender::cScreen->DrawTexture(icon.pic, icon.x, icon.y, 55, 55, 255, dim, w, h);
        }
    });
    // The button was laid out on a height of 320, not 240: its top at 273.333 falls at 205 of 240,
    // inside the box that ends at 225.
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    if (selectedIndex >= 0 && static_cast<unsigned>(selectedIndex) < items.Length()) {
        DrawSelectionBar(50.0f, items[static_cast<unsigned>(selectedIndex)]->y1 - 4.0f, 220.0f, 24.0f, 150);
    }
    DrawItems();
}
