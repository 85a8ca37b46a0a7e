/*
 * Checks the life of render resources (registration, reload, release, destruction) against a real
 * GL context that can be hidden. The fixture sets zanRHI::cCtx to null to stand for a renderer
 * that is down, and puts the saved pointer back later. A resource that counts its hook calls shows
 * which steps reached the GPU hooks, while its flag and its place in the global list show
 * registration, which happens even when the hooks are skipped.
 */
#include "renderer/renderResource.h"

#include "rhi/rhi.h"
#include "support/glTestWindow.h"

#include <gtest/gtest.h>

namespace {

// Counts its hooks.
class countingResource_t : public zanRenderResource {
  public:
    void OnRHIInit() override { created++; }
    void OnRHIRelease() override { released++; }
    int created = 0;
    int released = 0;
};

// With the real context up; RHIDown() hides it, as before zanRHI::Initialize.
class RenderResource : public zanGLTestWindow {
  protected:
    // The context goes back before the base class tears the window down, even when a test ended
    // while it was hidden.
    void TearDown() override {
        RHIUp();
        zanGLTestWindow::TearDown();
    }
    void RHIDown() {
        // The null test makes a repeated call harmless: without it a second call would store null
        // over the saved context, and RHIUp() could not bring it back.
        if (zanRHI::cCtx != nullptr) {
            hidden = zanRHI::cCtx;
            zanRHI::cCtx = nullptr;
        }
    }
    void RHIUp() {
        if (hidden != nullptr) {
            zanRHI::cCtx = hidden;
            hidden = nullptr;
        }
    }
    static bool Listed(const zanRenderResource &resource) {
        const zanRenderResource::list_t &list = zanRenderResource::GetResourceList();
        // The list is a ring that starts and ends at the list object itself, so the walk stops on
        // coming back to that head. Resources are matched by address, not by content.
        for (const zanRenderResource::list_t *n = list.Next(); n != &list; n = n->Next()) {
            if (n->Owner() == &resource) {
                return true;
            }
        }
        return false;
    }

  private:
    zanRHIContext *hidden = nullptr;
};

} // namespace

TEST_F(RenderResource, RegisteringCreatesTheGPUObjectsOnlyWhileTheRHIIsUp) {
    EXPECT_TRUE(zanRenderResource::IsRHIUp());
    countingResource_t early;
    countingResource_t late;

    RHIDown();
    EXPECT_FALSE(zanRenderResource::IsRHIUp());
    early.OnInit();
    EXPECT_EQ(0, early.created);
    EXPECT_TRUE(early.IsInitialised()) << "flagged even though nothing was made";
    EXPECT_EQ(&early, zanRenderResource::GetResourceList().Next()->Owner()) << "the newest comes first";

    RHIUp();
    late.OnInit();
    late.OnInit();
    EXPECT_EQ(1, late.created) << "a second registration does nothing";
    EXPECT_EQ(&late, zanRenderResource::GetResourceList().Next()->Owner());
    EXPECT_EQ(&early, zanRenderResource::GetResourceList().Next()->Next()->Owner());
}

TEST_F(RenderResource, ReleasingAndReloadingFollowTheFlagAndTheRHI) {
    countingResource_t resource;
    resource.OnReload();
    resource.OnRelease();
    EXPECT_EQ(0, resource.created + resource.released) << "not registered: nothing happens";

    resource.OnInit();
    // A reload runs both hooks once: created goes from 1 to 2 and released from 0 to 1, and the
    // flag stays set.
    resource.OnReload();
    EXPECT_EQ(2, resource.created);
    EXPECT_EQ(1, resource.released);
    EXPECT_TRUE(resource.IsInitialised());

    RHIDown();
    resource.OnRelease();
    resource.OnReload();
    EXPECT_EQ(1, resource.released) << "nothing while the RHI is down";
    EXPECT_TRUE(resource.IsInitialised()) << "released while down, it stays flagged";

    RHIUp();
    resource.OnRelease();
    EXPECT_EQ(2, resource.released);
    EXPECT_FALSE(resource.IsInitialised());
    resource.OnRelease();
    EXPECT_EQ(2, resource.released);
}

TEST_F(RenderResource, AResourceLeavesTheListWhenItGoes) {
    auto *resource = new countingResource_t();
    resource->OnInit();
    EXPECT_TRUE(Listed(*resource));
    const countingResource_t *gone = resource;
    delete resource;
    EXPECT_FALSE(Listed(*gone));
}

TEST_F(RenderResource, AGlobalResourceRegistersWhenBuiltAndReleasesWhenDestroyed) {
    int released = 0;
    struct probe_t : countingResource_t {
        int *releasedAtExit = nullptr;
        // Counts into an int outside the object, because the result is read after the delete. The
        // pointer must therefore be set before the object is destroyed.
        void OnRHIRelease() override { ++*releasedAtExit; }
    };
    {
        // Made as the probe is made: registered, and created at once since the RHI is up.
        zanGlobalRenderResource<countingResource_t> global;
        EXPECT_TRUE(global.IsInitialised());
        EXPECT_TRUE(Listed(global));
        EXPECT_EQ(1, global.created);
    }
    {
        auto *global = new zanGlobalRenderResource<probe_t>();
        global->releasedAtExit = &released;
        delete global;
        EXPECT_EQ(1, released) << "the destructor releases the GPU objects while the RHI is up";
    }
    {
        RHIDown();
        auto *global = new zanGlobalRenderResource<probe_t>();
        global->releasedAtExit = &released;
        delete global;
        EXPECT_EQ(1, released) << "with the RHI gone there is nothing to release";
        RHIUp();
    }
}
