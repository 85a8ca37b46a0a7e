/*
 * Holds the state of the in-game display and draws it over the finished view. Update moves that
 * state on by one tic: messages, slides, flashes, the weapon wheel, the help box and the timers.
 * Display then draws a frame from it in a fixed order, reading the player's figures straight from
 * the status object that SetPlayer stored. Init has to run before the first frame, since it loads
 * the pictures and sizes the wheel. The code keeps one instance, handed out by Hud().
 */
#include "game/ui/hudLocal.h"

#include "core/defManager.h"
#include "framework/dict.h"
#include "game/actors/actor.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/base/hubProgress.h"
#include "game/base/playerInterface.h"
#include "game/player/puppet.h"
#include "game/ui/menuLocal.h"
#include "game/view/camera.h"
#include "game/world/world.h"
#include "renderer/font.h"
#include "renderer/matrixStack.h"
#include "renderer/renderScreen.h"
#include "renderer/renderUtils.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "social/socialAchievements.h"
#include "social/socialManager.h"
#include "system/system.h"
#include "system/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

zanHudLocal hudLocal;

// The HUD's layout space, stretched over the window.
constexpr float HUD_WIDTH = 640.0f;
constexpr float HUD_HEIGHT = 480.0f;
// Taken off a flash's alpha in each Update, so a full 255 is gone after 32 tics.
constexpr int FLASH_DECAY = 8;
// Message lines: the newest at y 320, each older one 20 lower.
constexpr float MESSAGE_Y = 320.0f;
constexpr float MESSAGE_SPACING = 20.0f;

zanTexture *LoadPicture(const char *file, rhiTexFilterMode_t filter = RTF_LINEAR) {
    return zanRender::g_cTextureResources.LoadTextureFromFile(file, RTC_CLAMP_TO_EDGE, filter);
}

} // namespace

zanCvar zanHudLocal::cvarHudOpacity("hud_opacity", CVF_INT | CVF_CONFIG, "255", 0.0f, 255.0f,
                                    "Controls HUD translucency");
zanCvar zanHudLocal::cvarCrosshair("g_showcrosshair", CVF_BOOL | CVF_CONFIG, "0", "Displays crosshair");
// The default is the longest time the timer can spell out: 359940 tics at 60 a second is 99:59.
// Any quicker first run therefore counts as a record.
zanCvar zanHudLocal::cvarBestTrainingTime("hud_besttrainingtime", CVF_INT | CVF_CONFIG, "359940", 0.0f,
                                          359940.0f, "Best time in training level");

zanHudLocal &zanGameUI::Hud() {
    return hudLocal;
}

// The boss object is held through SwapReference, so the reference has to be given back here.
zanHudLocal::~zanHudLocal() {
    RemoveBossActor();
}

void zanHudLocal::Init() {
    plaque = LoadPicture("gfx/hud/h_plaque.tga");
    health = LoadPicture("gfx/hud/h_health.tga");
    armour = LoadPicture("gfx/hud/h_armor.tga");
    lifeForce = LoadPicture("gfx/hud/h_lifeforce.tga");
    crosshair = LoadPicture("gfx/crosshair.png", RTF_NEAREST);
    bossFrame = LoadPicture("gfx/hud/h_bar_boss.tga");
    bossFill = LoadPicture("gfx/hud/h_bar2.tga");
    airFrame = LoadPicture("gfx/hud/h_bar_air.tga");
    airFill = LoadPicture("gfx/hud/h_bar1.tga");
    livesIcon = LoadPicture("gfx/hud/h_vantor.tga");
    gameOver = LoadPicture("gfx/hud/h_gameover.tga");
    numberFont = zanFont::Alloc("vantornumbers");
    // These two are cleared together. DrawAmmo loads an icon only when the record differs from
    // iconRecord, so a released icon beside a remembered record would never be loaded again.
    iconRecord = nullptr;
    ammoIcon.Release();

    // A tall, narrow drum with a slot for every weapon number (a gap in the numbering included,
    // as in the player's weapon tables), so that every weapon's icon has its place.
    const zanIndexDefManager &weapons = zanGame::cLocal->Defs().defWeaponInfo;
    // The count is the highest number plus one: weapons 0 to 9 give 10 slots. With no weapons, or
    // a highest number at the table limit, n is 0 and the wheel neither turns nor draws.
    const int highest = weapons.FindHighestIndex();
    const int n =
        weapons.GetNames().Length() > 0 && highest < zanGameDefs::MAX_TABLE_ENTRIES ? highest + 1 : 0;
    wheel.Init(8.0f, 96.0f, 8.0f, n, n);
    // A number without a definition or an icon leaves its picture null, and the wheel shows the
    // default texture in its place.
    for (int i = 0; i < n; i++) {
        const zanDict *block = weapons.GetEntry(i);
        zanStr icon;
        if (block != nullptr && block->GetString("icon", icon)) {
            wheel.pictures[i] = LoadPicture(icon.c_str());
        }
    }
    // Start, end, then slide and hold times in tics. The start positions lie outside the 640 wide
    // layout, at 700 on the right or -100 on the left, so a resting slide is out of view.
    slides[HUD_SLIDE_LIFEFORCE].Init(700.0f, 32.0f, 560.0f, 32.0f, 20.0f, 120.0f);
    slides[HUD_SLIDE_LIVES].Init(-100.0f, 32.0f, 32.0f, 32.0f, 20.0f, 120.0f);
    slides[HUD_SLIDE_WEAPONWHEEL].Init(-100.0f, 224.0f, 64.0f, 224.0f, 20.0f, 100.0f);
}

