// Materials: how a surface is drawn. A material names its shader program, the textures on
// units 0 to 3 with their wrap and filter modes, the fixed-function state (blending, culling,
// depth test and writes), a diffuse colour, extra shader parameters and the sort class that
// picks the scene's surface list. Materials are written by hand in ".zmat" files of blocks
//
//     material red {
//         shader "progs/world"
//         sort masked
//         sampler "diffuse" 0 "textures/red.tga" { filter linear wrap repeat }
//     }
//
// and named folder/file/block: "materials/test/red" is the block red of materials/test.zmat.
// The manager (zanRender::cMaterials) loads a material on its first request and shares it by
// name; the name cache holds no counts, so a material goes with its last holder:
//
//     zanRefCountPtr<zanMaterial> material;
//     zanRender::cMaterials->LoadMaterial(material, "materials/test/red");
//     material->Bind(-1);
//     ...draw...
//     material->UpdateAnim();
//
// A path without a folder or a block, a missing file or a block the file does not hold gives
// the built-in "_default" material with a warning; a syntax error in a file is the parser's
// fatal error with file, line and column.
//
// A load of many materials (a model's surfaces, a level's models) opens a batch: while one is
// open, each material file is preprocessed once, its blocks indexed by name, and every
// request finds its block in that index; the outermost EndBatch lets the files go. Outside a
// batch a request reads its file on its own. The texture sets of "defs/textureSetInfo.txt" give
// a material textures that swap in turn, or that a model picks by index. Main thread only.
#pragma once

#include "core/defManager.h"
#include "core/qar/pakFile.h"
#include "framework/array.h"
#include "framework/zstring.h"
#include "renderer/texture.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class zanLexer;
class zanRHITexture;

// The texture sets, which the manager empties itself when the renderer shuts down.
class zanTextureSetDefs : public zanDefManager {
  public:
    void FreeBlocks() {
        entries.DeleteAll();
        names.Empty();
    }
};

// One texture unit of a material.
struct materialSampler_t {
    enum source_e : int {
        SOURCE_TEXTURE = 0, // its own texture
        SOURCE_DEPTH = 1,   // the scene's depth texture
    };
    zanStr uniformName;
    int unit = 0;
    zanRefCountPtr<zanTexture> texture;
    rhiTexClampMode_t wrap = RTC_CLAMP_TO_EDGE;
    rhiTexFilterMode_t filter = RTF_LINEAR;
    int source = SOURCE_TEXTURE;
};

// One "param" line: a uniform set on every Bind, its value read from the text once at parse.
struct shaderParams_t {
    zanStr name;
    zanStr value;
    int type = 0; // 0 integer, 1 float
    int intValue = 0;
    float floatValue = 0.0f;
};

class zanMaterial : public zanResource, public zanRefCountObject {
  public:
    static constexpr int MAX_SAMPLERS = 4;

    enum renderState_e : uint32_t {
        RS_BLEND = 0x01,
        RS_CULL = 0x02,
        RS_SAMPLER0 = 0x04, // shifted left by the unit
        RS_DEPTHTEST = 0x40,
        RS_ALPHATEST = 0x80,
    };
    enum materialFlags_e : uint32_t {
        MF_FULLBRIGHT = 0x1,
        MF_NODRAW = 0x2,
        MF_ANIMATED = 0x4,
    };
    enum sortClass_e : int {
        SORT_DEFAULT = 0,
        SORT_MASKED = 1,
        SORT_TRANSLUCENT = 2,
        SORT_WATER = 3,
        SORT_CUSTOM1 = 4,
        SORT_CUSTOM2 = 5,
        SORT_CUSTOM3 = 6,
    };
    // The uniforms every Bind sends, by their place in the table of their names.
    enum bindUniform_e : int {
        BU_DIFFUSE_COLOR,
        BU_ENVIRONMENT_COLOR,
        BU_FULL_BRIGHT,
        BU_FOG_COLOR,
        BU_FOG_NEAR,
        BU_SKY_MAX_HEIGHT,
        BU_FOG_FAR,
        BU_LIGHT_DIRECTION,
        BU_LIGHT_DIRECTION_COLOR,
        BU_LIGHT_AMBIENCE,
        BIND_UNIFORM_COUNT
    };
    // The game flag of the "rainbow colors" cheat.
    static constexpr int GAME_FLAG_RAINBOW = 0x8;

    // Linked into the bucket, with count 0 and the defaults of Init.
    zanMaterial(bucket_t &bucket, const char *materialName);
    ~zanMaterial() override;

