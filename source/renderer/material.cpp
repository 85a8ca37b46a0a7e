/*
 * Turns material text into the GPU state, textures, program and uniforms that Bind sends.
 * LoadMaterial returns a record already known under the path, or splits the path into a .zmat file
 * and a block name, finds the block in the file's index, parses it and computes its sort hash.
 * File indexes live until the outermost batch ends, so requests grouped in one batch read a shared
 * file once. A failed request gives the _default material, so the manager's Init has to run first.
 * Fog, sun and scene depth are static members shared by the materials, and Bind reads their
 * current values.
 */
#include "renderer/material.h"

#include "core/parser/parser.h"
#include "core/session.h"
#include "framework/dict.h"
#include "framework/hash.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "math/vector.h"
#include "renderer/renderWiring.h"
#include "rhi/rhi.h"
#include "rhi/rhiState.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

static zanMaterialManager materialManager;
// ApplyTextureSet goes through this pointer and not through Materials(), so it has to be set
// before a material with a sampler line is parsed, the built-in ones of Init included.
zanMaterialManager *zanRender::cMaterials = nullptr;

zanMaterialManager &zanRender::Materials() {
    return materialManager;
}

// These shared values reach a program when a material is bound, so a change shows at the next Bind
// and not on a program that is already bound.
float zanMaterial::fogColor[3] = {0.0f, 0.0f, 0.0f};
float zanMaterial::fogNear = 0.1f;
float zanMaterial::fogFar = -0.999f;
float zanMaterial::skyMaxHeight = 0.0f;
float zanMaterial::sunDirectionTransform[3] = {0.0f, 0.0f, 0.0f};
float zanMaterial::sunLightColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
float zanMaterial::sunAmbientColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// While this is null, samplers that ask for the depth buffer get the default texture instead.
zanRHITexture *zanMaterial::sceneDepthTexture = nullptr;
// Held as a pointer so that ChooseProgram sees the flags as they are at each Bind; null counts as
// no flags set.
const int *zanMaterial::gameFlags = nullptr;
// Raised before it is used, so the first material gets load number 1, and running Init again on a
// record gives it a new number.
int zanMaterial::materialGenID = 0;

// Without a session the time is 0, so a material loaded that early gets a first frame change at
// its plain period.
static int64_t ElapsedMS() {
    return zan::cSession != nullptr ? zan::cSession->GetElapsedMS() : 0;
}

zanMaterial::zanMaterial(bucket_t &bucket, const char *materialName) : zanResource(bucket, materialName) {
    Init();
}

zanMaterial::~zanMaterial() {
    Delete();
}

// Sets the values a block leaves alone: Parse changes just what its keys name, so whatever a
// material should have by default must be set here. The constructor runs it, so a record whose
// text could not be opened is still complete.
void zanMaterial::Init() {
    // A block with no shader line keeps this program. It is null when the shader system is not up,
    // which is why later uses go through IsUsable.
    program = zanRHI::cShaders != nullptr ? zanRHI::cShaders->LoadShaderProgram("_default") : nullptr;
    alternativeProgram = nullptr;
    // Each record starts on its own unit, so that units below the highest one defined bind
    // the default texture on their own unit rather than all on unit 0.
    for (int i = 0; i < MAX_SAMPLERS; i++) {
        samplers[i] = materialSampler_t();
        samplers[i].unit = i;
    }
    renderState = 0;
    cullSide = RCT_FRONT;
    alphaFunction = RCF_GEQUAL;
    depthMask = 1;
    sortClass = SORT_DEFAULT;
    alphaMask = 0.01f;
    for (int i = 0; i < 4; i++) {
        diffuseColor[i] = 1.0f;
        environmentColor[i] = i == 3 ? 1.0f : 0.0f;
    }
    flags = 0;
    samplerCount = 0;
    loadNumber = ++materialGenID;
    programFailed = 0;
    animationPeriod = 0;
    nextFrameTime = 0;
    currentFrame = 0;
    textureSet.Empty();
    parameters.Empty();
    sortHash = 0;
}

// Drops the set's textures and the shader parameters. The sampler records keep their own textures.
void zanMaterial::Delete() {
    textureSet.Empty();
    parameters.Empty();
}

// The red component is the lowest byte and alpha the highest: 0x80FF0000 gives 0, 0, 1 and about
// 0.502. Unlike the color_diffuse key, this leaves the sort class and the depth mask as they are,
// whatever the alpha.
void zanMaterial::SetDiffuseColor(uint32_t rgba) {
    for (int i = 0; i < 4; i++) {
        diffuseColor[i] = static_cast<float>((rgba >> (8 * i)) & 0xFF) / 255.0f;
    }
}

