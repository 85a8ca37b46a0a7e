/*
 * Marks the sectors around the player as mapped and draws them as flat lines seen from above.
 * Update runs MarkSectors and moves the fade; Draw uses that fade, loads a downward view, queues
 * edges, object arrows and the player's arrow into the shared vertex batch, and flushes them
 * before DrawCentralArrow changes the matrices. Both halves take the player's position from
 * PlayView, which prefers the camera host to the body. The sectors' mapped flag links them:
 * marking sets it, drawing tests it.
 */
#include "game/view/automap.h"

#include "framework/dict.h"
#include "game/actors/actor.h"
#include "game/ai/ai.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/objectList.h"
#include "game/base/playerInterface.h"
#include "game/player/pickup.h"
#include "game/view/camera.h"
#include "game/world/playerBody.h"
#include "game/world/spawnFlags.h"
#include "game/world/visitStamps.h"
#include "game/world/world.h"
#include "game/world/worldObject.h"
#include "math/quat.h"
#include "math/zmath.h"
#include "renderer/matrixStack.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"

#include <algorithm>
#include <cmath>

namespace {

zanAutomap localAutomap;

constexpr uint16_t SECTOR_MAPPED = AAF_MAPPED;

// The marking pass's visited sectors.
zanVisitStamps visitStamps;

const zanColor areaColors[] = {
    zanColor(255, 255, 255, 255), zanColor(0, 255, 0, 255),   zanColor(0, 0, 255, 255),
    zanColor(255, 0, 0, 255),     zanColor(255, 0, 128, 255), zanColor(255, 0, 255, 255),
    zanColor(128, 64, 0, 255),    zanColor(0, 255, 255, 255), zanColor(255, 255, 0, 255),
    zanColor(255, 128, 0, 255),   zanColor(0, 0, 0, 255),
};

bool Mapped(const sector_t *s) {
    return (static_cast<uint16_t>(s->flags) & SECTOR_MAPPED) != 0;
}

struct playView_t {
    zanVec3 origin;
    float yaw = 0.0f;
    float fov = 0.0f;
    bool found = false; // false: no play loop and no body, the rest is zero
};

// The play loop's view: the camera's or the player's eye; the body's place without a play loop.
playView_t PlayView() {
    playView_t out;
    if (zanGame::cCameraHost != nullptr) {
        const zanRenderView &view = zanGame::cCameraHost->PlayView();
        out.origin = view.origin;
        out.yaw = view.yaw;
        out.fov = view.fov;
        out.found = true;
        return out;
    }
    const zanWorldObject *body = zanGame::PlayerBody();
    if (body != nullptr) {
        out.origin = body->vOrigin;
        out.yaw = body->yaw;
        out.fov = zanRenderView::cvarFOV.GetFloat();
        out.found = true;
    }
    // With found still false, SetupRenderView takes the cvar's field of view and Draw leaves out
    // the player's arrow.
    return out;
}

// Clamped before the cast, since a float beyond the range of uint8_t has no defined conversion.
// The fraction is cut off: a fade of 0.5 gives 127.
uint8_t FadeAlpha(float fade) {
    const float f = std::clamp(fade, 0.0f, 1.0f);
    return static_cast<uint8_t>(255.0f * f);
}

} // namespace

zanAutomap *zanGame::cAutomap = nullptr;

zanAutomap &zanGameView::Automap() {
    return localAutomap;
}

zanColor zanAutomap::AreaColor(unsigned index) {
    return index < sizeof(areaColors) / sizeof(areaColors[0]) ? areaColors[index] : zanColor(0, 255, 0, 255);
}

void zanAutomap::Update() {
    MarkSectors();
    // Taken before the step, so the map is first drawn one tic after the fade leaves zero. A full
    // fade takes about 40 tics.
    bVisible = fade > 0.0f;
    if (bShown) {
        fade = std::min(fade + FADE_STEP, 1.0f);
    } else {
        fade = std::max(fade - FADE_STEP, 0.0f);
    }
}

void zanAutomap::ZoomAutomap(float delta) {
    if (!bShown) {
        return;
    }
    zoom = std::clamp(zoom + delta, MIN_ZOOM, MAX_ZOOM);
}

void zanAutomap::Toggle() {
    // During a sequence the camera remembers whether to show the map again, and ShowAfterCamera
    // would override a switch made meanwhile.
    if (zanGame::cCamera->CinematicState() != zanCamera::CS_IDLE) {
        return;
    }
    bShown = !bShown;
}