    // Every field to its default.
    void Init();
    // The block after its name: '{', keywords, '}'.
    void Parse(zanLexer *lexer);
    void ParseSampler(zanLexer *lexer);
    void ParseShader(zanLexer *lexer);
    // The alpha function the next word names.
    int ParseFunction(zanLexer *lexer);

    // Render state, textures, then the program and its uniforms. textureIndex picks a texture
    // set entry for sampler 0 (-1 for none).
    void Bind(int textureIndex);
    void SetRenderState();
    void BindImages(int textureIndex);
    // One frame step of an animated texture set once its period has passed.
    void UpdateAnim();
    void GenerateHash();
    // Frees the texture set and the parameters.
    void Delete();

    const materialSampler_t &Sampler(int i) const { return samplers[i]; }
    // Packed RGBA, red in the lowest byte.
    void SetDiffuseColor(uint32_t rgba);

    zanRHIShader *GetProgram() const { return program; }
    zanRHIShader *GetAlternativeProgram() const { return alternativeProgram; }
    bool ProgramFailed() const { return programFailed != 0; }
    uint32_t GetRenderState() const { return renderState; }
    uint32_t GetFlags() const { return flags; }
    int GetSortClass() const { return sortClass; }
    int GetCullSide() const { return cullSide; }
    int GetAlphaFunction() const { return alphaFunction; }
    int GetDepthMask() const { return depthMask; }
    float GetAlphaMask() const { return alphaMask; }
    const float *GetDiffuseColor() const { return diffuseColor; }
    float *EnvironmentColor() { return environmentColor; }
    unsigned GetSamplerCount() const { return samplerCount; }
    int GetLoadNumber() const { return loadNumber; }
    int GetCurrentFrame() const { return currentFrame; }
    const zanArray<zanRefCountPtr<zanTexture>> &GetTextureSet() const { return textureSet; }
    const zanArray<shaderParams_t> &GetParameters() const { return parameters; }
    uint32_t GetSortHash() const { return sortHash; }

    // What every Bind sends, written by the scene when it prepares a view and the sun.
    static float fogColor[3];
    static float fogNear;
    static float fogFar;
    static float skyMaxHeight;
    static float sunDirectionTransform[3];
    static float sunLightColor[4];
    static float sunAmbientColor[4];
    // The scene's depth texture, for "_depthbuffer" samplers; null binds the default texture.
    static zanRHITexture *sceneDepthTexture;
    // The game registers its flag word here; null reads as no flags.
    static const int *gameFlags;

  private:
    // The program Bind uses: the rainbow one while the cheat is on, when it linked.
    zanRHIShader *ChooseProgram() const;
    // The locations of the Bind uniforms and the parameters in the program, taken again when it
    // was linked again (or the parameters are not those they were taken for).
    struct boundProgram_t;
    const boundProgram_t &BindLocations(zanRHIShader *shader);
    // The texture set of the sampler's texture name, when it has one.
    void ApplyTextureSet(const zanStr &textureName, const materialSampler_t &sampler);

    zanRHIShader *program = nullptr;
    zanRHIShader *alternativeProgram = nullptr;
    materialSampler_t samplers[MAX_SAMPLERS];
    uint32_t renderState = 0;
    int cullSide = RCT_FRONT;
    int alphaFunction = 1;
    int depthMask = 1;
    int sortClass = SORT_DEFAULT;
    float alphaMask = 0.01f;
    float diffuseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float environmentColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t flags = 0;
    unsigned samplerCount = 0;
    int loadNumber = 0;
    uint8_t programFailed = 0;
    int64_t animationPeriod = 0;
    int64_t nextFrameTime = 0;
    int currentFrame = 0;
    zanArray<zanRefCountPtr<zanTexture>> textureSet;
    zanArray<shaderParams_t> parameters;
    uint32_t sortHash = 0;
    // The Bind uniforms' and the parameters' locations in the program (0) and the alternative
    // program (1), with the link they were taken from; parameters[i] is parameter i's.
    struct boundProgram_t {
        const zanRHIShader *shader = nullptr;
        uint32_t linkSerial = 0;
        int locations[BIND_UNIFORM_COUNT] = {};
        zanArray<int> parameters;
    };
    boundProgram_t boundPrograms[2];

    static int materialGenID;
};

