// The fixture of the store tests: the social manager on the Galaxy stand-in, developer prints on
// and captured, and after every test the manager shut down, its flags cleared and the stand-in
// back to its offline case, so no test sees another's session.
//
//     class SocialThing : public zanStoreTest {};
//     TEST_F(SocialThing, SignsIn) {
//         SelectCase("online");
//         ASSERT_TRUE(zanSocial::cManager->Init());
//         ...
//     }
#pragma once

#include "core/cvar.h"
#include "social/gog/galaxyStandIn.h"
#include "social/socialManager.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

class zanStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        unsetenv("ZAN_STORE_STANDIN");
        zan::cvarDeveloper.Set("1");
    }
    void TearDown() override {
        zanGalaxy::standIn::SelectCase("offline");
        zanSocial::cManager->Shutdown();
        zanSocial::cManager->SetFlags(0);
        unsetenv("ZAN_STORE_STANDIN");
        zan::cvarDeveloper.Set("0");
    }

    // The stand-in's behaviour for the next Init.
    static void SelectCase(const char *name) { setenv("ZAN_STORE_STANDIN", name, 1); }

    PrintCapture printed;
};
