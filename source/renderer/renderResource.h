// Render resources: every renderer object that owns GPU objects (textures, shader programs,
// buffers, uniform blocks) derives from zanRenderResource, so that its GPU objects can be made
// when the render hardware interface is up and freed when it goes, independently of the
// object's own lifetime. Most resources are static objects built before the RHI exists: they
// register in one global list, and zanRender::Init walks that list to create their GPU objects
// (zanRender::Shutdown frees them again, before the GL context goes).
//
//     class zanDebugBuffers : public zanRenderResource {
//         void OnRHIInit() override { vertices = zanRHI::cState->AllocateVertexBuffer(...); }
//         void OnRHIRelease() override { vertices = nullptr; }
//         zanRefCountPtr<zanRHIBuffer> vertices;
//     };
//     static zanGlobalRenderResource<zanDebugBuffers> g_cDebugBuffers; // registers itself
//
// A resource built while the RHI is already up gets its GPU objects at once when it registers.
// Registering from a base-class constructor runs the base's creation hook, not the derived
// class's: such a resource has its GPU objects only from the next zanRender::Init or OnReload.
// Main thread only.
#pragma once

#include "framework/linklist.h"

#include <utility>

class zanRenderResource {
  public:
    using list_t = zanLinklist<zanRenderResource>;

    zanRenderResource() = default;
    // Leaves the list; the GPU objects are not freed here (the derived part is gone already).
    virtual ~zanRenderResource();
    zanRenderResource(const zanRenderResource &) = delete;
    zanRenderResource &operator=(const zanRenderResource &) = delete;

    // Creates the GPU objects; only called while the RHI is up.
    virtual void OnRHIInit() {}
    // Registers the resource (once) at the head of the global list, creating its GPU objects
    // when the RHI is up.
    virtual void OnInit();
    // Frees the GPU objects; may be called when there are none.
    virtual void OnRHIRelease() {}
    // Frees the GPU objects when registered and the RHI is up; otherwise the resource stays
    // flagged as initialised.
    virtual void OnRelease();
    // Frees and re-creates the GPU objects when registered and the RHI is up.
    void OnReload();

    bool IsInitialised() const { return initialised; }

    // The global list, newest registration first. It is made on the first call and never
    // destroyed, so static resources of any translation unit may register, and unregister at
    // exit, in any order.
    static list_t &GetResourceList();
    // True once zanRHI::cCtx is set and has finished its Init.
    static bool IsRHIUp();

  protected:
    bool initialised = false;
    list_t link{this};
};

// A static render resource: registers itself once T is built and releases its GPU objects
// before T is destroyed.
template <class T> class zanGlobalRenderResource : public T {
  public:
    template <class... Args>
    explicit zanGlobalRenderResource(Args &&...args) : T(std::forward<Args>(args)...) {
        this->OnInit();
    }
    ~zanGlobalRenderResource() override { this->OnRelease(); }
};
