#include "renderer/renderResource.h"

#include "rhi/rhi.h"

zanRenderResource::list_t &zanRenderResource::GetResourceList() {
    // Never destroyed: static resources of other files unregister from it during exit, in an
    // order C++ does not define.
    static list_t *head = new list_t();
    return *head;
}

bool zanRenderResource::IsRHIUp() {
    return zanRHI::cCtx != nullptr && zanRHI::cCtx->IsInitialized();
}

zanRenderResource::~zanRenderResource() {
    link.Remove();
    if (initialised && IsRHIUp()) {
        initialised = false;
    }
}

void zanRenderResource::OnInit() {
    if (initialised) {
        return;
    }
    link.Add(GetResourceList());
    if (IsRHIUp()) {
        OnRHIInit();
    }
    initialised = true;
}

void zanRenderResource::OnRelease() {
    if (initialised && IsRHIUp()) {
        OnRHIRelease();
        initialised = false;
    }
}

void zanRenderResource::OnReload() {
    if (initialised && IsRHIUp()) {
        OnRHIRelease();
        OnRHIInit();
    }
}