// Clears what belongs to the moment: messages, flashes, the game over picture, the help box and
// both timers. The player, the boss, the slides and the wheel keep their state.
void zanHudLocal::Reset() {
    nextMessage = 0;
    bGameOver = false;
    gameOverTime = 0.0f;
    for (int &flash : flashes) {
        flash = 0;
    }
    for (message_t &message : messages) {
        message.text.Clear();
        message.ticks = 0;
        message.state = MSG_FREE;
    }
    zanHelpMessage::cHelpMessage.Reset();
    zanHudTimer::cCurrentTime.Reset();
    zanHudTimer::cBestTime.Reset();
}

// Stores the player's status object, not the player. After a null the draw methods that need a
// player skip their part or show 0.
void zanHudLocal::SetPlayer(zanPlayer *newPlayer) {
    player = newPlayer != nullptr ? newPlayer->Status() : nullptr;
}

// Starts the clock at 0. DrawGameOver draws nothing until Update has added the first tic, then
// fades the picture in.
void zanHudLocal::GameOver() {
    bGameOver = true;
    gameOverTime = 0.0f;
}

// Replaces the flash's alpha, without adding to what is left of an earlier one. DrawFlash casts
// the value to a byte, so it has to stay within 0 to 255: 256 would draw as 0.
void zanHudLocal::SetFlash(hudFlash_t flash, int alpha) {
    if (flash >= 0 && flash < NUM_HUD_FLASHES) {
        flashes[flash] = alpha;
    }
}

void zanHudLocal::InvokeSlide(hudSlide_t slide) {
    if (slide >= 0 && slide < NUM_HUD_SLIDES) {
        slides[slide].Invoke();
    }
}

void zanHudLocal::CycleWeaponWheel(bool next) {
    wheel.Cycle(next);
}

// Messages --------------------------------------------------------------------------------------

namespace {

// A message is drawn as one line, centred: what is past the screen's width is cut before it is
// stored, or every frame would measure and lay out all of it.
zanStr MessageText(const char *text) {
    if (text == nullptr) {
        return zanStr();
    }
    // strnlen stops at the limit, so a very long text is not even read to its end.
    return zanStr(text, static_cast<int>(strnlen(text, MAX_HUD_LINE_CHARS)));
}

} // namespace

// Takes the next slot of the ring, even if an old message is still showing there. The given ticks
// count only the hold; the fades before and after it come on top. The scale of 1 is not seen, as
// the fade starts at 0.
void zanHudLocal::AddMessage(const char *text, int ticks) {
    message_t &message = messages[nextMessage];
    message.text = MessageText(text);
    message.ticks = ticks;
    message.scale = 1.0f;
    message.fade = 0.0f;
    message.state = MSG_FADING_IN;
    nextMessage = (nextMessage + 1) % NUM_MESSAGES;
}