// Expects the lexer just after the block's name and reads through the closing brace. Keys act in
// the order they stand, so a later one overrides an earlier one. An identifier that matches no key
// is passed over in silence, but a number or string left behind it then fails the identifier test
// and is an error. The loop relies on Error not returning.
void zanMaterial::Parse(zanLexer *lexer) {
    lexer->ExpectNextToken(zanLexer::TK_LBRACE);
    for (;;) {
        // The end of the text inside a block is no accepted token either.
        if (!lexer->Find() || lexer->GetTokenType() == zanLexer::TK_EOF) {
            lexer->Error("zanMaterial::Parse - Unknown token: %s\n", lexer->GetToken());
        }
        if (lexer->GetTokenType() == zanLexer::TK_RBRACE) {
            break;
        }
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER) {
            lexer->Error("zanMaterial::Parse - Unknown token: %s\n", lexer->GetToken());
        }
        if (lexer->Matches("shader")) {
            ParseShader(lexer);
        } else if (lexer->Matches("fullbright")) {
            flags |= MF_FULLBRIGHT;
        } else if (lexer->Matches("nodraw")) {
            flags |= MF_NODRAW;
        } else if (lexer->Matches("blend")) {
            renderState |= RS_BLEND;
        } else if (lexer->Matches("alphatest")) {
            renderState |= RS_ALPHATEST;
        } else if (lexer->Matches("depthtest")) {
            renderState |= RS_DEPTHTEST;
        } else if (lexer->Matches("cull")) {
            // The word after the key is consumed whatever it is; one that is neither back nor
            // front leaves culling as it was.
            lexer->Find();
            if (lexer->Matches("back")) {
                renderState |= RS_CULL;
                cullSide = RCT_BACK;
            } else if (lexer->Matches("front")) {
                renderState |= RS_CULL;
                cullSide = RCT_FRONT;
            }
        } else if (lexer->Matches("sort")) {
            // The place in this list is the stored class, so the order must agree with the SORT_
            // constants: "translucent" is stored as 2 and compared with SORT_TRANSLUCENT below. An
            // unknown word keeps the class set so far.
            static const char *const classes[] = {"default", "masked",  "translucent", "water",
                                                  "custom1", "custom2", "custom3"};
            lexer->Find();
            for (int i = 0; i < 7; i++) {
                if (lexer->Matches(classes[i])) {
                    sortClass = i;
                }
            }
        } else if (lexer->Matches("alphafunc")) {
            alphaFunction = ParseFunction(lexer);
        } else if (lexer->Matches("alphamask")) {
            alphaMask = lexer->GetFloat();
        } else if (lexer->Matches("sampler")) {
            ParseSampler(lexer);
        } else if (lexer->Matches("color_diffuse")) {
            const zanVec4 colour = lexer->GetVectorString4();
            diffuseColor[0] = colour.x;
            diffuseColor[1] = colour.y;
            diffuseColor[2] = colour.z;
            diffuseColor[3] = colour.w;
            // A colour of "1 1 1 0.5" moves a default or masked material to the translucent class
            // and stops its depth writes, while one already set to water stays water. A sort key
            // further down can still change the class, but the depth mask stays 0. Blending is not
            // switched on here; that takes the blend key.
            if (colour.w < 1.0f) {
                if (sortClass != SORT_TRANSLUCENT && sortClass != SORT_WATER) {
                    sortClass = SORT_TRANSLUCENT;
                }
                depthMask = 0;
            }
        } else if (lexer->Matches("nodepthmask")) {
            depthMask = 0;
        } else if (lexer->Matches("param")) {
            // The value is a string whatever the type, and both conversions are kept: "2.5" gives
            // intValue 2 and floatValue 2.5. The type decides at Bind which one is sent.
            shaderParams_t parameter;
            lexer->GetString();
            parameter.name = lexer->GetStringToken();
            parameter.type = lexer->GetNumber();
            lexer->GetString();
            parameter.value = lexer->GetStringToken();
            parameter.intValue = atoi(parameter.value.c_str());
            parameter.floatValue = static_cast<float>(atof(parameter.value.c_str()));
            parameters.Push(parameter);
        }
    }
    // The shader and sampler lines have bound this material's programs along the way, so this runs
    // once the last of them is done.
    if (zanRHI::cShaders != nullptr) {
        zanRHI::cShaders->SetDefaultShaders();
    }
}

// Consumes one word. Any word other than the four tested gives RCF_NEVER.
int zanMaterial::ParseFunction(zanLexer *lexer) {
    lexer->Find();
    if (lexer->Matches("lequal")) {
        return RCF_LEQUAL;
    }
    if (lexer->Matches("gequal")) {
        return RCF_GEQUAL;
    }
    if (lexer->Matches("equal")) {
        return RCF_EQUAL;
    }
    if (lexer->Matches("always")) {
        return RCF_ALWAYS;
    }
    return RCF_NEVER;
}

// Asked again at each use and not stored, so a program that becomes usable after the material was
// parsed is picked up by the next Bind.
static bool IsUsable(const zanRHIShader *shader) {
    return shader != nullptr && shader->IsLoaded() && !shader->LinkFailed();
}

