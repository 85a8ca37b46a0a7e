// Effect files: the ".zfx" grammar, its key table, and the cache of parsed files.
//
//     fx[2] = { { bBlood = 1 gravity = 3072 onImpact { fx = "fx/a.zfx" [3] { fx = "fx/b.zfx" } } } { } }
#include "core/parser/parser.h"
#include "framework/dict.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/fx/fxManager.h"
#include "renderer/lensFlares.h"
#include "renderer/sprite.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"

#include <array>
#include <cstddef>
#include <cstdlib>

namespace {

// A count from the file sizes the entry array; no effect file needs more.
constexpr int MAX_FILE_ENTRIES = 4096;
// The largest whole number a key takes (either sign): 2^24 tics, three days of an effect.
constexpr int MAX_KEY_NUMBER = 1 << 24;

enum fxKeyKind_e {
    FK_BOOL,
    FK_INT,
    FK_FLOAT,
    FK_VEC3,
    FK_STRING,
    FK_SPRITE,
    FK_SHADER,
    FK_LENSFLARES,
    FK_EVENT
};

// One key: its id, its name (the field's) and where its value goes.
struct fxKey_s {
    int id;
    const char *name;
    fxKeyKind_e kind;
    bool fxinfo_t::*flag = nullptr;
    int fxinfo_t::*integer = nullptr;
    float fxinfo_t::*number = nullptr;
    zanVec3 fxinfo_t::*vector = nullptr;
    zanStr fxinfo_t::*text = nullptr;
    fxEvent_t fxinfo_t::*event = nullptr;
    fxEvent_t (fxinfo_t::*slots)[NUM_IMPACT_TYPES] = nullptr;
};

constexpr fxKey_s Key(int id, const char *name, bool fxinfo_t::*field) {
    fxKey_s key{id, name, FK_BOOL};
    key.flag = field;
    return key;
}
constexpr fxKey_s Key(int id, const char *name, int fxinfo_t::*field) {
    fxKey_s key{id, name, FK_INT};
    key.integer = field;
    return key;
}
constexpr fxKey_s Key(int id, const char *name, float fxinfo_t::*field) {
    fxKey_s key{id, name, FK_FLOAT};
    key.number = field;
    return key;
}
constexpr fxKey_s Key(int id, const char *name, zanVec3 fxinfo_t::*field) {
    fxKey_s key{id, name, FK_VEC3};
    key.vector = field;
    return key;
}
constexpr fxKey_s Key(int id, const char *name, zanStr fxinfo_t::*field) {
    fxKey_s key{id, name, FK_STRING};
    key.text = field;
    return key;
}
constexpr fxKey_s Key(int id, const char *name, zanSprite *fxinfo_t::*) {
    return fxKey_s{id, name, FK_SPRITE};
}
constexpr fxKey_s Key(int id, const char *name, zanRHIShader *fxinfo_t::*) {
    return fxKey_s{id, name, FK_SHADER};
}
constexpr fxKey_s Key(int id, const char *name, zanLensFlares *fxinfo_t::*) {
    return fxKey_s{id, name, FK_LENSFLARES};
}
constexpr fxKey_s Key(int id, const char *name, fxEvent_t fxinfo_t::*field) {
    fxKey_s key{id, name, FK_EVENT};
    key.event = field;
    return key;
}
constexpr fxKey_s Key(int id, const char *name, fxEvent_t (fxinfo_t::*field)[NUM_IMPACT_TYPES]) {
    fxKey_s key{id, name, FK_EVENT};
    key.slots = field;
    return key;
}

#define FX_KEY(id, field) Key(id, #field, &fxinfo_t::field)

// In the order of the file format's key table; the ids are the format's.
constexpr fxKey_s fxKeys[] = {
    FX_KEY(0, bFadeout),
    FX_KEY(1, bStopAnimOnImpact),
    FX_KEY(2, bOffsetFromFloor),
    FX_KEY(3, bTextureWrapMirrorWidth),
    FX_KEY(4, bTextureWrapMirrorHeight),
    FX_KEY(5, bDepthBuffer),
    FX_KEY(13, bActorInstance),
    FX_KEY(9, bScaleLerp),
    FX_KEY(6, bLensFlares),
    FX_KEY(7, bBlood),
    FX_KEY(8, bAddOffset),
    FX_KEY(10, bNoDirection),
    FX_KEY(11, bFlash),
    FX_KEY(12, bProjectile),
    FX_KEY(77, bDestroyOnWaterSurface),
    FX_KEY(78, bStickOnTarget),
    FX_KEY(14, bBullet),
    FX_KEY(15, bWeaponView),
    FX_KEY(16, bFullScreen),
    FX_KEY(17, bDecalOffset),
    FX_KEY(18, bNoSpawnNear),
    FX_KEY(19, bNoSpawnFar),
    FX_KEY(20, bAttachSource),
    FX_KEY(21, bDrawOnBottom),
    FX_KEY(22, bSparkle),
    FX_KEY(23, bCrossFade),
    FX_KEY(24, bImpactEffect),
    FX_KEY(25, bRestrictAim),
    FX_KEY(26, bNoWallSpawn),
    FX_KEY(27, bNoGroundSpawn),
    FX_KEY(28, bRetainVelocity),
    FX_KEY(29, bNoHitSource),
    FX_KEY(30, bPerPolyCollision),
    FX_KEY(31, bMuzzleEffect),
    FX_KEY(32, mass),
    FX_KEY(33, translationRandomGlobal),
    FX_KEY(34, translationRandom),
    FX_KEY(35, translation),
    FX_KEY(36, gravity),
    FX_KEY(37, gravityRandomScale),
    FX_KEY(38, friction),
    FX_KEY(39, airFriction),
    FX_KEY(40, waterFriction),
    FX_KEY(41, animFriction),
    FX_KEY(42, muzzleOffset),
    FX_KEY(43, scale),
    FX_KEY(44, scaleRandom),
    FX_KEY(45, scaleDest),
    FX_KEY(46, scaleDestRandom),
    FX_KEY(47, forwardSpeed),
    FX_KEY(48, forwardSpeedRandom),
    FX_KEY(49, offsetRandom),
    FX_KEY(50, rotationOffset),
    FX_KEY(51, rotationOffsetRandom),
    FX_KEY(52, rotationSpeed),
    FX_KEY(53, rotationSpeedRandom),
    FX_KEY(54, rotationPivotX),
    FX_KEY(55, rotationPivotY),
    FX_KEY(56, offset),
    FX_KEY(79, shader),
    FX_KEY(57, sprite),
    FX_KEY(80, lensFlares),
    FX_KEY(81, trailFile),
    FX_KEY(82, trailDefinition_1),
    FX_KEY(83, trailDefinition_2),
    FX_KEY(84, trailDefinition_3),
    FX_KEY(85, trailDefinition_4),
    FX_KEY(58, instances),
    FX_KEY(59, instancesRandom),
    FX_KEY(60, lifeTime),
    FX_KEY(61, lifeTimeRandom),
    FX_KEY(62, restart),
    FX_KEY(63, animSpeed),
    FX_KEY(65, whiteColor),
    FX_KEY(66, blackColor),
    FX_KEY(67, hueRandom),
    FX_KEY(68, saturationRandom),
    FX_KEY(69, brightnessRandom),
    FX_KEY(70, fadeInTime),
    FX_KEY(71, fadeOutTime),
    FX_KEY(74, onCollideActor),
    FX_KEY(75, onCollideWall),
    FX_KEY(76, onCollideFloor),
    FX_KEY(64, drawType),
    FX_KEY(86, visibilityType),
    FX_KEY(72, animType),
    FX_KEY(73, priority),
    FX_KEY(87, onImpact),
    FX_KEY(88, onExpire),
    FX_KEY(89, onTick),
    FX_KEY(90, onWaterImpact),
    FX_KEY(91, onWaterExpire),
    FX_KEY(92, onWaterTick),
};

#undef FX_KEY

constexpr int NUM_FX_KEYS = static_cast<int>(std::size(fxKeys));

// The lexer's form of the table, ended by id -1.
constexpr std::array<sctokens_t, NUM_FX_KEYS + 1> vfxtokens = [] {
    std::array<sctokens_t, NUM_FX_KEYS + 1> tokens{};
    for (int i = 0; i < NUM_FX_KEYS; i++) {
        tokens[i] = {fxKeys[i].id, fxKeys[i].name};
    }
    tokens[NUM_FX_KEYS] = {-1, nullptr};
    return tokens;
}();

// The row of each id; -1 for an id no row has.
constexpr std::array<int, NUM_FX_KEYS> keyRows = [] {
    std::array<int, NUM_FX_KEYS> rows{};
    rows.fill(-1);
    for (int i = 0; i < NUM_FX_KEYS; i++) {
        rows[fxKeys[i].id] = i;
    }
    return rows;
}();

constexpr bool EveryIdHasOneRow() {
    for (int row : keyRows) {
        if (row < 0) {
            return false;
        }
    }
    return true;
}
static_assert(NUM_FX_KEYS == 93 && EveryIdHasOneRow(), "the key ids run 0 to 92, one row each");

// A block left open at the end of the text would otherwise be read for ever.
void NextTokenInBlock(zanLexer &lexer, const char *block) {
    if (!lexer.Find()) {
        lexer.Error("zanFXManager::Load: unexpected end of file inside %s", block);
    }
}

const char *QuotedName(zanLexer &lexer) {
    lexer.ExpectNextToken(zanLexer::TK_EQUAL);
    lexer.GetString();
    return lexer.GetStringToken();
}

void ParseKey(zanFXManagerLocal &manager, fxinfo_t &entry, const fxKey_s &key, zanLexer &lexer) {
    switch (key.kind) {
    case FK_BOOL:
        lexer.AssignFromTokenList(vfxtokens.data(), &(entry.*key.flag), key.id, false);
        break;
    case FK_INT: {
        lexer.ExpectNextToken(zanLexer::TK_EQUAL);
        lexer.GetNumber();
        // Times count tics, to which the effect adds and which it turns into floats; past this
        // a sum could overflow or a float lose whole tics. Kinds and counts are far smaller.
        const long long value = strtoll(lexer.GetToken(), nullptr, 10);
        if (value < -MAX_KEY_NUMBER || value > MAX_KEY_NUMBER) {
            zan::cLog->Warning("zanFXManager::Load: %s: %s %s is not a number from %i to %i; %i is kept\n",
                               lexer.GetName(), key.name, lexer.GetToken(), -MAX_KEY_NUMBER, MAX_KEY_NUMBER,
                               entry.*key.integer);
        } else {
            entry.*key.integer = static_cast<int>(value);
        }
        break;
    }
    case FK_FLOAT:
        lexer.AssignFromTokenList(vfxtokens.data(), &(entry.*key.number), key.id, false);
        break;
    case FK_VEC3:
        lexer.ExpectNextToken(zanLexer::TK_EQUAL);
        entry.*key.vector = lexer.GetVector3();
        break;
    case FK_STRING:
        entry.*key.text = QuotedName(lexer);
        break;
    // Without the renderer's services (a game without a window) the resources stay null.
    case FK_SPRITE: {
        const char *name = QuotedName(lexer);
        entry.sprite = zanRender::cSpriteManager != nullptr ? zanRender::cSpriteManager->Get(name) : nullptr;
        break;
    }
    case FK_SHADER: {
        const char *name = QuotedName(lexer);
        entry.shader = zanRHI::cShaders != nullptr ? zanRHI::cShaders->LoadShaderProgram(name) : nullptr;
        break;
    }
    case FK_LENSFLARES: {
        const char *name = QuotedName(lexer);
        entry.lensFlares = zanRender::cLensFlares != nullptr ? zanRender::cLensFlares->Load(name) : nullptr;
        break;
    }
    case FK_EVENT:
        if (key.slots != nullptr) {
            manager.ParseEvent(entry.*key.slots, NUM_IMPACT_TYPES, lexer);
        } else {
            manager.ParseEvent(&(entry.*key.event), 1, lexer);
        }
        break;
    }
}

void ParseEntry(zanFXManagerLocal &manager, fxinfo_t &entry, zanLexer &lexer) {
    lexer.ExpectNextToken(zanLexer::TK_LBRACE);
    for (;;) {
        NextTokenInBlock(lexer, "an entry");
        if (lexer.GetTokenType() == zanLexer::TK_RBRACE) {
            break;
        }
        // By the token's text: a quoted key name is that key.
        const int id = zanLexer::GetIDForTokenList(vfxtokens.data(), lexer.GetToken());
        if (id >= 0 && id < NUM_FX_KEYS) {
            ParseKey(manager, entry, fxKeys[keyRows[id]], lexer);
        } else if (lexer.GetTokenType() == zanLexer::TK_IDENTIFIER) {
            lexer.Error("zanFXManager::Load: Unknown token: %s\n", lexer.GetToken());
        }
    }
    // The file gives gravity per second squared and speeds per second; effects move per tic.
    entry.gravity /= 3072.0f;
    entry.gravityRandomScale /= 3072.0f;
    entry.forwardSpeed *= 0.016666668f;
    entry.forwardSpeedRandom *= 0.016666668f;
    // One request builds at most this many objects: a huge count would build millions of them.
    if (entry.instances > fxinfo_t::MAX_INSTANCES) {
        zan::cLog->Warning("zanFXManager::Load: %s: instances %i, at most %i are spawned\n", lexer.GetName(),
                           entry.instances, fxinfo_t::MAX_INSTANCES);
        entry.instances = fxinfo_t::MAX_INSTANCES;
    }
}

void ParseFile(zanFXManagerLocal &manager, zanArray<fxinfo_t> &entries, zanLexer &lexer) {
    while (lexer.Find()) {
        if (lexer.GetTokenType() != zanLexer::TK_IDENTIFIER || !lexer.Matches("fx")) {
            continue;
        }
        lexer.ExpectNextToken(zanLexer::TK_LBRACKET);
        const int count = lexer.GetNumber();
        if (count < 0 || count > MAX_FILE_ENTRIES) {
            lexer.Error("zanFXManager::Load: %i entries, expected 0 to %i", count, MAX_FILE_ENTRIES);
        }
        lexer.ExpectNextToken(zanLexer::TK_RBRACKET);
        lexer.ExpectNextToken(zanLexer::TK_EQUAL);
        lexer.ExpectNextToken(zanLexer::TK_LBRACE);
        // A later block starts the array again: every entry begins all-zero.
        entries.Empty();
        entries.Reallocate(static_cast<unsigned>(count) + 1);
        for (int i = 0; i < count; i++) {
            entries.Push(fxinfo_t());
            ParseEntry(manager, entries.Last(), lexer);
        }
        lexer.ExpectNextToken(zanLexer::TK_RBRACE);
    }
}

} // namespace

