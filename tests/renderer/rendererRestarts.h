// The two ways the renderer gives up its GPU objects and makes them again, for the tests of
// what survives them: a restart (every resource reloaded in place) and a shutdown followed by
// a start-up, as a video restart does it.
//
//     for (const rendererRestart_t &restart : rendererRestarts) {
//         restart.run();
//         EXPECT_NE(nullptr, texture->GetRHITexture()) << restart.name;
//     }
#pragma once

#include "renderer/render.h"

struct rendererRestart_t {
    const char *name;
    void (*run)();
};

inline const rendererRestart_t rendererRestarts[] = {
    {"restart", [] { zanRender::Restart(); }},
    {"shutdown and init",
     [] {
         zanRender::Shutdown();
         zanRender::Init();
     }},
};