// The program pointer is kept even when the program cannot be used yet; programFailed records how
// things stood at parse time, and ChooseProgram tests the program itself.
void zanMaterial::ParseShader(zanLexer *lexer) {
    lexer->GetString();
    const zanStr name = lexer->GetStringToken();
    if (zanRHI::cShaders == nullptr) {
        programFailed = 1;
        return;
    }
    program = zanRHI::cShaders->LoadShaderProgram(name.c_str());
    // Any name that contains "world" gets the second program, not just "progs/world". Other
    // materials keep a null alternative, and the rainbow flag then changes nothing for them.
    if (name.Find("world") >= 0) {
        alternativeProgram = zanRHI::cShaders->LoadShaderProgram("progs/world_rainbowcolors");
    }
    // Bound at once, so that the sampler lines after it can point its samplers at their units.
    if (IsUsable(program)) {
        program->Bind();
    } else {
        programFailed = 1;
    }
}

// Reads the uniform's name, the unit, the texture's name and then a braced list of options. The
// braces are read before anything is loaded because the texture load needs the wrap and filter,
// and before the unit is tested so that an ignored line still leaves the lexer after its closing
// brace.
void zanMaterial::ParseSampler(zanLexer *lexer) {
    lexer->GetString();
    const zanStr uniform = lexer->GetStringToken();
    const int unit = lexer->GetNumber();
    lexer->GetString();
    const zanStr textureName = lexer->GetStringToken();
    // Built as a local and copied into its slot at the end, so a refused unit leaves the records
    // untouched.
    materialSampler_t sampler;
    sampler.uniformName = uniform;
    sampler.unit = unit;
    lexer->ExpectNextToken(zanLexer::TK_LBRACE);
    for (;;) {
        if (!lexer->Find()) {
            lexer->Error("zanMaterial::ParseSampler - Unknown token: %s\n", lexer->GetToken());
        }
        if (lexer->GetTokenType() == zanLexer::TK_RBRACE) {
            break;
        }
        if (lexer->Matches("filter")) {
            lexer->Find();
            if (lexer->Matches("linear")) {
                // The word "linear" asks for anisotropic filtering.
                sampler.filter = RTF_ANISOTROPIC;
            } else if (lexer->Matches("nearest")) {
                sampler.filter = RTF_NEAREST;
            }
        } else if (lexer->Matches("wrap")) {
            lexer->Find();
            if (lexer->Matches("clamp")) {
                sampler.wrap = RTC_CLAMP_TO_EDGE;
            } else if (lexer->Matches("repeat")) {
                sampler.wrap = static_cast<rhiTexClampMode_t>(2);
            } else if (lexer->Matches("mirrored")) {
                sampler.wrap = RTC_MIRRORED_REPEAT;
            }
        }
    }
    // Four records, and bits 0x04 to 0x20 of the render state: a unit past them would write
    // outside the records and switch the depth or alpha test bits on.
    if (unit < 0 || unit >= MAX_SAMPLERS) {
        zan::cLog->Warning("zanMaterial::ParseSampler: %s: sampler \"%s\" of %s has unit %i, not 0 to 3; "
                           "line ignored\n",
                           lexer->GetName(), uniform.c_str(), GetName().c_str(), unit);
        return;
    }
    // The unit goes to the programs the material has at this moment, so the shader line has to
    // stand before the sampler lines. Both programs need it, because each program keeps its own
    // value of a sampler uniform.
    for (zanRHIShader *shader : {program, alternativeProgram}) {
        if (IsUsable(shader)) {
            shader->Bind();
            shader->SetUniform(uniform.c_str(), unit);
        }
    }
    // The loop may have left the alternative program bound, so the main one is bound again.
    if (program != nullptr && IsUsable(program)) {
        program->Bind();
    }
    // This is the highest unit plus one, not the number of sampler lines: a single sampler on unit
    // 2 makes it 3, and BindImages then gives units 0 and 1 the default texture.
    if (static_cast<unsigned>(unit) + 1 > samplerCount) {
        samplerCount = static_cast<unsigned>(unit) + 1;
    }
    // One bit for each unit in use, so unit 2 sets 0x10. These bits also enter the sort hash
    // through renderState.
    renderState |= RS_SAMPLER0 << unit;
    // No texture is loaded for this name; BindImages takes the scene's depth texture as it is at
    // each bind, so it may be replaced between binds.
    if (textureName == "_depthbuffer") {
        sampler.source = materialSampler_t::SOURCE_DEPTH;
    } else {
        sampler.texture =
            zanRender::g_cTextureResources.LoadTextureFromFile(textureName, sampler.wrap, sampler.filter);
    }
    samplers[unit] = sampler;
    ApplyTextureSet(textureName, sampler);
}

