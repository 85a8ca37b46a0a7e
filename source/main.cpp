// The process entry. The store client may have to relaunch the program before anything else
// runs; otherwise the layers are wired together (startup.h), the store integration starts
// (sign-in completes later, during the frame loop) and the system object takes over for good: its Main never
// returns, and the process ends through the orderly shutdown or a fatal error.
#include "framework/log.h"
#include "social/gog/socialWiring.h"
#include "social/socialManager.h"
#include "startup.h"
#include "system/system.h"

#include <exception>

int main(int argc, char **argv) {
    // The store first: it decides whether this run goes on at all.
    zanSocial::Wire();
    if (zanSocial::cManager->CheckForRestart()) {
        return zanSystem::EXIT_STORE_RESTART;
    }
    zanStartup::Wire();
    zanSocial::cManager->Init();
    try {
        zan::cSystem->Main(argc, argv);
    } catch (const std::exception &caught) {
        zan::cLog->Error("Caught standard C++ exception in main: %s\n", caught.what());
    } catch (...) {
        zan::cLog->Error("Unknown exception caught in main\n");
    }
}
