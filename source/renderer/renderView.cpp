#include "renderer/renderView.h"

#include "rhi/rhi.h"

void cUniformBufferRenderView::GetMembers(zanArray<zanUniformMemberInfo> &members) {
    // {name, base type 3 float, bytes per row, columns, rows, array count}
    static const zanUniformMemberInfo layout[MEMBER_COUNT] = {
        {"uProjectionMatrix", 3, 16, 4, 4, 1},
        {"uModelViewMatrix", 3, 16, 4, 4, 1},
        {"uInverseProjectionMatrix", 3, 16, 4, 4, 1},
        {"uPrevProjection", 3, 16, 4, 4, 1},
        {"uInverseModelViewMatrix", 3, 16, 4, 4, 1},
        {"uPrevModelView", 3, 16, 4, 4, 1},
        {"uRotationMatrix", 3, 16, 4, 4, 1},
        {"uInverseRotationMatrix", 3, 16, 4, 4, 1},
        {"uTransposedRotationMatrix", 3, 16, 4, 4, 1},
        {"uClipMatrix", 3, 16, 4, 4, 1},
        {"uInverseClipMatrix", 3, 16, 4, 4, 1},
        {"uPrevClipMatrix", 3, 16, 4, 4, 1},
        {"uNormalMatrix", 3, 16, 4, 4, 1},
        {"uViewOrigin", 3, 16, 3, 1, 1},
        {"uViewWidth", 3, 4, 1, 1, 1},
        {"uViewHeight", 3, 4, 1, 1, 1},
        {"uZNear", 3, 4, 1, 1, 1},
        {"uZFar", 3, 4, 1, 1, 1},
        {"uInvFocalCoords", 3, 8, 2, 1, 1},
        {"uFrustumCorners", 3, 16, 4, 1, 4},
    };
    for (const zanUniformMemberInfo &member : layout) {
        members.Push(member);
    }
}

template <class T> void zanUniformBuffer<T>::OnRHIInit() {
    buffer = zanRHI::cState->AllocateUniformBuffer(blockName.c_str(), T::SIZE, RBOU_DYNAMIC, T::GetMembers);
}

template class zanUniformBuffer<cUniformBufferRenderView>;

zanUniformBuffer<cUniformBufferRenderView> zanRenderView::g_cUniformBuffer;