// Runs for each accepted sampler line and looks for a texture set under the texture's name; most
// of the work is skipped when there is none. The material has one list of frames, so when several
// samplers name sets with textures, the last one's list stays.
void zanMaterial::ApplyTextureSet(const zanStr &textureName, const materialSampler_t &sampler) {
    const zanDict *set = zanRender::cMaterials->GetTextureSet(textureName.c_str());
    if (set == nullptr) {
        return;
    }
    bool animated = false;
    set->GetBool("animated", animated, false);
    int speed = 0;
    set->GetInt("speed", speed, 0);
    if (animated) {
        flags |= MF_ANIMATED;
        animationPeriod = speed;
        // A material loaded at 5000 ms with speed 100 keeps its first frame through 5100 ms, since
        // UpdateAnim waits until the time has passed this value.
        nextFrameTime = speed + ElapsedMS();
    }
    zanArray<zanStr> names;
    set->GetStringList("texture", names);
    // A set without textures can still mark the material as animated; UpdateAnim then returns
    // early on the empty list.
    if (names.Length() == 0) {
        return;
    }
    textureSet.Empty();
    for (unsigned i = 0; i < names.Length(); i++) {
        textureSet.Push(
            zanRender::g_cTextureResources.LoadTextureFromFile(names[i], sampler.wrap, sampler.filter));
    }
}

// Each switch is set on or off outright, so nothing carries over from the material bound before.
// The depth mask also stays as set here after the draw, until something sets it again.
void zanMaterial::SetRenderState() {
    zanRHIState *state = zanRHI::cState;
    state->SetCull((renderState & RS_CULL) != 0);
    state->SetBlend((renderState & RS_BLEND) != 0);
    state->SetDepth((renderState & RS_DEPTHTEST) != 0);
    state->SetCullType(static_cast<rhiCullType_t>(cullSide));
    state->SetDepthMask(depthMask);
}

// Chooses a texture for each unit up to the highest one defined. For unit 0 an index inside
// textureSet wins over the animation; -1 or an index past the end falls through to the current
// frame and then to the sampler's own texture.
void zanMaterial::BindImages(int textureIndex) {
    zanRHIState *state = zanRHI::cState;
    for (unsigned i = 0; i < samplerCount; i++) {
        const materialSampler_t &sampler = samplers[i];
        state->SetActiveTexture(sampler.unit);
        zanTexture *texture = nullptr;
        // Covers a unit no sampler line named as well as a texture that did not load. Leaving the
        // loop pass here keeps this sampler's wrap and filter off the default texture, which other
        // materials share.
        if (!sampler.texture && sampler.source == materialSampler_t::SOURCE_TEXTURE) {
            zanTexture *fallback = zanRender::g_cDefaultTexture.GetTexture();
            state->BindTexture(fallback != nullptr ? fallback->GetRHITexture() : nullptr);
            continue;
        }
        if (sampler.source == materialSampler_t::SOURCE_DEPTH) {
            zanTexture *fallback = zanRender::g_cDefaultTexture.GetTexture();
            state->BindTexture(sceneDepthTexture != nullptr ? sceneDepthTexture
                               : fallback != nullptr        ? fallback->GetRHITexture()
                                                            : nullptr);
            continue;
        }
        if (i == 0 && textureIndex >= 0 && static_cast<unsigned>(textureIndex) < textureSet.Length()) {
            texture = textureSet[static_cast<unsigned>(textureIndex)].Get();
        } else if ((flags & MF_ANIMATED) != 0 && currentFrame > 0 &&
                   static_cast<unsigned>(currentFrame) < textureSet.Length()) {
            texture = textureSet[static_cast<unsigned>(currentFrame)].Get();
        } else {
            texture = sampler.texture.Get();
        }
        zanRHITexture *rhiTexture = texture != nullptr ? texture->GetRHITexture() : nullptr;
        state->BindTexture(rhiTexture);
        if (rhiTexture != nullptr) {
            // Wrap and filter are set on the texture and not on the unit, so they are given again
            // at each bind in case another user of the same texture set different ones.
            rhiTexture->ChangeParameters(sampler.wrap, sampler.filter);
        }
    }
    // Leaves unit 0 active, so that code which binds a texture without choosing a unit does not
    // replace one on a higher unit.
    state->SetActiveTexture(0);
}

// The rainbow flag is a preference: when the alternative is missing or unusable the main program
// is used. Null means neither can be used, and Bind then sends no uniforms.
zanRHIShader *zanMaterial::ChooseProgram() const {
    const bool rainbow = gameFlags != nullptr && (*gameFlags & GAME_FLAG_RAINBOW) != 0;
    if (rainbow && IsUsable(alternativeProgram)) {
        return alternativeProgram;
    }
    if (IsUsable(program)) {
        return program;
    }
    return nullptr;
}

// The uniforms every Bind sends, in bindUniform_e order.
static const char *const bindUniformNames[zanMaterial::BIND_UNIFORM_COUNT] = {
    "uDiffuseColor",  "uEnvironmentColor", "uFullBright",
    "uFogColor",      "uFogNear",          "uSkyMaxHeight",
    "uFogFar",        "uLightDirection",   "uLightDirectionColor",
    "uLightAmbience",
};

