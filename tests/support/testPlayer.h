// A player record for the game's tests: the saved fields, the weapons with their ammunition
// (weapons 0 and 1 share one record, as weapons may), a body that can be taken away, and a
// count of every call the play loop and the commands make.
#pragma once

#include "game/base/playerInterface.h"
#include "game/play/game.h"
#include "game/world/worldObject.h"
#include "math/vector.h"

#include <string>
#include <utility>
#include <vector>

namespace zanTest {

// Answers the play code's player calls from plain public fields, with no game behaviour behind
// them. A test sets the fields, runs the code under test and reads them back: overrides count a
// call, keep its argument or change a field, and the queries answer from the same fields. The
// player owns its body, so what is done through Body() or TeleportBody shows in that one
// StillBody. Overrides with an empty body leave no trace.
class StillBody : public zanWorldObject {
  public:
    void Tick() override {}
    void PlaySound(const zanStr &name) override { sounds.push_back(name.c_str()); }
    void StopLoopingSounds() override { loopingStopped++; }
    std::vector<std::string> sounds;
    int loopingStopped = 0;
};

class RecordPlayer : public zanPlayer {
  public:
    // With the default three weapons the primary records are 0, 0 and 2, and weapon 2 alone has
    // alternate ammunition, in record 3. The four records cover indexes 0 to 3, so the count has
    // to stay at four or less.
    explicit RecordPlayer(int weapons = 3) : owned(weapons, false), ammo(weapons), altAmmo(weapons) {
        for (int i = 0; i < weapons; i++) {
            ammo[i] = i == 1 ? 0 : i;
            altAmmo[i] = i == 2 ? 3 : -1;
        }
        records.resize(4);
    }

    // Clearing hasBody hides the body and turns the sector into -1, but both keep their values and
    // come back when it is set again.
    zanGameObject *Body() override { return hasBody ? &body : nullptr; }
    void ForgetBody() override {}
    int BodySectorIndex() override { return hasBody ? sector : -1; }
    void SetBodyPlacement(const zanVec3 &, int, float, float, float) override {}
    void Reset() override {}
    void ClearWeaponRefs() override {}
    void SetLocked(bool on) override { locked = on; }
    bool Locked() const override { return locked; }
    bool BodyUnderwater() const override { return underwater; }
    bool TeleportToCheckpoint() override {
        checkpointTeleports++;
        return true;
    }
    void SizeWeapons(int) override {}
    void PrintInfo(FILE *) override {}
    void GetSaveState(playerSaveState_t &out) override { out = state; }
    void RestoreFromSaveFile(const playerSaveState_t &in) override { state = in; }
    int NumWeapons() override { return static_cast<int>(owned.size()); }
    bool OwnsWeapon(int weapon) override { return InRange(weapon) && owned[weapon]; }
    void SetWeaponOwned(int weapon, bool on) override {
        if (InRange(weapon)) {
            owned[weapon] = on;
        }
    }
    // Points into records, so the answer holds only while that vector is not resized. Null means a
    // weapon out of range or one without this kind of ammunition.
    ammoInfo_t *Ammo(int weapon, bool alt) override {
        if (!InRange(weapon)) {
            return nullptr;
        }
        const int index = alt ? altAmmo[weapon] : ammo[weapon];
        return index < 0 ? nullptr : &records[index];
    }
    void Reborn() override { reborns++; }
    void Ready() override { readies++; }
    void StartTick(const zanPlayerCmd &cmd) override {
        starts++;
        startedWith = &cmd;
    }
    void Tick(const zanPlayerCmd &cmd) override {
        tics++;
        tickedWith = &cmd;
    }
    // At zero lives or below, nothing changes and the answer is false; with one life left it is
    // true and leaves zero.
    bool TakeLife() override {
        if (state.lives <= 0) {
            return false;
        }
        state.lives--;
        return true;
    }
    void RebornFromNewLife() override { newLives++; }
    int CheckpointMap() override { return state.currentCheckpointMap; }
    void SetCheckPoint(int tid, int mapID) override { checkpoints.push_back({tid, mapID}); }
    bool CheckVictoryWarp() override {
        victoryChecks++;
        return victoryWarp;
    }
    void TeleportBody(const zanVec3 &origin, float yaw, int to) override {
        teleports++;
        body.vOrigin = origin;
        body.yaw = yaw;
        sector = to;
    }
    bool GiveWeapon(int weapon, int amount) override {
        // Weapon and amount packed into one number: weapon 2 with 25 is noted as 2025. This reads
        // back clearly only for amounts from 0 to 999. Ownership is not touched.
        given.push_back(weapon * 1000 + amount);
        return true;
    }
    bool GiveAmmo(ammoInfo_t *record, int amount) override {
        // Adds without an upper limit; the record must not be null.
        record->amount += amount;
        return true;
    }
    void ChangeWeapon(int weapon) override { changedTo = weapon; }
    void CancelSpiritualTime(float speed) override { spiritCancelledAt = speed; }
    void RaiseWeapon() override {}

    bool InRange(int weapon) const { return weapon >= 0 && weapon < static_cast<int>(owned.size()); }

    StillBody body;
    bool hasBody = true;
    bool locked = false;
    bool underwater = false;
    int sector = 0;
    playerSaveState_t state;
    std::vector<bool> owned;
    std::vector<int> ammo;
    std::vector<int> altAmmo;
    std::vector<ammoInfo_t> records;
    int checkpointTeleports = 0;
    std::vector<std::pair<int, int>> checkpoints;
    int victoryChecks = 0;
    bool victoryWarp = false; // the answer of CheckVictoryWarp
    int reborns = 0;
    int readies = 0;
    int starts = 0;
    int tics = 0;
    // The commands the last StartTick and Tick were handed.
    const zanPlayerCmd *startedWith = nullptr;
    // Addresses, not copies: good for checking which command was passed on, but to be read through
    // only while that command still exists.
    const zanPlayerCmd *tickedWith = nullptr;
    int newLives = 0;
    int teleports = 0;
    std::vector<int> given;
    int changedTo = -1;
    float spiritCancelledAt = -1.0f;
};

} // namespace zanTest