// Names hashed as text, so that a lookup by a name inside a longer string copies nothing.
struct materialNameHash_t {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// One material file as a batch holds it: its preprocessed text, and by block name where each
// block's body lies in it (from just after the name), with the line and column the body starts
// at, so that errors still point into the file. A block of a file the material file includes is
// copied into includedText.
struct materialFileIndex_t {
    struct block_t {
        size_t offset = 0;
        size_t length = 0;
        int line = 1;
        int column = 1;
        bool included = false;
    };
    struct freeText_t {
        void operator()(unsigned char *text) const;
    };
    bool found = false;
    std::unique_ptr<unsigned char, freeText_t> text;
    std::string includedText;
    std::unordered_map<std::string, block_t, materialNameHash_t, std::equal_to<>> blocks;

    const unsigned char *TextOf(const block_t &block) const {
        return (block.included ? reinterpret_cast<const unsigned char *>(includedText.data()) : text.get()) +
               block.offset;
    }
};

class zanMaterialManager {
  public:
    static constexpr int BUCKET_COUNT = 2048;
    // The largest material file read: material files go through the preprocessor, which reads
    // every text it takes up to this size and refuses a larger one with a warning naming it.
    static constexpr uint64_t MAX_FILE_SIZE = zanPakFile::maxTextFileSize;

    zanMaterialManager() = default;
    ~zanMaterialManager();
    zanMaterialManager(const zanMaterialManager &) = delete;
    zanMaterialManager &operator=(const zanMaterialManager &) = delete;

    // Loads the texture sets, then builds "_default", "_white" and "_whiteAlpha".
    void Init();
    // Lets go of the built-in materials.
    void Shutdown();
    // out becomes the material of the path: true when it was found or loaded, false when out
    // got "_default" instead.
    bool LoadMaterial(zanRefCountPtr<zanMaterial> &out, const zanStr &path);
    // Batches nest; the files indexed stay until the outermost one ends.
    void BeginBatch();
    void EndBatch();
    // A new material of that name from text in memory, named "materials/<name>.zmat" in errors.
    zanMaterial *InitDefaultMaterialBuffer(const zanStr &text, const char *name);

    // The texture set of a texture name; null when it has none.
    const zanDict *GetTextureSet(const char *textureName) const;
    zanMaterial *GetDefaultMaterial() const { return defaultMaterial.Get(); }
    zanMaterial *GetWhiteMaterial() const { return whiteMaterial.Get(); }
    zanMaterial *GetWhiteAlphaMaterial() const { return whiteAlphaMaterial.Get(); }
    // The cached material of exactly that name; null when there is none.
    zanMaterial *FindMaterial(const char *name);

  private:
    zanResource::bucket_t &BucketOf(const char *name) { return buckets[zanResource::BucketOf(name)]; }
    // The material of the name (length bytes) in its bucket; null when there is none.
    static zanMaterial *FindInBucket(zanResource::bucket_t &bucket, const char *name, size_t length);
    // "_default", after a warning naming the path and why.
    bool FallBack(zanRefCountPtr<zanMaterial> &out, const zanStr &path, const char *reason);
    // Scans the lexer for "material <block>" and parses it; false when no such block came.
    static bool ParseBlock(zanMaterial *material, zanLexer *lexer, const char *block);
    // The index of the file, read and preprocessed on its first request of the batch.
    const materialFileIndex_t &IndexOf(const zanStr &file);
    static void ReadIndex(const zanStr &file, materialFileIndex_t &index);

    zanRefCountPtr<zanMaterial> defaultMaterial;
    zanRefCountPtr<zanMaterial> whiteMaterial;
    zanRefCountPtr<zanMaterial> whiteAlphaMaterial;
    // Made by Init and emptied and deleted by Shutdown: the orderly exit has begun by then, and
    // a definition manager then leaves its blocks to the zones' purge, which runs no destructors.
    zanTextureSetDefs *textureSets = nullptr;
    zanResource::bucket_t buckets[BUCKET_COUNT];
    int batchDepth = 0;
    std::unordered_map<std::string, std::unique_ptr<materialFileIndex_t>, materialNameHash_t, std::equal_to<>>
        batchFiles;
};

namespace zanRender {
extern zanMaterialManager *cMaterials;
} // namespace zanRender

// A batch for the length of a scope (nothing while no manager exists):
//
//     zanMaterialBatch batch;   // every material file the loads below name is read once
class zanMaterialBatch {
  public:
    zanMaterialBatch() {
        if (zanRender::cMaterials != nullptr) {
            zanRender::cMaterials->BeginBatch();
        }
    }
    ~zanMaterialBatch() {
        if (zanRender::cMaterials != nullptr) {
            zanRender::cMaterials->EndBatch();
        }
    }
    zanMaterialBatch(const zanMaterialBatch &) = delete;
    zanMaterialBatch &operator=(const zanMaterialBatch &) = delete;
};
