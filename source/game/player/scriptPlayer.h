// The player as the script API binds it (zPlayer): the command's buttons, the body, the weapons
// and their ammunition, the armour, the lock and the victory. The one player implements it; the
// script layer reaches it through zanGamePlayer::Scripted() and never sees the implementation.
//
//     zanScriptPlayer &player = zanGamePlayer::Scripted();
//     if (player.HasAmmo(weapon)) { player.ConsumeAmmo(1); }
//
// Main thread only.
#pragma once

#include <cstdint>

class zanPlayerWeapon;
class zanPuppet;

// The command's button bits, one per input action; the names are the ones scripts see.
enum EnumPlayerButtons : uint16_t {
    BC_ATTACK = 0x1,
    BC_JUMP = 0x2,
    BC_FORWARD = 0x4,
    BC_BACKWARD = 0x8,
    BC_STRAFELEFT = 0x10,
    BC_STRAFERIGHT = 0x20,
    BC_WEAPONRIGHT = 0x40,
    BC_WEAPONLEFT = 0x80,
    BC_MAPZOOMIN = 0x100,
    BC_MAPZOOMOUT = 0x200,
};

class zanScriptPlayer {
  public:
    virtual ~zanScriptPlayer() = default;
    // The command's button bits (EnumPlayerButtons) of this tic.
    virtual uint16_t Buttons() const = 0;
    // The body of the level that runs; null outside a level.
    virtual zanPuppet *Actor() const = 0;
    virtual void ConsumeAmmo(int count) = 0;
    virtual int GetAmmo(int index) const = 0;
    virtual int GetAltAmmo(int index) const = 0;
    virtual bool HasAmmo(int index) const = 0;
    virtual bool HasAltAmmo(int index) const = 0;
    virtual bool HasAltAmmo() const = 0;
    virtual bool HasWeapon(int index) const = 0;
    virtual int CurrentWeapon() const = 0;
    virtual bool GiveWeapon(int weapon, int ammo) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual int16_t &Armor() = 0;
    // Both arguments >= 0: the victory sequence ends with that warp.
    virtual void Victory(int warpTID = -1, int mapID = -1) = 0;
    virtual bool Locked() const = 0;
    // Whether the weapon is this player's own (the player names itself the owner of the weapons
    // it builds).
    virtual bool IsOwnerOf(const zanPlayerWeapon &weapon) const = 0;
};

namespace zanGamePlayer {
// The one player.
zanScriptPlayer &Scripted();
} // namespace zanGamePlayer
