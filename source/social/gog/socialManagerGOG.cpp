/*
 * Starts the GOG Galaxy library, signs the player in and lets it deliver its callbacks, and
 * provides the error logging that the guarded store calls share. Init starts the library,
 * registers the authorisation listener, requests the sign-in and then initialises the
 * achievements. Update runs ProcessData, from which the authorisation and statistics callbacks
 * arrive. Shutdown deletes the listeners before it stops the library. Init and Shutdown go through
 * zanSocial::cAchievements, so zanSocial::Wire must have run before them.
 */
#include "social/gog/socialManagerGOG.h"

#include "framework/log.h"
#include "social/gog/socialWiring.h"
#include "social/socialAchievements.h"
#include "social/socialContent.h"

// The credentials come from the build (CMake cache variables ZAN_GOG_CLIENT_ID and
// ZAN_GOG_CLIENT_SECRET), never from the source.
#if defined(ZAN_GOG_CLIENT_ID) && defined(ZAN_GOG_CLIENT_SECRET)
static constexpr socialAppID_t appIDLocal = {2, ZAN_GOG_CLIENT_ID, ZAN_GOG_CLIENT_SECRET};
#else
static constexpr socialAppID_t appIDLocal = {2, "", ""};
#endif

static zanSocialManagerGOG managerLocal;
zanSocialManager *zanSocial::cManager = nullptr;

zanSocialManager &zanSocial::Manager() {
    return managerLocal;
}

// This store has no user content: the base class, which does nothing, is the service.
static zanSocialContentManager userContentLocal;
zanSocialContentManager *zanSocial::cUserContent = nullptr;

zanSocialContentManager &zanSocial::UserContent() {
    return userContentLocal;
}

// ImplInit creates this listener and ImplShutdown deletes it; it is null while none is registered.
static zanSocialManagerGOG::CAuthListener *pListener_Auth = nullptr;

const char *zanSocial::GGS_ErrorTypeText(int type) {
    switch (type) {
    case zanGalaxy::ERROR_UNAUTHORIZED_ACCESS:
        return "Unauthorized access";
    case zanGalaxy::ERROR_INVALID_ARGUMENT:
        return "Invalid argument";
    case zanGalaxy::ERROR_INVALID_STATE:
        return "Invalid state";
    case zanGalaxy::ERROR_RUNTIME:
        return "Runtime error";
    default:
        return "Unknown";
    }
}

void zanSocial::GGS_LogExcept(const zanGalaxy::storeError_c &error, const char *file, int line) {
    // A null text becomes an empty one, since %s must not be given a null pointer.
    const char *name = error.GetName() != nullptr ? error.GetName() : "";
    const char *message = error.GetMsg() != nullptr ? error.GetMsg() : "";
    zan::cLog->Warning("GOG Galaxy exception caught at %s:%d: %s (%s): %s\n", file, line, name,
                       GGS_ErrorTypeText(error.GetType()), message);
}

void zanSocial::GGS_LogUnknownError(const char *file, int line) {
    zan::cLog->Warning("Unknown exception caught at %s:%d\n", file, line);
}

void zanSocialManagerGOG::CAuthListener::OnAuthSuccess() {
    ImplOnAuthSuccess();
}

void zanSocialManagerGOG::CAuthListener::ImplOnAuthSuccess() {
    // This guard sits inside the one around ProcessData, so an exception here is logged on the
    // spot and does not end the rest of the pass.
    zanSocial::GuardStoreCall(__FILE__, __LINE__, [] {
        // Success also covers an offline start, so the logged-on state decides the message; the
        // return leaves only the lambda.
        if (!zanGalaxy::User()->IsLoggedOn()) {
            zan::cLog->Printf("zanSocialManager: Running in offline mode\n");
            return;
        }
        const char *persona = zanGalaxy::Friends()->GetPersonaName();
        zan::cLog->Printf("zanSocialManager: Successfully signed in as %s\n",
                          persona != nullptr ? persona : "");
    });
}

void zanSocialManagerGOG::CAuthListener::OnAuthFailure(unsigned reason) {
    zan::cLog->Warning("zanSocialManager: Failed to sign in GOG; reason %u\n", reason);
}

void zanSocialManagerGOG::CAuthListener::OnAuthLost() {
    zan::cLog->Warning("zanSocialManager: Authorization lost\n");
}

bool zanSocialManagerGOG::Init() {
    return ImplInit();
}

// The first step that fails returns false and leaves what was already started in place;
// ImplShutdown clears it up.
bool zanSocialManagerGOG::ImplInit() {
    const zanGalaxy::initOptions_t options = {appIDLocal.clientID, appIDLocal.clientSecret, ".", ".",
                                              nullptr};
    if (!zanSocial::GuardStoreCall(__FILE__, __LINE__, [&] { zanGalaxy::Init(options); })) {
        return false;
    }
    // A second Init must not leave the first listener registered behind an unknown pointer.
    delete pListener_Auth;
    pListener_Auth = nullptr;
    // The listener has to exist before SignIn, or the outcome could arrive with nothing to receive
    // it.
    if (!zanSocial::GuardStoreCall(__FILE__, __LINE__, [] { pListener_Auth = new CAuthListener(); })) {
        return false;
    }
    if (!zanSocial::GuardStoreCall(__FILE__, __LINE__, [] { zanGalaxy::User()->SignIn(0, 0); })) {
        return false;
    }
    // The request is made; its outcome arrives through the listener.
    zan::cLog->Printf("zanSocialManager::Init: Signed into GOG\n");
    initialised = true;
    // The result is not used: if the achievement listeners cannot be created, the manager still
    // counts as initialised and Init answers true.
    zanSocial::cAchievements->Init();
    return initialised;
}

void zanSocialManagerGOG::Shutdown() {
    ImplShutdown();
}

void zanSocialManagerGOG::ImplShutdown() {
    // Only the message depends on the flag; the steps below run in either case.
    if (initialised) {
        zan::cLog->Printf("zanSocialManager::Shutdown: Shutting down GOG\n");
        initialised = false;
    }
    delete pListener_Auth;
    pListener_Auth = nullptr;
    zanSocial::cAchievements->Shutdown();
    // Also after a failed Init: whatever the library did start is stopped.
    zanSocial::GuardStoreCall(__FILE__, __LINE__, [] { zanGalaxy::Shutdown(); });
    initialised = false;
}

bool zanSocialManagerGOG::CheckForRestart() {
    // Stays false when the call throws, so a refusal lets the program carry on instead of exiting
    // for a restart.
    bool relaunch = false;
    zanSocial::GuardStoreCall(__FILE__, __LINE__, [&] { relaunch = zanGalaxy::RelaunchRequired(); });
    return relaunch;
}

void zanSocialManagerGOG::Update() {
    ImplUpdate();
}

void zanSocialManagerGOG::ImplUpdate() {
    // An exception that reaches this guard ends the current pass only; the next Update calls
    // ProcessData again.
    zanSocial::GuardStoreCall(__FILE__, __LINE__, [] { zanGalaxy::ProcessData(); });
}

const socialAppID_t &zanSocialManagerGOG::GetAppID() {
    return appIDLocal;
}
