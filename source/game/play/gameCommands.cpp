// The gameplay console commands: map loading, the cheats, warps, save and load, and the menu
// input commands that keys are bound to. The first cheat of a run warns once that achievements
// are off and sets the store's cheats-used flag, before the cheat takes effect.
#include "core/cmd.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "game/base/hudInterface.h"
#include "game/base/playerInterface.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/player/puppet.h"
#include "game/view/automap.h"
#include "game/world/worldObject.h"
#include "social/socialManager.h"

#include <cstdlib>

namespace {

// Dereferences the pointer without a test, so commands may run only while zanGame::cLocal is set.
zanGameInterface &Game() {
    return *zanGame::cLocal;
}

// Looks at the state that is running, not at PendingState(), so a map change that is still queued
// does not count as the end of play.
bool InPlay() {
    return Game().State() == GS_PLAY;
}

// In play, with a body.
zanPlayer *PlayerWithBody() {
    zanPlayer *player = zanGame::cPlayer;
    return InPlay() && player != nullptr && player->Body() != nullptr ? player : nullptr;
}

// Null when there is no play, no body, or a body of another class. The InstanceOf test is what
// makes the cast below valid.
zanWorldObject *BodyObject() {
    zanPlayer *player = PlayerWithBody();
    if (player == nullptr || !player->Body()->InstanceOf(&zanWorldObject::info)) {
        return nullptr;
    }
    return static_cast<zanWorldObject *>(player->Body());
}

// The body of the player in play, when it is the player's own body class.
zanPuppet *Puppet() {
    zanPlayer *player = PlayerWithBody();
    if (player == nullptr || !player->Body()->InstanceOf(&zanPuppet::info)) {
        return nullptr;
    }
    return static_cast<zanPuppet *>(player->Body());
}

// The count includes the command's own name: "map demo" gives 2, so a test for 2 means exactly one
// argument, which is Argv(1).
int Argc() {
    return zan::cCommands->GetArgc();
}

const char *Argv(int index) {
    return zan::cCommands->GetArgv(index);
}

// The cheats-used flag doubles as the "already warned" mark. RunMap does the same marking through
// its own helper, so FCmd_map does not call this.
void Cheat() {
    if (zanSocial::cManager != nullptr && !zanSocial::cManager->CheatsUsed()) {
        zan::cLog->Warning("Cheats have been enabled. All achievements will be disabled.\n");
        zanSocial::cManager->SetCheatsUsed(true);
    }
}

// Does not look at the game state. The toggles that skip the InPlay test print through here as
// well, so zanGame::cPlayloop has to exist outside play too.
void Feedback(const char *text) {
    zanGame::cPlayloop->Print(text, 120);
}

// Flips the game flag and tells its new state.
bool ToggleFlag(int flag, const char *on, const char *off) {
    // The exclusive or touches only the given bit: flags 5 with flag 4 become 1, and the result is
    // false. A second call gives 5 and true again.
    Game().SetGameFlags(Game().GameFlags() ^ flag);
    const bool set = (Game().GameFlags() & flag) != 0;
    Feedback(set ? on : off);
    return set;
}

void FCmd_map() {
    if (Argc() != 2) {
        zan::cLog->Printf("map <filename>\n");
        return;
    }
    // RunMap marks the run as cheated, closes every menu and then queues the map. In play the
    // request goes through the play loop, otherwise straight to the state machine.
    Game().Requests().RunMap(Argv(1));
}

// The cheats on the player's body: in play, with a body. The cheat warning comes first, even when
// the body is not the player's own body class.
zanPuppet *BodyCheat() {
    if (PlayerWithBody() == nullptr) {
        return nullptr;
    }
    Cheat();
    return Puppet();
}

// noclip and god stop the body when they come on, and let it find its sector again when they go.
bool ToggleBodyFlag(zanPuppet *body, uint32_t flag, const char *on, const char *off) {
    // PlayerFlags() hands out a reference, so this writes into the body itself and the next line
    // reads the new value back.
    body->PlayerFlags() ^= flag;
    const bool set = (body->PlayerFlags() & flag) != 0;
    Feedback(set ? on : off);
    if (set) {
        body->vVelocity = zanVec3::vecZero;
    } else {
        body->FindSector(body->vOrigin);
    }
    return set;
}

// The toggle stands on the left of the &&, so the flag flips on each call, while the climb is
// looked at only when noclip has just come on.
void FCmd_noclip() {
    zanPuppet *body = BodyCheat();
    if (body == nullptr) {
        return;
    }
    // A climb put the weapon away; flying off the wall brings it back.
    if (ToggleBodyFlag(body, PF_NOCLIP, "NO CLIPPING ON\n", "NO CLIPPING OFF\n") &&
        body->MoveMode() == PMM_CLIMB) {
        body->StopClimbing();
        zanGame::cPlayer->RaiseWeapon();
    }
}

// Flips the body's bit alone and leaves GF_INVINCIBILITY as it is. The invincibility command
// writes the same PF_GOD bit, so switching that off also ends a god mode started here.
void FCmd_god() {
    if (zanPuppet *body = BodyCheat()) {
        ToggleBodyFlag(body, PF_GOD, "GOD MODE ON", "GOD MODE OFF");
    }
}

void FCmd_fly() {
    Cheat();
    // bugitgo sets the body's fly bit alone, until the body's next tic follows the game's flag
    // again: a "fly" in the same tic starts from what the body does, and lands it.
    if (zanPuppet *body = Puppet()) {
        const bool flying = (body->PlayerFlags() & PF_FLY) != 0;
        // Brings the game's flag in line with the body before the flip below. With the body flying
        // and GF_FLY clear, the flag is set here, ToggleFlag clears it, and SetFlyingState(false)
        // lands the body. Without this step the flip would turn flying on for a body that already
        // flies.
        if (flying != ((Game().GameFlags() & GF_FLY) != 0)) {
            Game().SetGameFlags(Game().GameFlags() ^ GF_FLY);
        }
    }
    const bool on = ToggleFlag(GF_FLY, "FLY MODE ON\n", "FLY MODE OFF\n");
    if (zanPuppet *body = Puppet()) {
        body->SetFlyingState(on);
    }
}

// Works on the player and not on the body's own class, so PlayerWithBody() is enough and the body
// need not be a zanPuppet.
void FCmd_giveweapons() {
    zanPlayer *player = PlayerWithBody();
    if (player == nullptr) {
        return;
    }
    Cheat();
    for (int i = 0; i < player->NumWeapons(); i++) {
        player->GiveWeapon(i, 100);
    }
    Feedback("GOT ALL WEAPONS\n");
}

void FCmd_giveammo() {
    zanPlayer *player = PlayerWithBody();
    if (player == nullptr) {
        return;
    }
    Cheat();
    for (int i = 0; i < player->NumWeapons(); i++) {
        for (bool alt : {false, true}) {
            // A weapon has two ammo slots, asked for with false and true. A slot without ammo
            // returns null and is skipped; ammo shared by several slots would be given once for
            // each of them.
            if (ammoInfo_t *ammo = player->Ammo(i, alt)) {
                player->GiveAmmo(ammo, 100);
            }
        }
    }
    Feedback("GOT AMMO\n");
}

// Calls the body's death handler directly instead of dealing damage. Going through BodyCheat()
// means that this, too, marks the run as cheated.
void FCmd_suicide() {
    if (zanPuppet *body = BodyCheat()) {
        body->OnDeath(nullptr, nullptr);
    }
}

void FCmd_gamespeed() {
    if (Argc() != 2) {
        zan::cLog->Printf("gamespeed <speed (0.0 - 1.0)>\n");
        return;
    }
    Cheat();
    // The 4 is a number of tics. Target and tics go on to gameSpeed.SetTarget, and the game's Tick
    // advances the speed from there.
    Game().SetGameSpeed(static_cast<float>(atof(Argv(1))), 4);
}

// No cheat: it only switches to a weapon the player already owns. Any other choice, the current
// weapon included, is dropped without a message.
void FCmd_weapon() {
    zanPlayer *player = PlayerWithBody();
    if (player == nullptr) {
        return;
    }
    if (Argc() != 2) {
        zan::cLog->Printf("weapon <weapon num>\n");
        return;
    }
    const int weapon = atoi(Argv(1));
    playerSaveState_t state;
    player->GetSaveState(state);
    // The range is tested first, so OwnsWeapon is never asked about an index outside the weapon
    // table.
    if (weapon < 0 || weapon >= player->NumWeapons() || !player->OwnsWeapon(weapon) ||
        weapon == state.currentWeapon) {
        return;
    }
    if (zanGame::cHud != nullptr) {
        // The argument is the wheel's direction, taken against the weapon held before the change:
        // from weapon 2, "weapon 5" passes true and "weapon 1" passes false.
        zanGame::cHud->CycleWeaponWheel(weapon > state.currentWeapon);
    }
    player->ChangeWeapon(weapon);
}

void FCmd_bigheads() {
    Cheat();
    ToggleFlag(GF_BIGHEADS, "big heads on\n", "big heads off\n");
}

void FCmd_tinyenemies() {
    Cheat();
    ToggleFlag(GF_TINYENEMIES, "tiny enemy on\n", "tiny enemy off\n");
}

void FCmd_infiniteammo() {
    Cheat();
    ToggleFlag(GF_INFINITEAMMO, "unlimited ammo on\n", "unlimited ammo off\n");
}

// Unlike the toggles around it, this one does not call Cheat(), so it leaves achievements alone.
void FCmd_rainbowcolors() {
    ToggleFlag(GF_RAINBOWCOLORS, "rainbow colors on\n", "rainbow colors off\n");
}

void FCmd_spiritmode() {
    Cheat();
    const bool on = ToggleFlag(GF_SPIRITMODE, "spirit mode on\n", "spirit mode off\n");
    // Only switching off reaches the player, to end spiritual time there. Outside play just the
    // game flag changes.
    if (!on && InPlay() && zanGame::cPlayer != nullptr) {
        zanGame::cPlayer->CancelSpiritualTime(1.0f);
    }
}

void FCmd_discomode() {
    Cheat();
    ToggleFlag(GF_DISCOMODE, "disco mode on\n", "disco mode off\n");
}

void FCmd_showenemies() {
    Cheat();
    // The automap keeps its own copy of this flag, so both have to be written together.
    zanGame::cAutomap->bShowEnemies = ToggleFlag(GF_SHOWENEMIES, "show enemies on\n", "show enemies off\n");
}

void FCmd_invincibility() {
    Cheat();
    const bool on = ToggleFlag(GF_INVINCIBILITY, "invincibility on\n", "invincibility off\n");
    if (zanPuppet *body = Puppet()) {
        // Sets or clears the bit to match the game flag instead of flipping it. If "god" has
        // already set PF_GOD, a flip would switch it off just as invincibility comes on.
        if (on) {
            body->PlayerFlags() |= PF_GOD;
        } else {
            body->PlayerFlags() &= ~PF_GOD;
        }
    }
}

void FCmd_infinitelives() {
    Cheat();
    ToggleFlag(GF_INFINITELIVES, "infinite lives on\n", "infinite lives off\n");
}

void FCmd_warpcheat() {
    if (!InPlay() || Argc() < 2) {
        return;
    }
    const zanDict *entry = Game().Defs().defMapInfo.GetEntry(zanStr(Argv(1)).Atoi());
    int mapID = 0;
    int tid = 0;
    // Both keys must be present. The lookup ends before Cheat() is called, so a number without a
    // usable entry does not cost the achievements.
    if (entry == nullptr || !entry->GetInt("mapid_1", mapID, 0) || !entry->GetInt("warptid", tid, 0)) {
        return;
    }
    Cheat();
    zanGame::cPlayloop->StartWarp(BodyObject(), tid, mapID);
}

void FCmd_warpboss() {
    if (!InPlay() || Argc() < 2) {
        return;
    }
    zanGameInterface &game = Game();
    const zanDict *entry = game.Defs().defBossWarps.GetEntry(zanStr(Argv(1)).Atoi());
    int hub = 0;
    int map = 0;
    int tid = 0;
    if (entry == nullptr || !entry->GetInt("hubid", hub, 0) || !entry->GetInt("mapnum", map, 0) ||
        !entry->GetInt("warptid", tid, 0)) {
        return;
    }
    // The hub number counts from 0, but the map number below counts from 1. With five map IDs,
    // mapnum 3 becomes index 2, while 0 and 6 are refused.
    if (hub < 0 || hub >= static_cast<int>(game.Progress().hubs.Length())) {
        return;
    }
    hubInfo_t &info = game.Progress().hubs[static_cast<unsigned>(hub)];
    if (map < 1 || map > static_cast<int>(info.mapIDs.Length())) {
        return;
    }
    const unsigned index = static_cast<unsigned>(map - 1);
    // The list of persistent data may be shorter than the list of IDs. Such a map has nothing to
    // clear, and the warp still goes ahead.
    if (index < info.persistData.Length()) {
        mapPersistData_t &data = info.persistData[index];
        // LoadNewMap passes this record to the world when it loads the map, so the kept actor and
        // automap bits must be zeroed before the warp. An empty mask is skipped, which keeps its
        // pointer away from memset.
        for (zanBitMask *mask : {&data.actors, &data.mappedSectors}) {
            if (mask->GetSize() > 0) {
                memset(mask->GetMask(), 0, mask->GetSize());
            }
        }
    }
    // Stored as a game variable so that it outlasts this call; it is not taken back here.
    game.Defs().gameVars.SetAdd("g_resetboss", "1");
    Cheat();
    zanGame::cPlayloop->StartWarp(BodyObject(), tid, info.mapIDs[index]);
}

// Works outside play as well, since GoToMap picks the route that fits the current state. Unlike
// RunMap, it neither closes the menus nor marks cheats.
void FCmd_showcredits() {
    zanStr map;
    if (!Game().Defs().gameVars.GetString("g_creditsmap", map)) {
        return;
    }
    Game().Requests().GoToMap(map);
}

void FCmd_allkeys() {
    if (!InPlay()) {
        return;
    }
    zanGameInterface &game = Game();
    int hubMap = 0;
    int hubTID = 0;
    game.Defs().gameVars.GetInt("g_hubmapid", hubMap, 0);
    game.Defs().gameVars.GetInt("g_hubwarptid", hubTID, 0);
    // Zero is the default for a missing variable, so it counts as "not set". The test comes before
    // any hub is changed: without a destination, no keys are given.
    if (hubMap == 0 || hubTID == 0) {
        return;
    }
    Cheat();
    for (unsigned h = 0; h < game.Progress().hubs.Length(); h++) {
        // Sets the low 16 key bits and zeroes the count of keys left, so that the two agree. This
        // is done for every hub, not just the current one.
        game.Progress().hubs[h].keyBits = 0xFFFF;
        game.Progress().hubs[h].keysLeft = 0;
    }
    zanGame::cPlayloop->StartWarp(BodyObject(), hubTID, hubMap);
}

void FCmd_mapall() {
    if (!InPlay()) {
        return;
    }
    Cheat();
    Game().SetGameFlags(Game().GameFlags() ^ GF_MAPALL);
    // The automap's copy follows the game flag, as with showenemies, but the flip is done by hand
    // and so prints no message.
    zanGame::cAutomap->bMapAll = (Game().GameFlags() & GF_MAPALL) != 0;
}

void FCmd_automap() {
    if (!InPlay()) {
        return;
    }
    zanGame::cAutomap->Toggle();
}

void FCmd_pausegame() {
    if (InPlay()) {
        // This is the play loop's own flag, and the loop goes on being ticked. An open menu
        // instead sets loopBlocked, which keeps the game from calling the loop's Tick.
        zanGame::cPlayloop->bPaused = !zanGame::cPlayloop->bPaused;
    }
}

// The slot the command's argument names; -1, said on the console, for any other text.
int SlotArgument(const char *command, const char *text) {
    char *end = nullptr;
    const long slot = strtol(text, &end, 10);
    // The first test needs at least one digit, the second allows nothing after the number: "3"
    // passes, while "", "3x" and "-1" do not. A number too large for long is clamped by strtol and
    // then fails the range test.
    if (end != text && *end == '\0' && slot >= 0 && slot < zanGameRequests::NUM_SAVE_SLOTS) {
        return static_cast<int>(slot);
    }
    zan::cLog->Warning("%s: \"%s\" is not a slot from 0 to %i\n", command, text,
                       zanGameRequests::NUM_SAVE_SLOTS - 1);
    return -1;
}

void FCmd_savegame() {
    if (PlayerWithBody() == nullptr) {
        return;
    }
    if (Argc() != 2) {
        zan::cLog->Printf("savegame <slot>\n");
        return;
    }
    const int slot = SlotArgument("savegame", Argv(1));
    if (slot >= 0) {
        Game().Requests().SaveGame(slot);
    }
}

// Like saving, loading needs a player with a body in play; otherwise the command returns silently,
// before even its usage line.
void FCmd_loadgame() {
    if (PlayerWithBody() == nullptr) {
        return;
    }
    if (Argc() != 2) {
        zan::cLog->Printf("loadgame <slot>\n");
        return;
    }
    const int slot = SlotArgument("loadgame", Argv(1));
    if (slot >= 0) {
        Game().Requests().LoadGame(slot);
    }
}

void FCmd_showmenu() {
    // A missing or surplus argument becomes -1 and so ends in the same usage line as a number out
    // of range.
    const int menu = Argc() == 2 ? atoi(Argv(1)) : -1;
    // SetMenu would index past the menus.
    if (menu < 0 || menu >= NUM_MENUS) {
        zan::cLog->Printf("showmenu <type>\n");
        return;
    }
    Game().SetMenu(static_cast<menus_t>(menu));
}

// The menu commands only collect bits in menuActionFlags. The game's Tick runs the open menu first
// and zeroes the flags near its end, so several keys pressed within one tic add up and none
// carries over to the next.
void FCmd_menu_up() {
    Game().Requests().MenuActions() |= MA_UP;
}
void FCmd_menu_right() {
    Game().Requests().MenuActions() |= MA_RIGHT;
}
void FCmd_menu_down() {
    Game().Requests().MenuActions() |= MA_DOWN;
}
void FCmd_menu_left() {
    Game().Requests().MenuActions() |= MA_LEFT;
}
void FCmd_menu_cancel() {
    Game().Requests().MenuActions() |= MA_CANCEL;
}
void FCmd_menu_back() {
    Game().Requests().MenuActions() |= MA_BACK;
}
void FCmd_menu_activate() {
    Game().Requests().MenuActions() |= MA_ACTIVATE;
}
void FCmd_menu_select() {
    // The conditional is evaluated before the |=. Only "menu_select 1" gives MA_SELECTARG1; no
    // argument, or any other number, gives MA_SELECT.
    Game().Requests().MenuActions() |= Argc() == 2 && atoi(Argv(1)) == 1 ? MA_SELECTARG1 : MA_SELECT;
}

// These objects are built during static initialisation, before the game exists, and they only
// store a name with its handler. A new command needs both a handler above and an item here.
zanCommandItem cmd_map("map", FCmd_map);
zanCommandItem cmd_noclip("noclip", FCmd_noclip);
zanCommandItem cmd_god("god", FCmd_god);
zanCommandItem cmd_fly("fly", FCmd_fly);
zanCommandItem cmd_giveweapons("giveweapons", FCmd_giveweapons);
zanCommandItem cmd_giveammo("giveammo", FCmd_giveammo);
zanCommandItem cmd_suicide("suicide", FCmd_suicide);
zanCommandItem cmd_gamespeed("gamespeed", FCmd_gamespeed);
zanCommandItem cmd_weapon("weapon", FCmd_weapon);
zanCommandItem cmd_bigheads("bigheads", FCmd_bigheads);
zanCommandItem cmd_tinyenemies("tinyenemies", FCmd_tinyenemies);
zanCommandItem cmd_infiniteammo("infiniteammo", FCmd_infiniteammo);
zanCommandItem cmd_rainbowcolors("rainbowcolors", FCmd_rainbowcolors);
zanCommandItem cmd_spiritmode("spiritmode", FCmd_spiritmode);
zanCommandItem cmd_discomode("discomode", FCmd_discomode);
zanCommandItem cmd_showenemies("showenemies", FCmd_showenemies);
zanCommandItem cmd_invincibility("invincibility", FCmd_invincibility);
zanCommandItem cmd_infinitelives("infinitelives", FCmd_infinitelives);
zanCommandItem cmd_warpcheat("warpcheat", FCmd_warpcheat);
zanCommandItem cmd_warpboss("warpboss", FCmd_warpboss);
zanCommandItem cmd_showcredits("showcredits", FCmd_showcredits);
zanCommandItem cmd_allkeys("allkeys", FCmd_allkeys);
zanCommandItem cmd_mapall("mapall", FCmd_mapall);
zanCommandItem cmd_automap("automap", FCmd_automap);
zanCommandItem cmd_pausegame("pausegame", FCmd_pausegame);
zanCommandItem cmd_savegame("savegame", FCmd_savegame);
zanCommandItem cmd_loadgame("loadgame", FCmd_loadgame);
zanCommandItem cmd_showmenu("showmenu", FCmd_showmenu);
zanCommandItem cmd_menu_up("menu_up", FCmd_menu_up);
zanCommandItem cmd_menu_right("menu_right", FCmd_menu_right);
zanCommandItem cmd_menu_down("menu_down", FCmd_menu_down);
zanCommandItem cmd_menu_left("menu_left", FCmd_menu_left);
zanCommandItem cmd_menu_cancel("menu_cancel", FCmd_menu_cancel);
zanCommandItem cmd_menu_back("menu_back", FCmd_menu_back);
zanCommandItem cmd_menu_activate("menu_activate", FCmd_menu_activate);
zanCommandItem cmd_menu_select("menu_select", FCmd_menu_select);

} // namespace
