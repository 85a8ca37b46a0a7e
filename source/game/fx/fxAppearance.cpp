// The effect's appearance: the colours picked at spawn and the matrices the particle renderer and
// the trails place the effect by (the sprite frame, the scale and the alpha step with the tic,
// in fx.cpp).
#include "game/base/gameInterface.h"
#include "game/base/playView.h"
#include "game/fx/fx.h"
#include "game/fx/fxInfo.h"
#include "game/fx/fxManager.h"
#include "game/world/world.h"
#include "math/random.h"
#include "math/zmath.h"
#include "renderer/renderView.h"
#include "renderer/sceneFx.h"
#include "renderer/sprite.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// Lies flat: a quarter turn about X, built on first use.
const zanMatrix &OrthoMatrix() {
    static const zanMatrix ortho(90.0f * 0.017453292f, 0);
    return ortho;
}

// What the camera-facing types turn by when no play loop is wired.
const zanMatrix &IdentityMatrix() {
    static const zanMatrix identity;
    return identity;
}

// A colour or jitter range far outside any the file should give is held to a bound at which the
// conversion is defined and the hue mix below cannot overflow.
int Channel(float value) {
    constexpr float limit = 16777216.0f;
    if (!(value > -limit)) {
        return value < 0.0f ? -16777216 : 0;
    }
    return value < limit ? static_cast<int>(value) : 16777216;
}

int LowByte(float value) {
    return Channel(value) & 0xFF;
}

// The low 8 bits of a number, read as signed: jitter draws of 128 or more count as negative.
int Signed8(int value) {
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}

int JitterRange(float range) {
    return Channel(range * 255.0f) & 0xFF;
}

} // namespace

void zanFx::RandomizeColors() {
    const int hueRange = JitterRange(fxInfo->hueRandom);
    const int saturationRange = JitterRange(fxInfo->saturationRandom);
    const int brightnessRange = JitterRange(fxInfo->brightnessRandom);
    // The system generator: colours are cosmetic and must not move the game's sequence.
    const int hue = hueRange != 0 ? Signed8(zanRand::SysRand() % hueRange - (hueRange >> 1)) : 0;
    const int saturation = saturationRange != 0 ? Signed8(zanRand::SysRand() % saturationRange) : 0;
    const int brightness = brightnessRange != 0 ? Signed8(zanRand::SysRand() % brightnessRange) : 0;
    const bool greenBlood = fxInfo->bBlood && zanGameFx::ViolenceLevel() == 1;

    const zanVec3 *keys[2] = {&fxInfo->whiteColor, &fxInfo->blackColor};
    zanVec4 *colors[2] = {&color, &envColor};
    for (int i = 0; i < 2; i++) {
        zanVec3 c = *keys[i] * 255.0f;
        SetHue(c, hue, c);
        if (saturation != 0) {
            SetSaturation(c, saturation, c);
        }
        if (brightness != 0) {
            SetBrightness(c, brightness, c);
        }
        zanVec4 &out = *colors[i];
        out.x = c.x / 255.0f;
        out.y = c.y / 255.0f;
        out.z = c.z / 255.0f;
        if (greenBlood) {
            std::swap(out.x, out.y);
            bGreenBlood = true;
        }
    }
}

void zanFx::SetHue(zanVec3 &out, int hue, const zanVec3 &in) {
    const int h = Signed8(hue);
    if (h == 0) {
        out = in;
        return;
    }
    // Weights of the channel rotation; past +-85 they hold the permutation reached there.
    int64_t a = 0;
    int64_t b = 0;
    int64_t c = 0;
    if (h > 85) {
        c = 3 * (170 - h);
    } else if (h > 0) {
        a = 255 - 3 * h;
        c = 3 * h;
    } else if (h >= -85) {
        a = 255 + 3 * h;
        b = -3 * h;
    } else {
        b = 510 + 3 * h;
    }
    const int64_t r = Channel(in.x);
    const int64_t g = Channel(in.y);
    const int64_t bl = Channel(in.z);
    const int64_t x = a * r + c * g + b * bl;
    const int64_t y = b * r + a * g + c * bl;
    const int64_t z = c * r + b * g + a * bl;
    const int64_t m = std::max(x, std::max(y, z));
    if (m == 0) {
        out = in;
        return;
    }
    const int64_t peak = std::max(r, std::max(g, bl));
    out = zanVec3(static_cast<float>(x * peak / m), static_cast<float>(y * peak / m),
                  static_cast<float>(z * peak / m));
}

void zanFx::SetSaturation(zanVec3 &out, int saturation, const zanVec3 &in) {
    const int s = Signed8(saturation);
    if (s == 0) {
        out = in;
        return;
    }
    const int r = LowByte(in.x);
    const int g = LowByte(in.y);
    const int b = LowByte(in.z);
    const int w = 255 - s;
    const int q = s * s * std::max(r, std::max(g, b));
    out = zanVec3(static_cast<float>((r * w + q) / 255), static_cast<float>((g * w + q) / 255),
                  static_cast<float>((b * w + q) / 255));
}

void zanFx::SetBrightness(zanVec3 &out, int brightness, const zanVec3 &in) {
    const int v = Signed8(brightness);
    if (v == 0) {
        out = in;
        return;
    }
    const int r = LowByte(in.x);
    const int g = LowByte(in.y);
    const int b = LowByte(in.z);
    const int keep = 255 - v;
    out = zanVec3(static_cast<float>(r * keep / 255), static_cast<float>(g * keep / 255),
                  static_cast<float>(b * keep / 255));
}

const zanMatrix &zanFx::GetDrawMatrix() {
    switch (fxInfo->drawType) {
    case FXDRAW_FLAT:
        return OrthoMatrix();
    case FXDRAW_FLOOR:
        if (sector != nullptr) {
            const zanPlane &plane = sector->floorPlane;
            if (plane.a != cachedPlane.a || plane.b != cachedPlane.b || plane.c != cachedPlane.c ||
                plane.d != cachedPlane.d) {
                cachedPlane = plane;
                drawMatrix = OrthoMatrix() * zanMatrix(plane.ToQuat());
            }
        }
        return drawMatrix;
    case FXDRAW_ROTATION:
        if (qRotation.x != cachedRotation.x || qRotation.y != cachedRotation.y ||
            qRotation.z != cachedRotation.z || qRotation.w != cachedRotation.w) {
            cachedRotation = qRotation;
            drawMatrix = zanMatrix(qRotation);
        }
        return drawMatrix;
    case FXDRAW_CAMERA_YAW:
        return zanGame::cPlayView != nullptr ? zanGame::cPlayView->PlayView().yawRotation : IdentityMatrix();
    default:
        return zanGame::cPlayView != nullptr ? zanGame::cPlayView->PlayView().pitchYawRotation
                                             : IdentityMatrix();
    }
}

zanMatrix zanFx::GetOrientationMatrix() {
    zanMatrix rotation(-angle, 1);
    const float pivotX = fxInfo->rotationPivotX;
    const float pivotY = fxInfo->rotationPivotY;
    if (pivotX != 0.0f || pivotY != 0.0f) {
        // The pivot, turned with the sprite, is taken back out so the sprite turns about it.
        zanVec4 &t = rotation.rows[3];
        const zanVec4 &r0 = rotation.rows[0];
        const zanVec4 &r1 = rotation.rows[1];
        t.x += -pivotX * r0.x - pivotY * r1.x;
        t.y += -pivotX * r0.y - pivotY * r1.y;
        t.z += -pivotX * r0.z - pivotY * r1.z;
    }
    return rotation * GetDrawMatrix();
}