// Walks outward from the player's sector, breadth first: sectorList is the queue and grows while
// the loop reads it. The visit stamps let a sector enter once per pass, so rings of neighbours do
// not keep the walk going.
void zanAutomap::MarkSectors() {
    zanWorld *world = zanGame::cWorld;
    zanWorldObject *body = zanGame::PlayerBody();
    if (world == nullptr || !world->bLoaded || body == nullptr || body->sector == nullptr) {
        return;
    }
    if (body->sector == prevSector) {
        return;
    }
    prevSector = body->sector;
    const zanVec3 origin = PlayView().origin;

    // The persistent mask is optional: with no game, no current map data or no bits behind it,
    // only the sectors' own flags are set.
    zanBitMask *mask = nullptr;
    if (zanGame::cLocal != nullptr && zanGame::cLocal->Progress().currentPersistData != nullptr) {
        mask = &zanGame::cLocal->Progress().currentPersistData->mappedSectors;
        if (mask->GetMask() == nullptr) {
            mask = nullptr;
        }
    }

    sectorList.Reset();
    sectorList.Set(body->sector);
    visitStamps.BeginPass(world->numSectors);
    visitStamps.Visit(world->SectorIndex(body->sector));
    for (unsigned n = 0; n < sectorList.Count(); n++) {
        sector_t *s = sectorList[n];
        // One corner within about 819 units is enough; height does not count. Offsets of 600 and
        // 500 give 610000, below the limit, while 600 and 600 give 720000.
        bool near = false;
        for (const mapVertex_t *v : s->vertex) {
            const float dx = v->x - origin.x;
            const float dy = v->y - origin.y;
            if (dx * dx + dy * dy < MARK_DISTANCE_SQ) {
                near = true;
            }
        }
        if (!near) {
            return;
        }
        // Tested before the flag is set below, so the mask is written only for a newly mapped
        // sector. A mask size of 4 admits indices 0 to 31.
        if (!Mapped(s) && mask != nullptr) {
            const int index = world->SectorIndex(s);
            if (index >= 0 && static_cast<size_t>(index) < mask->GetSize() * 8) {
                mask->Set(index);
            }
        }
        s->flags = static_cast<int16_t>(static_cast<uint16_t>(s->flags) | SECTOR_MAPPED);
        for (sector_t *next : s->neighbor) {
            // A blocking neighbour stops the walk unless it also carries AAF_TOGGLE; with both
            // flags it is entered like an open one.
            if (next == nullptr || (next->flags & (AAF_BLOCK | AAF_TOGGLE)) == AAF_BLOCK) {
                continue;
            }
            if (visitStamps.Visit(world->SectorIndex(next))) {
                sectorList.Set(next);
            }
        }
    }
}

// Looks straight down on the play position with zoom as the eye's height, so a larger zoom shows
// more of the level. Using the player's yaw turns the map as the player turns.
void zanAutomap::SetupRenderView(zanRenderView &view) {
    const playView_t play = PlayView();
    const zanVec3 &origin = play.origin;
    const float yaw = play.yaw;
    const float fov = play.found ? play.fov : zanRenderView::cvarFOV.GetFloat();
    view.FitToScreen();
    view.SetFOV(fov);
    view.origin = zanVec3(origin.x, origin.y, zoom);
    view.yaw = yaw;
    view.pitch = zanMath::pi / 2.0f;
    view.roll = 0.0f;
    view.zNear = 0.1f;
    view.zFar = -0.999f;
    view.orientation = zanQuat(zanAngle(yaw + zanMath::pi), zanVec3::vecUp) *
                       zanQuat(-static_cast<float>(view.pitch), zanVec3::vecRight);
    view.SetupMatrices();
    view.MakeClipPlanes();
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
}