zanArray<fxinfo_t> *zanFXManagerLocal::Load(const zanStr &path) {
    // A longer key would be cut, and the cut key would never match the request again: every
    // spawn would read the file once more.
    if (path.Length() > zanHashList<fxFile_s>::MAX_NAME_LENGTH) {
        zan::cLog->Warning("zanFXManager::Load: a name of %i characters is too long: %.64s...\n",
                           path.Length(), path.c_str());
        return nullptr;
    }
    if (zanHashList<fxFile_s>::hashKey_t *node = files.Find(path.c_str())) {
        return &node->data.entries;
    }
    // A missing file stays cached empty: later spawns of the path find it and spawn nothing, up
    // to MAX_MISSING_CACHED of them.
    zanLexer *lexer = zan::cParser->Open(path.c_str(), nullptr);
    if (lexer == nullptr && missingCached >= MAX_MISSING_CACHED) {
        return nullptr;
    }
    fxFile_s *file = files.Add(path.c_str(), zan::hb_static);
    file->path = path;
    file->bLoaded = false;
    if (lexer != nullptr) {
        ParseFile(*this, file->entries, *lexer);
        zan::cParser->Close();
        file->bLoaded = true;
    } else {
        missingCached++;
    }
    return &file->entries;
}

void zanFXManagerLocal::ParseEvent(fxEvent_t *slots, int numSlots, zanLexer &lexer) {
    lexer.ExpectNextToken(zanLexer::TK_LBRACE);
    int slot = 0;
    // Sub-blocks "[N] { ... }" open inside the event; the slot they chose stays after they close.
    int depth = 0;
    for (;;) {
        NextTokenInBlock(lexer, "an event");
        fxEvent_t &ev = slots[slot];
        if (lexer.GetTokenType() == zanLexer::TK_RBRACE) {
            if (depth == 0) {
                return;
            }
            depth--;
        } else if (lexer.GetTokenType() == zanLexer::TK_LBRACKET) {
            const int n = lexer.GetNumber();
            if (n < 0 || n >= numSlots) {
                lexer.Error("zanFxManager::ParseEvent: slot %i, expected 0 to %i", n, numSlots - 1);
            }
            lexer.ExpectNextToken(zanLexer::TK_RBRACKET);
            lexer.ExpectNextToken(zanLexer::TK_LBRACE);
            slot = n;
            depth++;
        } else if (lexer.Matches("fx")) {
            ev.fx = QuotedName(lexer);
        } else if (lexer.Matches("sound")) {
            ev.sound = QuotedName(lexer);
        } else if (lexer.Matches("damageClass")) {
            const char *name = QuotedName(lexer);
            zanDict *damage =
                zanGame::cLocal != nullptr ? zanGame::cLocal->Defs().defDamageInfo.GetEntry(name) : nullptr;
            ev.damageClass = damage;
            if (damage == nullptr) {
                zan::cLog->Warning("Unknown damage class: %s\n", name);
            } else {
                damage->GetBool("bExplode", ev.bExplode, false);
            }
        } else if (lexer.GetTokenType() == zanLexer::TK_IDENTIFIER) {
            lexer.Error("zanFxManager::ParseEvent: Unknown token: %s\n", lexer.GetToken());
        }
    }
}
