// The body's view: the bob every tic and the first-person view every drawn frame.
#include "game/player/puppet.h"

#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/playView.h"
#include "game/player/playerSettings.h"
#include "game/player/puppetLocal.h"
#include "math/angle.h"
#include "math/matrix.h"
#include "math/zmath.h"
#include "renderer/renderModel.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderScene.h"

#include <algorithm>

namespace {

using zanPlayerSettings::HeadBobOn;
using zanPlayerSettings::UnderwaterBobOn;
using zanPuppetLocal::ModelHeadNode;
using zanPuppetLocal::Movement;
using zanPuppetLocal::ViewOffsets;

constexpr float CRAWL_FACTOR = 0.25f;
constexpr float CRAWL_EASING = 0.125f;

// The water bob, per play-loop tic, in the order roll, pitch, yaw.
constexpr float WATER_BOB_AMPLITUDE[3] = {0.011f, 0.014f, 0.018f};
constexpr float WATER_BOB_SWIM_FREQUENCY[3] = {0.035f, 0.052f, 0.027f};
constexpr float WATER_BOB_UNDERWATER_FREQUENCY[3] = {0.0175f, 0.026f, 0.0135f};
constexpr float WATER_BOB_EASING = 0.5f;

constexpr float WALK_BOB_MIN_SPEED = 0.05f;
// One pitch cycle per 2 pi x 48 / speed actor tics; the roll sways at half that rate.
constexpr float WALK_BOB_TICS_PER_RADIAN = 48.0f;
constexpr float WALK_BOB_ROLL = 0.3f * zanMath::rad;
constexpr float WALK_BOB_PITCH = 0.5f * zanMath::rad;
constexpr float WALK_BOB_MAX_BLEND = 0.44875f;
constexpr float WALK_BOB_BLEND_EASING = 0.25f;
constexpr float BOB_DECAY = 0.07f;

constexpr float VIEW_Z_NEAR = 0.1f;
// A far plane the projection takes as none at all.
constexpr float NO_Z_FAR = -0.999f;
// The far plane glides between areas rather than jumping.
constexpr float Z_FAR_EASING = 0.0625f;
constexpr float DEATH_VIEW_PITCH = -10.0f * zanMath::rad;
// The jump's view pitch eases back to level at this rate.
constexpr float JUMP_PITCH_DECAY = 0.08f;

void Decay(float &value, float rate) {
    value += (0.0f - value) * rate;
}

void Ease(float &value, float target, float rate) {
    value += (target - value) * rate;
}

float Normalized(float angle) {
    zanAngle::Normalize(angle);
    return angle;
}

} // namespace

void zanPuppetView::UpdateBobbing(zanPuppet &body) {
    puppetMove_t &movement = Movement(body);
    puppetView_t &viewOffsets = ViewOffsets(body);
    // Easing toward the values already reached changes nothing, so standing needs no test.
    const float crawl = (body.PlayerFlags() & PF_CRAWLING) ? CRAWL_FACTOR : 1.0f;
    Ease(body.height, movement.standHeight * crawl, CRAWL_EASING);
    Ease(viewOffsets.viewHeight, viewOffsets.standViewHeight * crawl, CRAWL_EASING);

    const bool climbing = movement.moveMode == PMM_CLIMB;
    Decay(body.roll, climbing || movement.moveMode == PMM_UNDERWATER ? 0.025f : 0.35f);
    Decay(viewOffsets.recoilPitch, 0.1f);
    Decay(viewOffsets.climbPitch, climbing ? 0.05f : 0.125f);
    Decay(viewOffsets.landingViewOffset, 0.1f);

    if ((movement.moveMode == PMM_SWIM || movement.moveMode == PMM_UNDERWATER) && UnderwaterBobOn()) {
        const float *frequency =
            movement.moveMode == PMM_SWIM ? WATER_BOB_SWIM_FREQUENCY : WATER_BOB_UNDERWATER_FREQUENCY;
        const float t =
            zanGame::cPlayView != nullptr ? static_cast<float>(zanGame::cPlayView->GameTicks()) : 0.0f;
        float *bob[3] = {&viewOffsets.bobRoll, &viewOffsets.bobPitch, &viewOffsets.bobYaw};
        for (int i = 0; i < 3; i++) {
            Ease(*bob[i], zanMath::Sin(t * frequency[i]) * WATER_BOB_AMPLITUDE[i], WATER_BOB_EASING);
        }
        return;
    }

    if (zanMath::Fabs(movement.moveSpeed[1]) > WALK_BOB_MIN_SPEED && movement.moveMode == PMM_GROUND &&
        body.OnGround() && HeadBobOn()) {
        // The backward speed is negative, so both directions step forward in t.
        const bool forward = movement.moveSpeed[1] >= 0.0f;
        const float ref = forward ? movement.groundForwardSpeed : movement.groundBackwardSpeed;
        const float step = forward ? ref / WALK_BOB_TICS_PER_RADIAN : ref / -WALK_BOB_TICS_PER_RADIAN;
        const float t = static_cast<float>(body.gameTicks) * step;
        float weight = movement.moveSpeed[1] / ref * 2.0f;
        if (body.PlayerFlags() & PF_CRAWLING) {
            weight *= CRAWL_FACTOR;
        }
        weight = std::clamp(weight, 0.0f, 1.0f);
        Ease(viewOffsets.bobBlend, weight * WALK_BOB_MAX_BLEND, WALK_BOB_BLEND_EASING);
        Ease(viewOffsets.bobRoll, zanMath::Sin(t / 2.0f) * WALK_BOB_ROLL, viewOffsets.bobBlend);
        Ease(viewOffsets.bobPitch, zanMath::Cos(t) * WALK_BOB_PITCH, viewOffsets.bobBlend);
        return;
    }

    Decay(viewOffsets.bobRoll, BOB_DECAY);
    Decay(viewOffsets.bobPitch, BOB_DECAY);
    Decay(viewOffsets.bobYaw, BOB_DECAY);
    Decay(viewOffsets.bobBlend, BOB_DECAY);
}

