// An actor's effect program as it runs: where the program stands (the opcode being run or
// waited on, its clock, the repeat point) and the fades it drives. The actor effect manager
// steps it every tic; the renderer draws the actor's model with alpha fxTrans / 255 and tints it
// by fxColor / 255 x fxColorStrength / 255, and while fxActive draws it at fxScale instead of
// the actor's vScale. The values stay on the actor after the program ends.
//
//     actor->fx.fxTrans = 128.0f;   // half transparent until a program fades it
//
// Main thread only.
#pragma once

#include "math/vector.h"

#include <cstdint>

struct actorFxProgram_t {
    int32_t fxState = 0;              // the opcode being run or waited on
    float fxTimer = 0.0f;             // the wait's countdown or the fade's clock, in frames of 4 tics
    const float *fxProgram = nullptr; // where repeat goes back to
    const float *fxPC = nullptr;
    float fxTrans = 255.0f; // 0 to 255; 255 is opaque
    float fxTransFrom = 0.0f;
    float fxTransTo = 0.0f;
    float fxTransTime = 0.0f;
    float fxColorStrength = 0.0f; // 0 to 255
    float fxColorStrengthFrom = 0.0f;
    float fxColorStrengthTo = 0.0f;
    float fxColorTime = 0.0f;
    float fxScaleW = 0.0f; // the fourth value of a scale command, faded with it
    float fxScaleWFrom = 0.0f;
    float fxScaleWTo = 0.0f;
    float fxScaleTime = 0.0f;
    zanVec3 fxColor; // r, g, b, 0 to 255
    zanVec3 fxColorFrom;
    zanVec3 fxColorTo;
    zanVec3 fxScale;
    zanVec3 fxScaleFrom;
    zanVec3 fxScaleTo;
    bool fxActive = false;
};
