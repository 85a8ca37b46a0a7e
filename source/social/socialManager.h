// The store integration's manager: it starts the store's client library, signs the player in
// in the background, lets the library deliver its callbacks once per frame (Update) and answers
// the store-related questions the rest of the game asks (is the user valid, may the game save,
// is the store's overlay open). Nothing in the game waits for the store: with no store client
// running, sign-in only reports offline mode or an error and the game plays on.
//
//     if ( zanSocial::cManager->CheckForRestart() ) { return 1; }   // first thing in main
//     zanSocial::cManager->Init();
//     ...
//     zanSocial::cManager->Update();                                 // every frame
//     ...
//     zanSocial::cManager->Shutdown();                               // last step of shutdown
//
// The manager also keeps the cheats-used flag (bit 0 of its flags word): the first cheat of a
// game sets it, save games keep it, and while it is set no achievement reaches the store.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class zanStr;

// The application's identity at the store, as the store issued it.
struct socialAppID_t {
    int32_t kind;             // 2 on this store
    const char *clientID;     // 17 decimal digits
    const char *clientSecret; // 64 lower-case hexadecimal digits; never printed
};

class zanSocialManager {
  public:
    static constexpr uint32_t FLAG_CHEATS_USED = 0x1;

    constexpr zanSocialManager() = default;
    virtual ~zanSocialManager() = default;

    // Starts the store's library and asks it to sign in; false when the library refused.
    virtual bool Init() = 0;
    virtual void Reset() = 0;
    virtual void Shutdown() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // True when the store client must relaunch the program: main then returns 1 at once.
    virtual bool CheckForRestart() = 0;
    virtual bool CheckUserValid() = 0;
    // 1 once the user is ready (the main menu waits for it).
    virtual int RunUserReady(bool ask) = 0;
    virtual bool CanUserSave() = 0;
    // Lets the store's library deliver its callbacks; every callback runs inside this call.
    // The session calls it on every pass of its frame wait, so it costs next to nothing idle.
    virtual void Update() = 0;
    virtual bool Initialized() = 0;
    // An open store overlay counts as lost focus for the input layer.
    virtual bool InOverlay() = 0;
    virtual bool OverlayNeedsPresent() = 0;
    virtual bool ReadUserCloudData(int slot, zanStr &path, size_t &size) = 0;
    virtual bool WriteUserCloudData(int slot, zanStr &path, unsigned char *data, size_t size) = 0;
    virtual const char *PlayerName(int player) = 0;
    virtual const socialAppID_t &GetAppID() = 0;

    bool CheatsUsed() const { return (flags & FLAG_CHEATS_USED) != 0; }
    void SetCheatsUsed(bool used) { flags = used ? (flags | FLAG_CHEATS_USED) : (flags & ~FLAG_CHEATS_USED); }
    uint32_t GetFlags() const { return flags; }
    void SetFlags(uint32_t value) { flags = value; }

  protected:
    uint32_t flags = 0;
};

namespace zanSocial {
extern zanSocialManager *cManager;
}