// Looks uniform names up once per program and keeps the locations, with slot 0 for the main
// program and slot 1 for the alternative, so that switching between them does not refill either. A
// new link can move the locations, hence the link serial in the test. The parameter list counts as
// unchanged while its length is the same.
const zanMaterial::boundProgram_t &zanMaterial::BindLocations(zanRHIShader *shader) {
    boundProgram_t &known = boundPrograms[shader == program ? 0 : 1];
    const uint32_t serial = shader->GetLinkSerial();
    if (known.shader != shader || known.linkSerial != serial ||
        known.parameters.Length() != parameters.Length()) {
        known.shader = shader;
        known.linkSerial = serial;
        for (int i = 0; i < BIND_UNIFORM_COUNT; i++) {
            known.locations[i] = shader->GetUniformLocation(bindUniformNames[i]);
        }
        // Refilled in the order of the material's own list, because Bind pairs the two by index.
        known.parameters.Empty();
        for (unsigned i = 0; i < parameters.Length(); i++) {
            known.parameters.Push(shader->GetUniformLocation(parameters[i].name.c_str()));
        }
    }
    return known;
}

// Render state and textures are set even when no program can be used; the program bound before
// then stays bound.
void zanMaterial::Bind(int textureIndex) {
    SetRenderState();
    BindImages(textureIndex);
    zanRHIShader *shader = ChooseProgram();
    if (shader == nullptr) {
        return;
    }
    shader->Bind();
    const boundProgram_t &known = BindLocations(shader);
    const int *at = known.locations;
    shader->SetUniformAt(at[BU_DIFFUSE_COLOR],
                         zanVec4(diffuseColor[0], diffuseColor[1], diffuseColor[2], diffuseColor[3]));
    shader->SetUniformAt(at[BU_ENVIRONMENT_COLOR], zanVec4(environmentColor[0], environmentColor[1],
                                                           environmentColor[2], environmentColor[3]));
    shader->SetUniformAt(at[BU_FULL_BRIGHT], (flags & MF_FULLBRIGHT) != 0 ? 1 : 0);
    // Each program holds its own uniform values, so the shared fog and sun values are sent at
    // every Bind and not once for all materials.
    shader->SetUniformAt(at[BU_FOG_COLOR], zanVec3(fogColor[0], fogColor[1], fogColor[2]));
    shader->SetUniformAt(at[BU_FOG_NEAR], fogNear);
    shader->SetUniformAt(at[BU_SKY_MAX_HEIGHT], skyMaxHeight);
    shader->SetUniformAt(at[BU_FOG_FAR], fogFar);
    shader->SetUniformAt(at[BU_LIGHT_DIRECTION], zanVec3(sunDirectionTransform[0], sunDirectionTransform[1],
                                                         sunDirectionTransform[2]));
    shader->SetUniformAt(at[BU_LIGHT_DIRECTION_COLOR],
                         zanVec4(sunLightColor[0], sunLightColor[1], sunLightColor[2], sunLightColor[3]));
    shader->SetUniformAt(at[BU_LIGHT_AMBIENCE], zanVec4(sunAmbientColor[0], sunAmbientColor[1],
                                                        sunAmbientColor[2], sunAmbientColor[3]));
    // Type 1 sends the float and type 0 the integer; a parameter of another type stays in the list
    // but is not sent.
    for (unsigned i = 0; i < parameters.Length(); i++) {
        const shaderParams_t &parameter = parameters[i];
        if (parameter.type == 1) {
            shader->SetUniformAt(known.parameters[i], parameter.floatValue);
        } else if (parameter.type == 0) {
            shader->SetUniformAt(known.parameters[i], parameter.intValue);
        }
    }
}

// Moves on by at most one frame a call and does not catch up on lost time. With a period of 100
// and a change due at 5100, a call at 5350 steps one frame and sets the next change to 5450. Three
// frames run 0, 1, 2, 0.
void zanMaterial::UpdateAnim() {
    if ((flags & MF_ANIMATED) == 0 || textureSet.Length() == 0) {
        return;
    }
    const int64_t now = ElapsedMS();
    if (nextFrameTime < now) {
        currentFrame++;
        if (static_cast<unsigned>(currentFrame) >= textureSet.Length()) {
            currentFrame = 0;
        }
        nextFrameTime = now + animationPeriod;
    }
}

