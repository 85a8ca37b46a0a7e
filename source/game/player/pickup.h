// Pickups: the items a level places for the player to collect by walking into them. A pickup
// spins in place, shows its looping effect while the view is near, and when the player's body
// touches it lets its class give the content to the player. Taken, it plays its sound, prints its
// message, marks its placement as used up (a saved game removes it again), removes itself and
// tells the player's script; refused (full ammunition, a second backpack), it stays.
//
// Definitions name the classes in "classname" and give the "pickup." keys:
//
//     bulletBox 210 { classname "zanAmmoPickup" pickup.ammo.definition "bullets"
//                     pickup.ammo.amount 12 pickup.fx "fx/pickupGlow.zfx" }
//
// The give rules are the player's (zanPlayerLocal); the classes only choose which to call.
// Main thread only.
#pragma once

#include "framework/zstring.h"
#include "game/actors/actor.h"

struct ammoInfo_t;
class zanPuppet;

class zanPickup : public zanActor {
    ZAN_DECLARE_CLASS(zanPickup);

  public:
    void Tick() override;
    void Spawn() override;
    void OnTouch(zanWorldObject *toucher) override;
    void OnRestore() override;
    // The level's begin: the placement record is stored only after Spawn, so a placed pickup is
    // pinned here.
    void OnBeginLevel() override;

    zanStr pickupSound;
    zanStr pickupMessage; // a text or a translation key
    zanStr fx;            // the effect file shown near the view
    float fxOffset = 0.0f;

  protected:
    // The take sequence every class runs after its give rule accepted.
    void Take(zanWorldObject *toucher);
    // The toucher as the player's body, or null when it is stale, not a body or this is stale.
    zanPuppet *Body(zanWorldObject *toucher) const;
};

class zanLifeForcePickup : public zanPickup {
    ZAN_DECLARE_CLASS(zanLifeForcePickup);

  public:
    void Spawn() override;
    void OnTouch(zanWorldObject *toucher) override;

    int amount = 1;
};

class zanWeaponPickup : public zanPickup {
    ZAN_DECLARE_CLASS(zanWeaponPickup);

  public:
    void Spawn() override;
    void OnTouch(zanWorldObject *toucher) override;

    zanStr weaponDefinition; // "pickup.weapon.definition": the weapon block's name
    int giveAmmo = 0;
};

class zanAmmoPickup : public zanPickup {
    ZAN_DECLARE_CLASS(zanAmmoPickup);

  public:
    void Spawn() override;
    void OnTouch(zanWorldObject *toucher) override;

    ammoInfo_t *ammoInfo = nullptr; // the shared record; null when the name names none
    int amount = 1;
};

class zanHealthPickup : public zanPickup {
    ZAN_DECLARE_CLASS(zanHealthPickup);

  public:
    void Spawn() override;
    void OnTouch(zanWorldObject *toucher) override;

    int amount = 1;
    bool mortalWound = false;
};

class zanKeyPickup : public zanPickup {
    ZAN_DECLARE_CLASS(zanKeyPickup);

  public:
    void Spawn() override;
    void OnTouch(zanWorldObject *toucher) override;

    // The key's bit among a hub's 32: the placement's tag modulo 32, never negative.
    static int KeyBit(int tid);

    zanStr mapDef; // the hub block's name in "defs/mapInfo.txt"
};

class zanBackpackPickup : public zanPickup {
    ZAN_DECLARE_CLASS(zanBackpackPickup);

  public:
    void OnTouch(zanWorldObject *toucher) override;
};

class zanSpiritualPickup : public zanPickup {
    ZAN_DECLARE_CLASS(zanSpiritualPickup);

  public:
    void Spawn() override;
    void OnTouch(zanWorldObject *toucher) override;

    float speed = 0.0f;
    float time = 0.0f;
    float blendIn = 0.0f;
    float blendOut = 0.0f;
};

class zanArmorPickup : public zanPickup {
    ZAN_DECLARE_CLASS(zanArmorPickup);

  public:
    void Spawn() override;
    void OnTouch(zanWorldObject *toucher) override;

    int amount = 1;
};