// Writes to a chosen slot instead of the next one. A slot that is fading in refuses the call, so
// repeated calls can't keep restarting it. A holding message gets its new text and time in place,
// without a fade; a free or fading-out one starts again from nothing.
void zanHudLocal::SetMessage(const char *text, int slot, int ticks) {
    if (slot < 0 || slot >= NUM_MESSAGES || messages[slot].state == MSG_FADING_IN) {
        return;
    }
    message_t &message = messages[slot];
    message.text = MessageText(text);
    message.ticks = ticks;
    if (message.state != MSG_HOLDING) {
        message.state = MSG_FADING_IN;
        message.scale = 1.0f;
        message.fade = 0.0f;
    }
    // Makes this slot the newest, which puts its message on the top line and sends the next
    // AddMessage to the slot after it.
    nextMessage = (slot + 1) % NUM_MESSAGES;
}

// Moves every slot through fading in, holding and fading out until it is free again.
void zanHudLocal::UpdateMessages() {
    for (message_t &message : messages) {
        switch (message.state) {
        case MSG_FADING_IN:
            // Nine tics bring the fade past 255. The scale follows a sine that nears its peak at
            // the same time: about 0.18 after the first tic and 0.997 at a fade of 248, so the
            // hold's scale of 1 causes no visible jump.
            message.fade += 31.0f;
            message.scale = std::sin(message.fade * 0.006f);
            if (message.fade >= 255.0f) {
                message.state = MSG_HOLDING;
                message.fade = 255.0f;
            }
            break;
        case MSG_HOLDING:
            message.scale = 1.0f;
            // The value before the decrement is compared, so 3 ticks hold for three updates. A
            // count of 0 or less still holds for one.
            if (message.ticks-- <= 1) {
                message.ticks = 0;
                message.state = MSG_FADING_OUT;
            }
            break;
        case MSG_FADING_OUT:
            // The text shrinks by about 0.04 in the first tic and by less as the fade drops,
            // ending near 0.76 of its size. The lower bound keeps the scale above zero.
            message.scale =
                std::max(0.02f, message.scale + std::sin(-0.1232f * message.fade / 255.0f) / 3.0f);
            message.fade -= 24.0f;
            // Stopping at 24 keeps the fade from going below 0 in the next step. From 255 the
            // tenth update reaches 15 and frees the slot.
            if (message.fade <= 24.0f) {
                message.fade = 0.0f;
                message.state = MSG_FREE;
            }
            break;
        default:
            break;
        }
    }
}

void zanHudLocal::DrawMessages() {
    for (int i = 0; i < NUM_MESSAGES; i++) {
        // Walks back from the newest message. NUM_MESSAGES is added before the modulo to keep the
        // index from going negative: with nextMessage at 0 the first one drawn is the last slot.
        // The first free slot ends the walk, so nothing behind it is drawn.
        const message_t &message = messages[(nextMessage + NUM_MESSAGES - 1 - i) % NUM_MESSAGES];
        if (message.state == MSG_FREE) {
            break;
        }
        // The fade becomes the top byte of both colours, which is their alpha.
        const uint32_t a = static_cast<uint32_t>(std::clamp(static_cast<int>(message.fade), 0, 255)) << 24;
        zanMenuLocal::DrawBigString(message.text.c_str(), HUD_WIDTH / 2.0f,
                                    MESSAGE_Y + MESSAGE_SPACING * static_cast<float>(i), message.scale * 0.5f,
                                    true, a | 0x2f4756, a | 0x8ac8c8);
    }
}

// Help box and timers ---------------------------------------------------------------------------

void zanHudLocal::SetHelpMessage(const char *text, bool restart) {
    zanHelpMessage::cHelpMessage.Set(text, restart);
}

// Shows the running time from 0 and, in the training level only, the stored best time beside it.
// That best timer is never started, so it stands still.
void zanHudLocal::StartTimer() {
    zanHudTimer &current = zanHudTimer::cCurrentTime;
    current.label = "TIME";
    current.color = 0xff58165c;
    current.x = 106.0f;
    current.y = 11.0f;
    current.Set(0);
    if (zanGame::cLocal->Progress().currentMapID == TRAINING_MAP_ID) {
        zanHudTimer &best = zanHudTimer::cBestTime;
        best.label = "BEST TIME";
        best.color = 0xff73eae4;
        best.tinted = true;
        best.x = 214.0f;
        best.y = 11.0f;
        best.Set(cvarBestTrainingTime.GetInt());
    }
    current.Start();
    if (zanGame::cLocal != nullptr) {
        zanGame::cLocal->PlaySound("sounds/shaders/pistol_shot.zsnd");
    }
}

