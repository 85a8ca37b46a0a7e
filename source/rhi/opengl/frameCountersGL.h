// The GL render state's per-frame counters, which its parts add to and GetDebugInfo reports;
// SwapBuffers zeroes them. Buffer binds counts every bind of a GPU buffer to its target (draw
// set-up, maps, uniform blocks).
#pragma once

struct glFrameCounters_t {
    int textureBinds;
    int stateChanges;
    int drawCalls;
    int immediateDrawCalls;
    int bufferBinds;
};