void zanAutomap::Draw() {
    zanRHIState *state = zanRHI::cState;
    // Tests bVisible rather than bShown, so a map just switched off is still drawn while it fades.
    if (!bVisible || state == nullptr || zanRender::cMatrixStack == nullptr) {
        return;
    }
    zanRenderView view;
    state->SetDepth(false);
    state->SetScissorRectState(false);
    state->SetBlend(true);
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanTexture *white = zanRender::g_cWhiteTexture.GetTexture();
    if (white != nullptr) {
        state->BindTexture(white->GetRHITexture());
    }
    zanRHI::cShaders->SetDefaultShaders();
    state->SetLineWidth(2.0f);
    SetupRenderView(view);
    DrawEdges(view);
    DrawObjects(view);
    const playView_t play = PlayView();
    if (play.found) {
        AddArrow(play.origin, play.yaw, 255, 255, 0);
    }
    // Flushes the world lines while the map's matrices are loaded; DrawCentralArrow then queues
    // its own under an orthographic projection.
    zanRender::cVertexBatch->DrawLineElements();
    DrawCentralArrow();
    state->SetLineWidth(1.0f);
}

void zanAutomap::DrawEdges(zanRenderView &view) {
    zanWorld *world = zanGame::cWorld;
    if (world == nullptr || !world->bLoaded) {
        return;
    }
    for (uint32_t i = 0; i < world->numSectors; i++) {
        const sector_t &s = world->sectors[i];
        if (!Mapped(&s) && !bMapAll) {
            continue;
        }
        if (s.area != nullptr && (s.area->flags & AAF_HIDDEN) != 0) {
            continue;
        }
        // Works on a copy of the bounds, widened by 128 and pressed flat to z 0, because that is
        // the height at which the lines are drawn.
        zanBound box = s.bounds;
        box.min -= zanVec3(128.0f, 128.0f, 128.0f);
        box.max += zanVec3(128.0f, 128.0f, 128.0f);
        box.min.z = 0.0f;
        box.max.z = 0.0f;
        if (!view.TestBoundingBox(box)) {
            continue;
        }
        for (int edge = 0; edge < 3; edge++) {
            const sector_t *other = s.neighbor[edge];
            // An edge without a neighbour is drawn. A shared one is drawn from the side with the
            // lower group, so it does not appear twice: groups 3 and 5 draw it from 3, groups 4
            // and 4 leave it out.
            if (other == nullptr ||
                static_cast<uint16_t>(s.automapGroup) < static_cast<uint16_t>(other->automapGroup)) {
                AddLine(&s, edge);
            }
        }
    }
}

void zanAutomap::AddLine(const sector_t *sector, int edge) {
    const mapVertex_t *a = sector->EdgeFrom(edge);
    const mapVertex_t *b = sector->EdgeTo(edge);
    zanColor color;
    if (bMapAll && !Mapped(sector)) {
        color = zanColor(128, 128, 128, 255);
    } else {
        color = AreaColor(sector->area != nullptr ? sector->area->automapColor : 0);
    }
    const zanVec3 origin = PlayView().origin;
    // Lines grow fainter with their height difference from the play view. 128 units give 50, the
    // last value at full strength; 256 give 100, so m is 205; from about 589 units on m stays at
    // 75.
    const float da = std::fabs(origin.z - a->z) / 10.24f * 4.0f;
    const float db = std::fabs(origin.z - b->z) / 10.24f * 4.0f;
    float m = 255.0f;
    if (da > 50.0f || db > 50.0f) {
        m = std::max(75.0f, 255.0f - (std::max(da, db) - 50.0f));
    }
    color.a = static_cast<uint8_t>(255.0f * std::clamp(fade, 0.0f, 1.0f) * m / 255.0f);
    zanRender::cVertexBatch->AddLine(a->x, a->y, 0.0f, b->x, b->y, 0.0f, color);
}

// The tip lies at the position and two strokes run back from it. At angle 0 they end 80 behind in
// y and 30 to either side in x.
void zanAutomap::AddArrow(const zanVec3 &position, float angle, uint8_t red, uint8_t green, uint8_t blue) {
    const zanColor color(red, green, blue, FadeAlpha(fade));
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // Forward is (sin, cos) like a yaw; the side is its right, (cos, -sin).
    for (float side : {30.0f, -30.0f}) {
        const float x = position.x - s * 80.0f + c * side;
        const float y = position.y - c * 80.0f - s * side;
        zanRender::cVertexBatch->AddLine(position.x, position.y, 0.0f, x, y, 0.0f, color);
    }
}

