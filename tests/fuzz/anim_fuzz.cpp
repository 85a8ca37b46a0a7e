// libFuzzer entry for the animation file reader: any input must be refused or read whole,
// never read outside its bytes; an accepted file holds one pose per joint and frame and a restart
// frame inside the animation, and playing each of its animations for a few tics, with root
// motion and blends, stays inside them too. A refused file leaves the block empty.
#include "game/actors/actor.h"
#include "game/anim/anim.h"
#include "game/anim/animManager.h"
#include "game/anim/animState.h"
#include "renderer/renderModel.h"

#include "fuzzSystem.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zanFuzzSystem::Install();
    // An exact copy, so the sanitizer sees any read past the end of the file.
    std::unique_ptr<uint8_t[]> file(new uint8_t[size]);
    memcpy(file.get(), data, size);
    animBlock_s block;
    if (!zanAnimManager::ParseBinaryAnim(&block, file.get(), size, "anims/fuzz.bin")) {
        if (block.loaded || block.anims.Length() != 0 || block.animIDs.Length() != 0) {
            __builtin_trap();
        }
        return 0;
    }
    if (block.anims.Length() != block.animIDs.Length()) {
        __builtin_trap();
    }
    for (unsigned i = 0; i < block.anims.Length(); i++) {
        const anim_s &anim = block.anims[i];
        if (anim.frameSet.Length() != anim.numJoints || anim.initial.Length() != anim.numJoints ||
            anim.frameYaw.Length() != anim.numFrames || anim.actions.Length() != anim.numActions) {
            __builtin_trap();
        }
        for (unsigned j = 0; j < anim.numJoints; j++) {
            if (anim.frameSet[j].Length() != anim.numFrames) {
                __builtin_trap();
            }
        }
        if (anim.restartFrame < 0 ||
            (anim.numFrames > 0 && static_cast<uint32_t>(anim.restartFrame) >= anim.numFrames)) {
            __builtin_trap();
        }
    }
    // The owner finds its animations in its render model's block, as a model's owner does.
    zanActor owner;
    zanRenderModel model;
    model.owner = &owner;
    model.animBlock = &block;
    owner.renderModel = &model;
    zanAnimState state;
    state.owner = &owner;
    for (unsigned i = 0; i < block.anims.Length() && i < 8; i++) {
        state.Set(&block.anims[i], 1.0f, ANF_LOOP | ANF_ROOTMOTION);
        state.Update();
        state.Blend(&block.anims[(i + 1) % block.anims.Length()], 0.5f, 1.0f, ANF_ROOTMOTION);
        for (int tic = 0; tic < 3; tic++) {
            state.Update();
        }
    }
    owner.renderModel = nullptr;
    return 0;
}