// Stops the count and, in the training level, settles the record and the achievement. A run with
// cheats earns neither.
void zanHudLocal::StopTimer() {
    zanHudTimer &current = zanHudTimer::cCurrentTime;
    zanHudTimer &best = zanHudTimer::cBestTime;
    current.Stop();
    const bool cheated = zanSocial::cManager != nullptr && zanSocial::cManager->CheatsUsed();
    // StartTimer shows the best time only in the training level, so its visibility tells whether
    // this run counts.
    if (!best.visible || cheated) {
        return;
    }
    const int t = current.ticks;
    // An equal time is no record. The cvar is set before the config is written, so that the file
    // gets the new value. Both timers are marked and blink together.
    if (t < cvarBestTrainingTime.GetInt()) {
        cvarBestTrainingTime.Set(t);
        current.newRecord = true;
        best.newRecord = true;
        best.Set(t);
        if (zan::cSystem != nullptr) {
            zan::cSystem->WriteConfigFile("config.cfg");
        }
    }
    // Under 2:45.
    if (t < 9900 && zanSocial::cAchievements != nullptr) {
        // Outside the record test on purpose of order: a run slower than the stored best still
        // earns this if it is quick enough.
        zanSocial::cAchievements->Unlock(ACH_SPEEDRUNNER);
    }
}

// Only the display goes; the best time stays in its cvar.
void zanHudLocal::RemoveTimer() {
    zanHudTimer::cCurrentTime.Reset();
    zanHudTimer::cBestTime.Reset();
}

// Boss bar --------------------------------------------------------------------------------------

void zanHudLocal::TagActorForBossBar(zanGameObject *object) {
    // Only an actor has a health to show.
    int health = 0;
    if (!zanGameActors::Health(object, health)) {
        return;
    }
    // Tagging the same object again skips the swap and only takes its present health as the new
    // full mark.
    if (object != bossObject) {
        zanGameObject::SwapReference(bossObject, object);
    }
    // The health at the moment of tagging counts as a full bar, so an actor tagged when already
    // hurt starts with a full one.
    bossFullHealth = health;
}

void zanHudLocal::RemoveBossActor() {
    zanGameObject::SwapReference(bossObject, nullptr);
}

// Scales the health left to the bar: 150 of 600 over a width of 128 gives 32. A full mark of 0
// would divide by zero and returns 0, as does an object whose health can't be read.
float zanHudLocal::BossFillWidth(float bufferWidth) const {
    int health = 0;
    if (bossFullHealth <= 0 || !zanGameActors::Health(bossObject, health)) {
        return 0.0f;
    }
    return static_cast<float>(health) / static_cast<float>(bossFullHealth) * bufferWidth;
}

// Tic -------------------------------------------------------------------------------------------

void zanHudLocal::Update() {
    UpdateMessages();
    zanHelpMessage::cHelpMessage.Update();
    zanHudTimer::cCurrentTime.Update();
    zanHudTimer::cBestTime.Update();
    // The wheel stays in view while a choice is pending.
    if (player != nullptr && player->PendingWeapon() >= 0) {
        // Called again on each tic, this restarts the hold, so the wheel leaves only 100 tics
        // after the choice is settled.
        slides[HUD_SLIDE_WEAPONWHEEL].Invoke();
    }
    if (bGameOver) {
        gameOverTime += zanGame::TIC_SECONDS;
    }
    wheel.Update();
    for (zanHudSlideCoords &slide : slides) {
        slide.Update();
    }
    for (int &flash : flashes) {
        // A flash may end a little below 0, as in 12, 4, -4. That does no harm, since drawing also
        // tests for values above 0.
        if (flash > 0) {
            flash -= FLASH_DECAY;
        }
    }
}

// Frame -----------------------------------------------------------------------------------------