void zanPuppet::SetupView(zanRenderView &view) {
    view.zNear = VIEW_Z_NEAR;
    if (sector == nullptr || zanRenderScene::bShowCollision) {
        view.zFar = NO_Z_FAR;
    } else {
        const mapArea_t &area = *sector->area;
        float target = zanRenderView::cvarZFarExtent.GetFloat();
        if (InWater()) {
            target += area.waterFogFar;
        } else {
            target += area.fogFar;
            target += zanGame::cLocal != nullptr ? zanGame::cLocal->Progress().GetMaxZDrawDistance() : 0.0f;
        }
        Ease(view.zFar, target, Z_FAR_EASING);
    }

    // zanAngle wraps after every sum.
    view.yaw = zanAngle(yaw) + viewOffsets.bobYaw;
    zanAngle p = zanAngle(pitch) + viewOffsets.jumpPitch;
    p += viewOffsets.climbPitch;
    p += viewOffsets.bobPitch;
    p += viewOffsets.recoilPitch;
    view.pitch = p;
    view.roll = zanAngle(viewOffsets.strafeRoll) + roll + viewOffsets.bobRoll;

    const zanVec3 eye(vOrigin.x, vOrigin.y,
                      vOrigin.z + viewOffsets.viewHeight + viewOffsets.landingViewOffset);
    view.origin = eye;
    if (bDying) {
        zanPuppetView::SetupDeathView(*this, view, eye);
    }

    // The aspect comes first: the field of view's extents follow it.
    view.FitToScreen();
    const float warpFade = zanGame::cPlayView != nullptr ? zanGame::cPlayView->WarpFade() : 0.0f;
    view.SetFOV(zanRenderView::cvarFOV.GetFloat() - warpFade);

    // (qp (x) qy) (x) viewOffsets.groundTilt in Hamilton's order, which zanQuat's own product writes the
    // other way round.
    const zanQuat qy(Normalized(static_cast<float>(view.yaw) + zanMath::pi), zanVec3::vecUp);
    const zanQuat qp(Normalized(-static_cast<float>(view.pitch)), zanVec3::vecRight);
    view.orientation = viewOffsets.groundTilt * (qy * qp);
    view.SetupMatrices();

    if (movement.moveMode == PMM_UNDERWATER && UnderwaterBobOn()) {
        // Between 1 and 1.25 across, 1 and 1.125 up, breathing with the phase.
        const float x = 1.0f + 0.25f * (1.0f + (zanMath::Cos(0.015f * viewOffsets.warpPhase) - 1.0f) / 2.0f);
        const float y = 1.0f + 0.125f * (1.0f + (zanMath::Cos(0.01f * viewOffsets.warpPhase) - 1.0f) / 2.0f);
        for (int i = 0; i < 3; i++) {
            view.projection[i] *= x;
            view.projection[4 + i] *= y;
        }
    }
    view.MakeClipPlanes();

    if (zanRender::cScene != nullptr) {
        zanRender::cScene->SetupReflectiveView(view, viewOffsets.reflectTilt);
    }
}

void zanPuppetView::SetupDeathView(zanPuppet &body, zanRenderView &view, const zanVec3 &eye) {
    float blend = 0.5f;
    if (body.animState != nullptr && !body.animState->Stopped()) {
        blend = std::clamp(body.animState->PlayTime() * 0.5f, 0.0f, 0.5f);
    }
    view.pitch = view.pitch.Interpolate(DEATH_VIEW_PITCH, zanMath::CosArc(blend));

    // A body without a posed head keeps its own eye.
    if (body.renderModel == nullptr || ModelHeadNode(body) < 0 ||
        ModelHeadNode(body) >= body.renderModel->NumNodes()) {
        return;
    }
    // The head is posed without the body's turn, which the view's own yaw puts back.
    const zanQuat rotation = body.qRotation;
    body.qRotation = zanQuat::identity;
    body.renderModel->Update();
    body.qRotation = rotation;

    const zanMatrix &head = body.renderModel->nodeStates[ModelHeadNode(body)].matrix;
    const zanVec3 headOrigin(head.rows[3].x, head.rows[3].y, head.rows[3].z);
    view.origin = eye + (headOrigin - eye) * (2.0f * blend);

    const zanMatrix m = zanMatrix(static_cast<float>(view.yaw), 2) * (head | zanMatrix(-zanMath::pi, 2));
    float headYaw = 0.0f;
    float headPitch = 0.0f;
    float headRoll = 0.0f;
    m.GetAngles(&headYaw, &headPitch, &headRoll);
    view.yaw = view.yaw.Interpolate(headYaw, blend);
    view.pitch = view.pitch.Interpolate(headPitch, blend * 0.5f);
    view.roll = view.roll.Interpolate(headRoll, blend);
}

void zanPuppetView::LerpJumpPitch(puppetView_t &view, bool force, float degrees, float rate) {
    if (force || HeadBobOn()) {
        view.jumpPitch += (degrees * zanMath::rad - view.jumpPitch) * rate;
    } else {
        CenterLerpJumpPitch(view);
    }
}

void zanPuppetView::CenterLerpJumpPitch(puppetView_t &view) {
    view.jumpPitch += (0.0f - view.jumpPitch) * JUMP_PITCH_DECAY;
}