// Gives materials with the same state and textures the same key. The program, colours and
// parameters are not part of it, so equal hashes do not mean equal materials. Texture addresses
// are, so the value can differ from run to run and should not be stored. It must run after Parse,
// which sets everything it reads.
void zanMaterial::GenerateHash() {
    // The bytes are laid out lowest first by hand, so the checksum does not depend on the
    // machine's byte order.
    const auto crcOf = [](uint32_t value) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        return zanCRC::Mem32(bytes, 4, 0);
    };
    uint32_t hash =
        crcOf(renderState) ^ crcOf(static_cast<uint32_t>(cullSide)) ^ crcOf(static_cast<uint32_t>(depthMask));
    for (unsigned i = 0; i < samplerCount; i++) {
        const zanTexture *texture = samplers[i].texture.Get();
        // Depth samplers and textures that did not load have no object to hash; they count just
        // through their bit in renderState.
        if (texture == nullptr) {
            continue;
        }
        // 64 bytes that stay the same for one texture: its object's address and its name.
        uint8_t identity[64] = {};
        const uintptr_t address = reinterpret_cast<uintptr_t>(texture);
        memcpy(identity, &address, sizeof(address));
        // With 8-byte addresses this leaves room for 55 characters of the name and a closing zero.
        // A shorter name is padded with zeros, so the whole array is defined before it is hashed.
        strncpy(reinterpret_cast<char *>(identity + sizeof(address)), texture->GetName().c_str(),
                sizeof(identity) - sizeof(address) - 1);
        hash ^= zanCRC::Mem32(identity, sizeof(identity), 0);
    }
    sortHash = hash;
}

// ---------------------------------------------------------------------------------------------
// The manager
// ---------------------------------------------------------------------------------------------

static const char *const defaultMaterialText = "material _default { "
                                               "shader \"progs/world\" "
                                               "sort default "
                                               "cull back "
                                               "depthtest "
                                               "color_diffuse \"1.000000 1.000000 1.000000 1.000000\" "
                                               "sampler \"diffuse\" 0 \"_default\" { "
                                               "filter      linear "
                                               "wrap        repeat "
                                               "} "
                                               "}";
static const char *const whiteMaterialText = "material _white { "
                                             "shader \"progs/world\" "
                                             "sort default "
                                             "cull back "
                                             "depthtest "
                                             "color_diffuse \"1.000000 1.000000 1.000000 1.000000\" "
                                             "sampler \"diffuse\" 0 \"_white\" { "
                                             "filter      linear "
                                             "wrap        repeat "
                                             "} "
                                             "}";
// The colour's alpha is 1 here, so Parse would not turn the material translucent by itself; the
// sort class and the depth mask are therefore spelled out. With the depth test on and depth writes
// off, nearer surfaces hide it, but it does not hide what is drawn after it.
static const char *const whiteAlphaMaterialText = "material _whiteAlpha { "
                                                  "shader \"progs/world\" "
                                                  "sort translucent "
                                                  "cull back "
                                                  "blend "
                                                  "alphatest "
                                                  "alphafunc gequal "
                                                  "alphamask 0.01 "
                                                  "depthtest "
                                                  "nodepthmask "
                                                  "color_diffuse \"1.000000 1.000000 1.000000 1.000000\" "
                                                  "sampler \"diffuse\" 0 \"_white\" { "
                                                  "filter      linear "
                                                  "wrap        repeat "
                                                  "} "
                                                  "}";

// The texture sets are read first, because the sampler lines of the built-in materials already ask
// for them. A second call without a Shutdown keeps the sets it has but builds the three materials
// anew.
void zanMaterialManager::Init() {
    if (textureSets == nullptr) {
        textureSets = new zanTextureSetDefs();
        textureSets->LoadFile("defs/textureSetInfo.txt");
    }
    defaultMaterial = InitDefaultMaterialBuffer(defaultMaterialText, "_default");
    whiteMaterial = InitDefaultMaterialBuffer(whiteMaterialText, "_white");
    whiteAlphaMaterial = InitDefaultMaterialBuffer(whiteAlphaMaterialText, "_whiteAlpha");
}

// Gives up the manager's own references; a material that others still hold lives on. Clearing
// textureSets lets a later Init read the definitions again.
void zanMaterialManager::Shutdown() {
    defaultMaterial.Release();
    whiteMaterial.Release();
    whiteAlphaMaterial.Release();
    if (textureSets != nullptr) {
        textureSets->FreeBlocks();
        delete textureSets;
        textureSets = nullptr;
    }
}

// After Shutdown the pointer is null and the delete does nothing.
zanMaterialManager::~zanMaterialManager() {
    delete textureSets;
}

// Null stands both for no definitions and for no entry under the name; ApplyTextureSet treats the
// two alike and keeps the single texture.
const zanDict *zanMaterialManager::GetTextureSet(const char *textureName) const {
    return textureSets != nullptr ? textureSets->GetEntry(textureName) : nullptr;
}

// Looks among the records that exist and reads no file, so it answers null for a material not
// loaded yet. The name must not be null.
zanMaterial *zanMaterialManager::FindMaterial(const char *name) {
    return FindInBucket(BucketOf(name), name, strlen(name));
}

// The bucket is a ring whose head is not a record, so the walk starts after the head and ends on
// reaching it again. Names are compared byte by byte, so case counts. The cast is right only while
// these buckets hold nothing but materials.
zanMaterial *zanMaterialManager::FindInBucket(zanResource::bucket_t &bucket, const char *name,
                                              size_t length) {
    // The names of one folder share their start, so the lengths are compared first.
    for (zanResource::bucket_t *node = bucket.Next(); node != &bucket; node = node->Next()) {
        const zanStr &candidate = node->Owner()->GetName();
        if (static_cast<size_t>(candidate.Length()) == length &&
            memcmp(candidate.c_str(), name, length) == 0) {
            return static_cast<zanMaterial *>(node->Owner());
        }
    }
    return nullptr;
}