void zanHudLocal::Display() {
    if (zanRHI::cState == nullptr || zanRender::cScreen == nullptr) {
        return;
    }
    zanRenderUtils::SetOrtho(0.0f, 0.0f, HUD_WIDTH, HUD_HEIGHT);
    // With depth off, the order of the calls below decides what covers what.
    zanRHI::cState->SetDepth(false);
    zanRHI::cState->SetScissorRectState(false);
    zanRHI::cState->SetBlend(true);
    zanRHI::cState->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanRHI::cShaders->SetDefaultShaders();
    // Drawn first, so the rest of the display lies over it. It has its own fade and doesn't use
    // the opacity set on the next line.
    DrawGameOver();
    // Has to be set before the methods below, which read it as their alpha.
    opacity = static_cast<uint8_t>(std::clamp(cvarHudOpacity.GetInt(), 0, 255));
    // While this camera is active only the game over picture and the messages are drawn.
    if (!zanGame::cCamera->Active()) {
        DrawFlash();
        DrawHealth();
        DrawAmmo();
        DrawLifeForce();
        DrawLives();
        DrawBossBar();
        DrawAirBar();
        DrawWeaponSelect();
        DrawCrosshair();
        zanHelpMessage::cHelpMessage.Draw();
        zanHudTimer::cCurrentTime.Draw();
        zanHudTimer::cBestTime.Draw();
        // The help box and the timers lay themselves out on the 320 x 240 screen.
        zanRenderUtils::SetOrtho(0.0f, 0.0f, HUD_WIDTH, HUD_HEIGHT);
    }
    DrawMessages();
}

// Enlarges the quad by the ratio of buffer to image. A picture 48 wide in a buffer of 64, asked
// for at 96, is passed on as 128, of which the first 96 hold the picture. The size test also keeps
// the division from meeting a zero.
void zanHudLocal::DrawPic(zanTexture *texture, float x, float y, float w, float h, uint8_t alpha) const {
    if (texture == nullptr || texture->GetImageWidth() <= 0 || texture->GetImageHeight() <= 0) {
        return;
    }
    // The picture itself, not the rest of its power-of-two buffer, covers w x h.
    zanRender::cScreen->DrawTexture(
        texture, x, y, 255, 255, 255, alpha,
        w * static_cast<float>(texture->GetBufferWidth()) / static_cast<float>(texture->GetImageWidth()),
        h * static_cast<float>(texture->GetBufferHeight()) / static_cast<float>(texture->GetImageHeight()));
}

void zanHudLocal::DrawNumber(int value, float x, float y) const {
    if (numberFont == nullptr) {
        return;
    }
    numberFont->DrawString(zanStr::Format("%i", value), x, y, 1.0f, false,
                           (static_cast<uint32_t>(opacity) << 24) | 0xffffff);
}

// Fades in over the first second: half a second gives an alpha of 127.
void zanHudLocal::DrawGameOver() {
    if (!bGameOver || gameOverTime <= 0.0f || !gameOver) {
        return;
    }
    const uint8_t alpha = static_cast<uint8_t>(std::clamp(gameOverTime, 0.0f, 1.0f) * 255.0f);
    // The picture is placed on the 320 x 240 screen. The matrices are saved around it because the
    // rest of the display still needs the 640 x 480 projection.
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::PROJECTION);
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    zanRender::cScreen->DrawTexture(gameOver.Get(), 160.0f - gameOver->GetBufferWidth() / 2.0f,
                                    120.0f - gameOver->GetBufferHeight() / 2.0f, 255, 255, 255, alpha, 0.0f,
                                    0.0f);
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::PROJECTION);
}

// Lays the water tint and the flashes over the whole screen as quads of one batch, water first and
// yellow last. Their alpha is their own, whatever the display's opacity. A locked player gets none
// of them.
void zanHudLocal::DrawFlash() {
    zanPuppet *body = player != nullptr ? player->Actor() : nullptr;
    if (player == nullptr || player->Locked()) {
        return;
    }
    const bool inWater = body != nullptr && body->InWater();
    if (flashes[HUD_FLASH_RED] <= 0 && flashes[HUD_FLASH_BLUE] <= 0 && flashes[HUD_FLASH_YELLOW] <= 0 &&
        !inWater) {
        return;
    }
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::PROJECTION);
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cScreen->SetOrtho(true, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    // The quads carry plain colours, so they are drawn with the white texture.
    zanRHI::cState->BindTexture(zanRender::g_cWhiteTexture.GetTexture()->GetRHITexture());
    zanBatchedVertices &batch = *zanRender::cVertexBatch;
    const float w = zanRenderScreen::SCREEN_WIDTH;
    const float h = zanRenderScreen::SCREEN_HEIGHT;
    // inWater is true only when there is a body, which makes this access valid.
    if (inWater && body->sector != nullptr && body->sector->area != nullptr) {
        const uint8_t *tint = body->sector->area->waterFogColor;
        batch.AddQuad(0.0f, 0.0f, w, h, zanColor(tint[0], tint[1], tint[2], 160));
    }
    if (flashes[HUD_FLASH_RED] > 0) {
        batch.AddQuad(0.0f, 0.0f, w, h, zanColor(255, 32, 32, static_cast<uint8_t>(flashes[HUD_FLASH_RED])));
    }
    if (flashes[HUD_FLASH_BLUE] > 0) {
        batch.AddQuad(0.0f, 0.0f, w, h, zanColor(0, 44, 148, static_cast<uint8_t>(flashes[HUD_FLASH_BLUE])));
    }
    if (flashes[HUD_FLASH_YELLOW] > 0) {
        batch.AddQuad(0.0f, 0.0f, w, h,
                      zanColor(255, 255, 0, static_cast<uint8_t>(flashes[HUD_FLASH_YELLOW])));
    }
    zanRHI::cShaders->SetDefaultShaders();
    batch.DrawElements(true);
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::PROJECTION);
}