// The order matters: pickups and other non-actors are settled first, and only then is the cast to
// zanActor valid. A false result leaves arrow untouched. With mapAll dead actors get an arrow too,
// since health is tested only without it.
bool zanAutomap::ObjectArrow(const zanWorldObject *object, bool mapAll, automapArrow_t &arrow) {
    if (object == nullptr) {
        return false;
    }
    if (mapAll && object->InstanceOf(&zanPickup::info)) {
        arrow = {0.0f, 0, 255, 255};
        return true;
    }
    if (!object->InstanceOf(&zanActor::info)) {
        if (!mapAll) {
            return false;
        }
        // An object pointing straight up or down has no heading in x and y, so its angle is set to
        // 0.
        const zanVec3 forward = object->qRotation * zanVec3(0.0f, 1.0f, 0.0f);
        arrow = {forward.x == 0.0f && forward.y == 0.0f ? 0.0f : forward.ToYaw(), 255, 128, 255};
        return true;
    }
    // Actors that wait for a trigger, and placements marked to stay off the map, are not shown.
    const zanActor *actor = static_cast<const zanActor *>(object);
    if ((actor->flags & (AF_TRIGGERANIMATION | AF_TRIGGERNAIMDELAY)) ||
        (actor->spawnFlags2 & SF2_HIDDENONAUTOMAP)) {
        return false;
    }
    if (!mapAll) {
        bool shownAsEnemy = false;
        if (actor->definition != nullptr) {
            actor->definition->GetBool("autoMap.showAsEnemy", shownAsEnemy, false);
        }
        if (actor->health < 1 || !(actor->InstanceOf(&zanAI::info) || shownAsEnemy)) {
            return false;
        }
    }
    arrow = {actor->yaw, 255, 0, 0};
    return true;
}

void zanAutomap::DrawObjects(zanRenderView &) {
    zanGameInterface *game = zanGame::cLocal;
    if (game == nullptr || (!bMapAll && !bShowEnemies)) {
        return;
    }
    // Draw gives the player's body its own yellow arrow, so the loop skips it.
    const zanGameObject *body = zanGame::cPlayer != nullptr ? zanGame::cPlayer->Body() : nullptr;
    for (zanLinklist<zanGameObject> *link = game->Objects().List().Next(); link != &game->Objects().List();
         link = link->Next()) {
        const zanGameObject *owner = link->Owner();
        automapArrow_t arrow;
        if (owner == body || !owner->InstanceOf(&zanWorldObject::info) ||
            !ObjectArrow(static_cast<const zanWorldObject *>(owner), bMapAll, arrow)) {
            continue;
        }
        AddArrow(static_cast<const zanWorldObject *>(owner)->vOrigin, arrow.angle, arrow.red, arrow.green,
                 arrow.blue);
    }
}

// Draws an upright N and a needle turned about it in a 640 by 480 space, saving the map's matrices
// first and restoring them at the end.
void zanAutomap::DrawCentralArrow() {
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::PROJECTION);
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
    zanRenderUtils::SetOrtho(0.0f, 0.0f, 640.0f, 480.0f);
    const zanColor color(255, 0, 255, FadeAlpha(fade));
    const float cx = 320.0f;
    const float cy = 408.0f;
    zanBatchedVertices &batch = *zanRender::cVertexBatch;
    batch.AddLine(cx - 7.0f, cy - 7.0f, 0.0f, cx - 7.0f, cy + 10.6f, 0.0f, color);
    batch.AddLine(cx + 8.0f, cy - 7.0f, 0.0f, cx + 8.0f, cy + 10.6f, 0.0f, color);
    batch.AddLine(cx - 7.0f, cy - 7.0f, 0.0f, cx + 8.0f, cy + 10.6f, 0.0f, color);
    const float yaw = PlayView().yaw;
    // The needle turns against the player's yaw. At yaw 0 its tip is at (320, 344); at a quarter
    // turn, sine -1 and cosine 0 bring it to (256, 408).
    const float s = std::sin(-yaw);
    const float c = std::cos(-yaw);
    auto line = [&](float x0, float y0, float x1, float y1) {
        batch.AddLine(cx + x0 * c - y0 * s, cy + x0 * s + y0 * c, 0.0f, cx + x1 * c - y1 * s,
                      cy + x1 * s + y1 * c, 0.0f, color);
    };
    line(0.0f, -15.0f, 0.0f, -64.0f);
    line(0.0f, -64.0f, 6.0f, -48.0f);
    line(0.0f, -64.0f, -6.0f, -48.0f);
    // Has to come before the pops, as the queued lines are meant for this projection.
    batch.DrawLineElements();
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::PROJECTION);
}
