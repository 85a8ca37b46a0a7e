// The store integration on the GOG Galaxy store: zanSocialManagerGOG behind zanSocial::cManager.
// Init starts the store's library with the application's credentials and asks it to sign in;
// the outcome (online, offline, failed, lost) only comes later, through the authorisation
// listener, during Update, and is only printed: no state of the game depends on it.
//
// Every call into the store's library runs inside GuardStoreCall, which logs a refusal as a
// warning ("GOG Galaxy exception caught at <file>:<line>: <name> (<type>): <message>") and lets
// the caller answer its failure value; callbacks are guarded by the handler around ProcessData.
//
// The credentials are build settings (ZAN_GOG_CLIENT_ID, ZAN_GOG_CLIENT_SECRET) and are never
// printed; a build without them cannot start the store's library, and the game plays on.
#pragma once

#include "social/gog/galaxyStandIn.h"
#include "social/socialManager.h"

namespace zanSocial {

// The warnings of a refused store call, naming where it was caught.
void GGS_LogExcept(const zanGalaxy::storeError_c &error, const char *file, int line);
void GGS_LogUnknownError(const char *file, int line);
// "Unauthorized access", "Invalid argument", "Invalid state", "Runtime error" or "Unknown".
const char *GGS_ErrorTypeText(int type);

// Runs call; true when it raised nothing, else the error is logged and the answer is false.
template <class Call> bool GuardStoreCall(const char *file, int line, Call &&call) {
    try {
        call();
        return true;
    } catch (const zanGalaxy::storeError_c &error) {
        GGS_LogExcept(error, file, line);
    } catch (...) {
        GGS_LogUnknownError(file, line);
    }
    return false;
}

} // namespace zanSocial

class zanSocialManagerGOG : public zanSocialManager {
  public:
    class CAuthListener : public zanGalaxy::selfRegisteringListener_t<zanGalaxy::authListener_i> {
      public:
        void OnAuthSuccess() override;
        void OnAuthFailure(unsigned reason) override;
        void OnAuthLost() override;

      private:
        void ImplOnAuthSuccess();
    };

    constexpr zanSocialManagerGOG() = default;

    bool Init() override;
    void Reset() override {}
    void Shutdown() override;
    void Suspend() override {}
    void Resume() override {}
    bool CheckForRestart() override;
    bool CheckUserValid() override { return true; }
    int RunUserReady(bool) override { return 1; }
    bool CanUserSave() override { return true; }
    void Update() override;
    bool Initialized() override { return initialised; }
    bool InOverlay() override { return false; }
    bool OverlayNeedsPresent() override { return false; }
    bool ReadUserCloudData(int, zanStr &, size_t &) override { return false; }
    bool WriteUserCloudData(int, zanStr &, unsigned char *, size_t) override { return false; }
    const char *PlayerName(int) override { return "Vantor"; }
    const socialAppID_t &GetAppID() override;

  private:
    bool ImplInit();
    void ImplShutdown();
    void ImplUpdate();

    bool initialised = false;
};
