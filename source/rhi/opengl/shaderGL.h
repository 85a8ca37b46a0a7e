// One GL shader program, built from a "<name>.shader" source that holds both stages. Each stage
// is the engine preprocessor's output of the file (run once per stage with that stage's
// defines), re-emitted token by token with the keywords of the context's GLSL version:
// "var_out" and "var_in" become "out" and "in", "texture" stays "texture" from GLSL 1.50 on,
// and each gl_ClipDistance[N] the source writes marks clip distance N as used, so binding the
// program switches exactly those GL clip distances on. Linking binds the vertex inputs
// "attrib0" to "attrib15" to slots 0 to 15, points the samplers "uTex0" to "uTex3" at texture
// units 0 to 3 and parks the clip planes "uClipPlane0" to "uClipPlane3" it does not use at
// an infinitely distant plane.
//
//     program->Bind();                                // current program: uniforms go here
//     program->SetUniform( "uFogColor", fogColor );   // location looked up once, misses too
//
// The manager (shaderManagerGL.h) makes, finds and rebuilds programs; nothing else creates
// one. A program whose source file is missing is an alias of the default program: it draws
// with the default's GL program, which it never deletes. Binding a program that is not loaded
// (its link failed) binds the default program instead, so uniforms and draws never go to a
// program GL refused to use. Main thread only.
#pragma once

#include "framework/tMap.h"
#include "math/vector.h"
#include "rhi/rhiShader.h"

#include <cstdint>
#include <vector>

class zanLexer;
class zanRHIUniformBufferGL;

class zanRHIShaderGL : public zanRHIShader {
  public:
    static constexpr int NUM_PARAMETERS = 8;
    static constexpr int MAX_CLIP_DISTANCES = 4;
    static constexpr int NUM_ATTRIBUTES = 16;

    // Links into the bucket and creates the GL program object.
    zanRHIShaderGL(bucket_t &bucket, const char *programName);
    ~zanRHIShaderGL() override;

    bool Bind() override;
    void Delete() override;

    void SetUniform(const char *uniform, int value) override;
    void SetUniform(const char *uniform, const int *values, int count) override;
    void SetUniform(const char *uniform, const float *values, int count) override;
    void SetUniform(const char *uniform, float value) override;
    void SetUniform(const char *uniform, const zanVec2 &value) override;
    void SetUniform(const char *uniform, const zanVec3 &value) override;
    void SetUniform(const char *uniform, const zanVec2 *values, int count) override;
    void SetUniform(const char *uniform, const zanVec3 *values, int count) override;
    void SetUniform(const char *uniform, const zanVec4 *values, int count) override;
    void SetUniform(const char *uniform, const zanVec4 &value) override;
    void SetUniform(const char *uniform, const zanMatrix &value, bool transpose) override;
    void SetUniform(const char *uniform, const zanMatrix *values, bool transpose, int count) override;

    void SetUniform(rShaderParameter_t parameter, int value) override;
    void SetUniform(rShaderParameter_t parameter, const int *values, int count) override;
    void SetUniform(rShaderParameter_t parameter, float value) override;
    void SetUniform(rShaderParameter_t parameter, const zanVec2 &value) override;
    void SetUniform(rShaderParameter_t parameter, const zanVec3 &value) override;
    void SetUniform(rShaderParameter_t parameter, const zanVec3 *values, int count) override;
    void SetUniform(rShaderParameter_t parameter, const zanVec4 &value) override;
    void SetUniform(rShaderParameter_t parameter, const zanMatrix &value, bool transpose) override;
    void SetUniform(rShaderParameter_t parameter, const zanMatrix *values, bool transpose,
                    int count) override;

    int GetUniformLocation(const char *uniform) override { return LookupUniformLocation(uniform); }
    // Unique across programs and growing: an alias's also changes when the default program it
    // draws with is linked again.
    uint32_t GetLinkSerial() const override;
    void SetUniformAt(int location, int value) override;
    void SetUniformAt(int location, float value) override;
    void SetUniformAt(int location, const zanVec3 &value) override;
    void SetUniformAt(int location, const zanVec4 &value) override;
    void SetUniformAt(int location, const zanMatrix &value, bool transpose) override;
    // glUniform calls this program's setters have made, whichever the path.
    int GetUniformSendCount() const { return uniformSends; }

    // The location of a uniform of this program, from the cache or else from GL, which is
    // asked once per name (a miss, -1, is cached too). -1 while the program is not loaded.
    int LookupUniformLocation(const char *uniform);
    // How many uniform locations this program has looked up by name, cached or not.
    int GetLocationLookupCount() const { return locationLookups; }

    // What this program's GL program last received of one emulated uniform block: the members'
    // locations, looked up once, and the block's bytes as they were last sent, so a draw sends
    // only the members that changed. GL keeps uniform values per program until it is linked
    // again, which forgets this.
    struct emulatedBlock_t {
        uint32_t blockSerial = 0;
        std::vector<int> locations;
        std::vector<uint8_t> sent;
        bool anySent = false;
    };
    // The record of that block, its locations looked up now when it has none yet.
    emulatedBlock_t &EmulatedBlock(const zanRHIUniformBufferGL &block);

