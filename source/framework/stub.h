// Steps that wait for a later part of the engine. Where a service is not built yet, the caller
// skips the step through ZAN_STUB, which prints one developer line "[stub] <area>: <step>" the
// first time that place is reached in a run, and nothing after. Every such place is marked this
// one way, so that the test command can count the steps still waiting and none is forgotten.
//
//     if ( menus[ id ] == nullptr ) {
//         ZAN_STUB( "zanGameLocal::SetMenu", "the screens not built yet" );
//     }
//
// Both arguments are string literals. Main thread only (the once flag is not atomic).
#pragma once

#include "framework/log.h"

#define ZAN_STUB(area, step)                                                                                 \
    do {                                                                                                     \
        static bool zanStubTold = false;                                                                     \
        if (!zanStubTold) {                                                                                  \
            zanStubTold = true;                                                                              \
            zan::cLog->DPrintf("[stub] %s: %s\n", area, step);                                               \
        }                                                                                                    \
    } while (false)