// Shows one figure at a time: armour as long as there is any, health otherwise.
void zanHudLocal::DrawHealth() {
    DrawPic(plaque.Get(), 80.0f, 410.0f, 86.0f, 40.0f, opacity);
    int shown = 0;
    if (player != nullptr && player->ArmorPoints() > 0) {
        DrawPic(armour.Get(), 32.0f, 410.75f, 48.0f, 42.0f, opacity);
        // A third of the points, rounded up, so the last point still shows as 1: 3 points give 1,
        // 4 give 2 and 100 give 34.
        shown = std::max(1, (player->ArmorPoints() + 2) / 3);
    } else {
        DrawPic(health.Get(), 38.0f, 410.0f, 42.0f, 44.0f, opacity);
        zanPuppet *body = player != nullptr ? player->Actor() : nullptr;
        // Without a body the health reads 0.
        shown = body != nullptr ? body->health : 0;
    }
    DrawNumber(shown, 86.0f, 420.0f);
}

void zanHudLocal::DrawAmmo() {
    const ammoInfo_t *record = player != nullptr ? player->ShownAmmo() : nullptr;
    if (record == nullptr) {
        return;
    }
    // The icon is loaded only when another record is shown, not in every frame. The record's
    // address is what is compared, so a new icon name in the same record would go unnoticed.
    if (record != iconRecord) {
        iconRecord = record;
        ammoIcon = LoadPicture(record->icon.c_str());
    }
    DrawPic(plaque.Get(), 216.0f, 410.0f, 86.0f, 40.0f, opacity);
    DrawPic(ammoIcon.Get(), 178.0f + record->offset, 410.0f + record->yoffset, record->iconWidth,
            record->iconHeight, opacity);
    DrawNumber(record->amount, 222.0f, 420.0f);
}

void zanHudLocal::DrawLifeForce() {
    const zanHudSlideCoords &slide = slides[HUD_SLIDE_LIFEFORCE];
    if (!slide.Active() || player == nullptr) {
        return;
    }
    DrawPic(lifeForce.Get(), slide.x, slide.y, 48.0f, 46.0f, opacity);
    // One digit needs less room than two: with the slide at rest at 560, 7 coins are written at
    // 544 and 25 at 528.
    DrawNumber(player->Coins(), slide.x - (player->Coins() < 10 ? 16.0f : 32.0f), 48.0f);
}

void zanHudLocal::DrawLives() {
    const zanHudSlideCoords &slide = slides[HUD_SLIDE_LIVES];
    if (!slide.Active() || player == nullptr) {
        return;
    }
    zanRender::cScreen->DrawTexture(livesIcon.Get(), slide.x, slide.y, 255, 255, 255, opacity, 0.0f, 0.0f);
    DrawNumber(player->Lives(), slide.x + 64.0f, slide.y + 64.0f);
}

// Drawn as long as an object is tagged. At no health the frame stays and only the fill is left
// out.
void zanHudLocal::DrawBossBar() {
    if (bossObject == nullptr || !bossFill) {
        return;
    }
    const float width = static_cast<float>(bossFill->GetBufferWidth());
    const float fill = BossFillWidth(width);
    DrawPic(bossFrame.Get(), 192.0f, 20.0f, 256.0f, 64.0f, opacity);
    if (fill > 0.0f) {
        // The left edge comes from the full width, not from the fill, so the bar shrinks from its
        // right end. A buffer 256 wide always starts at 214.
        zanRender::cScreen->DrawTexture(bossFill.Get(), 342.0f - width / 2.0f, 50.0f, 255, 255, 255, opacity,
                                        fill, 0.0f);
    }
}