    // Compiles one stage of the file through the engine preprocessor and attaches it. False,
    // with the warning "zanRHIShaderManagerGL::Compile: <file> not found", when the
    // preprocessor gives nothing for the file.
    bool Compile(const char *file, rShaderType_t stage);
    // The same from text in memory, which is not preprocessed; file names it in messages.
    bool Compile(const char *file, const char *text, rShaderType_t stage);
    // The stage from a lexer the parser opened; closes the parser's current file.
    bool Compile(const char *file, zanLexer *lexer, rShaderType_t stage);
    // The stage's text as GL compiles it: the lexer's tokens with the keywords rewritten for
    // the GLSL version, and the clip distances written by the source marked as used.
    zanStr PreProcessShader(zanLexer *lexer);
    // Links the attached stages, then releases them. Linked: the program is current and loaded.
    // Not linked: the logs are printed, the link-failed flag is set and no program is current.
    bool Link();
    // Gives the real uniform blocks this program uses their binding points (nothing when
    // blocks are emulated).
    void BindUniformBuffers();

    // A program whose source is missing draws with the default program's GL program: it gives
    // up its own, takes the default's linked state, and leaves the GL objects to the default.
    void BecomeAliasOf(const zanRHIShaderGL &defaultProgram);
    // A fresh GL program object, for a rebuild after Delete.
    void CreateProgramObject();

    // Prints a program's link log or a shader's compile log under the label: "Compile results
    // for <label>:" in green, then every line of the log as a warning. Nothing for an empty
    // log, nor on AMD and Intel GPUs for a log that only reports success.
    static void PrintLog(uint32_t object, const char *label);

    uint32_t GetProgramName() const { return program; }
    uint32_t GetVertexShaderName() const { return vertexShader; }
    uint32_t GetFragmentShaderName() const { return fragmentShader; }
    bool IsAlias() const { return alias; }
    bool UsesClipDistance(int index) const { return clipDistanceUsed[index]; }
    bool IsClipPlaneParked(int index) const { return clipPlaneParked[index]; }
    int GetParameterLocation(rShaderParameter_t parameter) const { return parameterLocations[parameter]; }
    // How many uniform names the location cache holds.
    size_t CachedUniformCount() const { return uniformLocations.Count(); }

  private:
    // What the GL program holds at one location as the location setters last sent it; size 0
    // is unknown. A member of an emulated block is the block's to track: never trusted here.
    struct sentValue_t {
        uint8_t size = 0;
        bool blockMember = false;
        uint32_t bits[4] = {};
    };
    // Locations past this are sent every time rather than recorded.
    static constexpr int MAX_RECORDED_LOCATION = 1024;

    // The program whose records describe this one's GL program: an alias shares the default's.
    zanRHIShaderGL &RecordOwner();
    const zanRHIShaderGL &RecordOwner() const;
    // Whether bytes must go to location, recording them when this program is current; false
    // when its GL program already holds them there.
    bool NeedsSend(int location, const void *bytes, uint8_t size);
    // Something other than the location setters wrote count locations from location of the
    // current GL program: its record there is unknown now.
    static void ForgetCurrentValues(int location, int count);
    // Counts a send of the by-name and parameter setters, which keep no record.
    void NoteSent(int location, int count);
    // A new link (or none): every location may have moved and every value is GL's default.
    void ForgetLink();
    void ClearParameterLocations();
    // Forgets what the emulated blocks sent, then looks up the members of every emulated block
    // the render state holds.
    void ResolveEmulatedBlocks();
    // The GL shader of a stage, compiled from text and attached.
    void AttachStage(const char *file, const zanStr &text, rShaderType_t stage);
    // Detaches and deletes the stage shaders once the link has used them.
    void ReleaseStages();
    // Forgets the per-program block tables of this program's GL name, which GL may reuse.
    void ForgetUniformBlocks() const;
    int ParameterLocation(rShaderParameter_t parameter) const;

    int parameterLocations[NUM_PARAMETERS];
    bool clipPlaneParked[MAX_CLIP_DISTANCES];
    bool clipDistanceUsed[MAX_CLIP_DISTANCES];
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    zanTMap<int, zanStr, const char *> uniformLocations;
    int locationLookups = 0;
    int uniformSends = 0;
    uint32_t linkSerial = 0;
    std::vector<sentValue_t> sentValues;
    std::vector<emulatedBlock_t> emulatedBlocks;
    // The GL names belong to the default program.
    bool alias = false;
};

namespace zanRHI {
// The plane (0, 0, 1, 1e30): written to every clip-plane uniform a program does not use, so
// nothing is ever clipped by it.
extern const zanVec4 g_vClipDistanceInfinite;
// The stage defines, by rShaderType_t.
extern const char *const szPreprocessors[2];
// Per GL program name: block name to the block index GL reported (misses included).
using uniformBlockLocations_t = zanTMap<zanTMap<int, zanStr, const char *>, uint32_t>;
// Per GL program name: block index to the binding point last given to GL.
using uniformBlockBindings_t = zanTMap<zanTMap<int, int>, uint32_t>;
extern uniformBlockLocations_t g_cUniformBlockLocations;
extern uniformBlockBindings_t g_cUniformBlockBindings;
} // namespace zanRHI