// Walks the tokens until the word material is followed by the wanted name; the bodies of other
// blocks go by as ordinary tokens. Process takes the lexer by address because it can move on to an
// included file, so the pointer has to be used as it stands after each call.
bool zanMaterialManager::ParseBlock(zanMaterial *material, zanLexer *lexer, const char *block) {
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER || !lexer->Matches("material")) {
            continue;
        }
        if (!lexer->Find()) {
            break;
        }
        if (lexer->Matches(block)) {
            material->Parse(lexer);
            return true;
        }
    }
    return false;
}

// Answers a material in every case: if the text cannot be opened or the block is not found, the
// record keeps the values Init gave it, so FallBack still has something to hand out.
zanMaterial *zanMaterialManager::InitDefaultMaterialBuffer(const zanStr &text, const char *name) {
    auto *material = new zanMaterial(BucketOf(name), name);
    const size_t size = static_cast<size_t>(text.Length());
    // The extra byte carries the closing zero along, while the size given to the parser leaves it
    // out.
    auto *copy = static_cast<unsigned char *>(zanHeap::Malloc(size + 1, zan::hb_static, __FILE__, __LINE__));
    memcpy(copy, text.c_str(), size + 1);
    const zanStr label = zanStr::Format("materials/%s.zmat", name);
    zanLexer *lexer = zan::cParser->OpenBuffer(label.c_str(), copy, size);
    if (lexer != nullptr) {
        ParseBlock(material, lexer, name);
        zan::cParser->Close();
    }
    material->GenerateHash();
    return material;
}

// Fills the output and answers false, so a caller that ignores the result still has a material to
// draw with. Nothing is registered under the failed path, so a later request tries again and warns
// again.
bool zanMaterialManager::FallBack(zanRefCountPtr<zanMaterial> &out, const zanStr &path, const char *reason) {
    zan::cLog->Warning("zanMaterialManager::LoadMaterial: %s: %s; using _default\n", path.c_str(), reason);
    out = defaultMaterial.Get();
    return false;
}

// Batches nest: the file indexes are kept until the outermost one ends, so LoadMaterial can open
// its own inside a caller's without dropping what the caller has gathered.
void zanMaterialManager::BeginBatch() {
    batchDepth++;
}

void zanMaterialManager::EndBatch() {
    // An end without a begin is ignored, so the depth cannot fall below zero.
    if (batchDepth > 0 && --batchDepth == 0) {
        batchFiles.clear();
    }
}

// The text comes from the lexer's TakeText and belongs to the engine's heap, so it has to go back
// there and not through delete.
void materialFileIndex_t::freeText_t::operator()(unsigned char *text) const {
    zanFree(text);
}

void zanMaterialManager::ReadIndex(const zanStr &file, materialFileIndex_t &index) {
    zanLexer *lexer = zan::cParser->Open(file.c_str(), nullptr);
    if (lexer == nullptr) {
        return;
    }
    index.found = true;
    // Process may switch lexer to an included file. This keeps hold of the file's own lexer, to
    // tell whose text a block lies in and to take that text at the end.
    zanLexer *const fileLexer = lexer;
    // Counted with this file's lexer already open, which is why the closing loop uses >=: with two
    // open before the call, depth is 3 and closing stops at two.
    const int depth = zan::cParser->GetNumLexers();
    // The same walk as a single request's (the engine's own directives included), but every
    // block is kept, each from just after its name to its closing brace: what a request's Parse
    // reads once the walk has found the name. A block is cut from the text of the lexer it starts
    // in: the walk below never leaves that lexer, and its defines are in the table by the time the
    // block is parsed, so the parse reads the tokens the walk read.
    while (zan::cParser->Process(&lexer) && lexer->Find()) {
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER || !lexer->Matches("material")) {
            continue;
        }
        if (!lexer->Find()) {
            break;
        }
        // Copied because reading the block overwrites the lexer's current token.
        std::string name = lexer->GetToken();
        materialFileIndex_t::block_t block;
        size_t start = 0;
        lexer->GetState(block.line, block.column, start);
        // To the brace that closes the block, or to the end of the text when none does; a
        // block that does not open with a brace keeps only its first token, on which Parse stops.
        // The body is skipped without tokens where that reads the same; else each token is read,
        // so that a bad one is still fatal here, in a block no request may name.
        int depth = 0;
        // The depth here counts open braces and hides the lexer count of the same name, which the
        // closing loop needs unchanged.
        if (lexer->Find() && lexer->GetTokenType() == zanLexer::TK_LBRACE) {
            depth = lexer->SkipToClosingBrace() ? 0 : 1;
        }
        // A material with one sampler block goes 1, 2, 1, 0 and stops on its own closing brace,
        // not on the sampler's.
        while (depth > 0 && lexer->Find()) {
            if (lexer->GetTokenType() == zanLexer::TK_LBRACE) {
                depth++;
            } else if (lexer->GetTokenType() == zanLexer::TK_RBRACE) {
                depth--;
            }
            if (depth <= 0) {
                break;
            }
        }
        int line = 0;
        int column = 0;
        size_t end = 0;
        lexer->GetState(line, column, end);
        // The first block of a name is the one a request finds. The file's own blocks stay where
        // they are in its text, which the index keeps; an included file's text goes when it ends.
        auto [entry, added] = index.blocks.try_emplace(std::move(name));
        if (added) {
            // The end lies just after the last token read, so the length takes in the closing
            // brace, without which Parse would run into the end of the text.
            block.length = end - start;
            block.offset = start;
            if (lexer != fileLexer) {
                block.included = true;
                // Taken before the append, so it marks where the block will begin. It is an offset
                // and not a pointer because the string may move as later blocks are added.
                block.offset = index.includedText.size();
                index.includedText.append(reinterpret_cast<const char *>(lexer->GetText()) + start,
                                          block.length);
            }
            entry->second = block;
        }
    }
    // Taken after the walk, since the lexer reads from this text up to its last token, and before
    // the loop below closes that lexer.
    index.text.reset(fileLexer->TakeText());
    // The walk may stop inside a file the text includes: every lexer it opened goes, the file's
    // own too, which no longer owns the text the index keeps.
    while (zan::cParser->GetNumLexers() >= depth) {
        zan::cParser->Close();
    }
}