// Uses the same place as the boss bar and is drawn after it, so it covers that bar when both show.
void zanHudLocal::DrawAirBar() {
    zanPuppet *body = player != nullptr ? player->Actor() : nullptr;
    if (body == nullptr || !airFill) {
        return;
    }
    // Above 1 there is nothing to show. At 0.9 the bar has 0.4 of the opacity, and from 0.75 down
    // all of it.
    const float air = body->GetOxygenStatus();
    if (air > 1.0f) {
        return;
    }
    // The bar fades in while the air drops from 1 to 0.75.
    const uint8_t alpha =
        static_cast<uint8_t>(static_cast<float>(opacity) * std::clamp((1.0f - air) * 4.0f, 0.0f, 1.0f));
    DrawPic(airFrame.Get(), 192.0f, 20.0f, 256.0f, 64.0f, alpha);
    const float width = static_cast<float>(airFill->GetBufferWidth());
    if (air * width > 0.0f) {
        zanRender::cScreen->DrawTexture(airFill.Get(), 342.0f - width / 2.0f, 50.0f, 255, 255, 255, alpha,
                                        air * width, 0.0f);
    }
}

// Packs the owned weapons to the front of the wheel's table. Owning 0, 2 and 5 gives the entries
// 0, 2, 5, then -1, and a count of 3; with 5 selected the target index is 2. The caller has to
// make sure that there is a player.
void zanHudLocal::FillWheel() {
    // A pending choice goes before the weapon in hand, so the wheel turns to it at once.
    const int selected = player->PendingWeapon() >= 0 ? player->PendingWeapon() : player->CurrentWeapon();
    const int weapons = std::min(player->NumWeaponSlots(), static_cast<int>(wheel.slotTable.Length()));
    for (int i = 0; i < weapons; i++) {
        wheel.slotTable[i] = -1;
    }
    int owned = 0;
    for (int w = 0; w < weapons; w++) {
        if (!player->HasWeapon(w)) {
            continue;
        }
        if (w == selected) {
            // The target is a position among the owned weapons, not a weapon number. If the
            // selected weapon isn't owned, the earlier target stays.
            wheel.targetIndex = owned;
        }
        wheel.slotTable[owned++] = w;
    }
    wheel.count = owned;
}

void zanHudLocal::DrawWeaponSelect() {
    const zanHudSlideCoords &slide = slides[HUD_SLIDE_WEAPONWHEEL];
    if (!slide.Active() || player == nullptr) {
        return;
    }
    // The table is filled anew for each frame shown, so a weapon gained or lost appears without
    // any notice to the wheel.
    FillWheel();
    wheel.x = slide.x;
    wheel.y = slide.y;
    wheel.Display();
}

void zanHudLocal::DrawCrosshair() {
    if (!cvarCrosshair.GetBool() || !crosshair || zan::cWindow == nullptr) {
        return;
    }
    const float w = static_cast<float>(crosshair->GetImageWidth());
    const float h = static_cast<float>(crosshair->GetImageHeight());
    // The part of the buffer that the image fills: 24 pixels in a buffer of 32 give 0.75, which
    // keeps the padding out of the quad.
    const float s = w / static_cast<float>(crosshair->GetBufferWidth());
    const float t = h / static_cast<float>(crosshair->GetBufferHeight());
    // In window pixels: the crosshair keeps its size at every resolution.
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::PROJECTION);
    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
    zanRenderUtils::SetOrtho();
    zanRHI::cState->BindTexture(crosshair->GetRHITexture());
    // The window's half is taken in whole pixels, so an image of even size lands on exact pixels:
    // 1920 wide with a 32 pixel image starts at 944.
    const float x = static_cast<float>(zan::cWindow->GetVideoWidth() / 2) - w / 2.0f;
    const float y = static_cast<float>(zan::cWindow->GetVideoHeight() / 2) - h / 2.0f;
    zanRender::cVertexBatch->AddQuad(x, y, 0.0f, w, h, 0.0f, 0.0f, s, t, zanColor(255, 255, 255, 255));
    zanRHI::cShaders->SetDefaultShaders();
    zanRender::cVertexBatch->DrawElements(true);
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::MODELVIEW);
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::PROJECTION);
}