// An index is kept for a missing file too, so further requests in the batch do not try to open it
// again. Call it inside a batch: the reference it returns is good until the outermost EndBatch
// clears the map.
const materialFileIndex_t &zanMaterialManager::IndexOf(const zanStr &file) {
    auto found = batchFiles.find(std::string_view(file.c_str(), static_cast<size_t>(file.Length())));
    if (found != batchFiles.end()) {
        return *found->second;
    }
    // Held by pointer, so the index stays at one address while the map grows and earlier
    // references remain valid.
    auto index = std::make_unique<materialFileIndex_t>();
    ReadIndex(file, *index);
    const materialFileIndex_t &kept = *index;
    batchFiles.emplace(file.c_str(), std::move(index));
    return kept;
}

// For "materials/fx/flare" the last slash is at 12, so the file is "materials/fx.zmat" and the
// block is "flare". True means the output is the material asked for; false means it is _default.
bool zanMaterialManager::LoadMaterial(zanRefCountPtr<zanMaterial> &out, const zanStr &path) {
    if (path.Length() < 2) {
        return FallBack(out, path, "no material path");
    }
    zanResource::bucket_t &bucket = BucketOf(path.c_str());
    if (zanMaterial *cached = FindInBucket(bucket, path.c_str(), static_cast<size_t>(path.Length()))) {
        out = cached;
        return true;
    }
    int slash = -1;
    for (int i = path.Length() - 1; i >= 0; i--) {
        if (path.c_str()[i] == '/') {
            slash = i;
            break;
        }
    }
    if (slash < 0) {
        return FallBack(out, path, "no folder in the path");
    }
    if (slash == path.Length() - 1) {
        return FallBack(out, path, "no block in the path");
    }
    // The block's name ends the path, so it is read in place.
    const char *block = path.c_str() + slash + 1;
    zanStr file;
    file.CopyNew(path.c_str(), slash);
    file.Concat(".zmat", 5);
    // A request outside a batch is a batch of its own.
    BeginBatch();
    const materialFileIndex_t &index = IndexOf(file);
    // Copied out because EndBatch may destroy the index before the reason for the warning is
    // chosen. The block's name points into the path, so it outlives the index.
    const bool fileFound = index.found;
    const auto entry = index.blocks.find(std::string_view(block));
    if (!fileFound || entry == index.blocks.end()) {
        EndBatch();
        return FallBack(out, path,
                        fileFound ? zanStr::Format("%s has no block %s", file.c_str(), block)
                                  : "no such material file");
    }
    // The block is read where the index holds it, placed at the line and column it has in the
    // file; the batch keeps the index until the block is parsed.
    const materialFileIndex_t::block_t &text = entry->second;
    zanLexer *lexer = zan::cParser->OpenText(file.c_str(), index.TextOf(text), text.length);
    if (lexer == nullptr) {
        EndBatch();
        return FallBack(out, path, "the material file's name is too long");
    }
    lexer->PlaceAt(text.line, text.column);
    // Made once the block is known to exist, so a missing file or block leaves no record that a
    // later request would take for a loaded material.
    zanRefCountPtr<zanMaterial> material = new zanMaterial(bucket, path.c_str());
    material->Parse(lexer);
    zan::cParser->Close();
    EndBatch();
    // Waits for the parse, which sets the state and textures the hash is made from.
    material->GenerateHash();
    out = material.Get();
    return true;
}
