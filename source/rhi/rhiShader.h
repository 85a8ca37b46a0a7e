// The shader-program manager: finds, compiles, links, caches and reloads the GLSL programs
// under "progs/" and binds the default program that untextured and simply textured 2-D and
// line drawing uses (cursor, movie frame, automap). Reached through zanRHI::cShaders.
//
//     zanRHIShader *sky = zanRHI::cShaders->LoadShaderProgram( "progs/sky" );
//     sky->Bind();
//     ...
//     zanRHI::cShaders->SetDefaultShaders();
//
// LoadShaderProgram never answers null: a program whose source is missing draws with the
// default program, one that fails to compile or link comes back unlinked with its failure
// marked. Main thread only.
#pragma once

#include "framework/linklist.h"
#include "framework/zstring.h"
#include "rhi/rhiTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class zanRHIShader;
class zanVec2;
class zanVec3;
class zanVec4;
class zanMatrix;

// A resource found by name in a 2048-bucket table (programs here; textures and materials in the
// renderer): its link into the bucket, whether it is loaded, and its name. The bucket of a name
// is zanStr::Hash(name) & 0x7FF; the newest entry of a bucket comes first.
class zanResource {
  public:
    using bucket_t = zanLinklist<zanResource>;

    zanResource(bucket_t &bucket, const char *resourceName) : link(this), name(resourceName) {
        link.Add(bucket);
    }
    // The node unlinks itself, so a table never keeps a destroyed entry.
    virtual ~zanResource() = default;
    zanResource(const zanResource &) = delete;
    zanResource &operator=(const zanResource &) = delete;

    const zanStr &GetName() const { return name; }
    bool IsLoaded() const { return loaded; }

    static uint32_t BucketOf(const char *resourceName) { return zanStr::Hash(resourceName) & 0x7FF; }

  protected:
    bucket_t link;
    bool loaded = false;
    zanStr name;
};

// One linked shader program. Bind makes it current (true when it already was); the setters act
// on the current program, so callers bind first. A uniform the program lacks is ignored.
//
//     program->Bind();
//     program->SetUniform( "uFogColor", fogColor );
//     program->SetUniform( RSP_CLIPPLANE0, plane );
//     program->SetUniformAt( fogLocation, fogColor );   // location from GetUniformLocation
class zanRHIShader : public zanResource {
  public:
    zanRHIShader(bucket_t &bucket, const char *programName) : zanResource(bucket, programName) {}

    virtual bool Bind() { return false; }
    // Releases the GL objects; the program stays, unloaded.
    virtual void Delete() = 0;

    virtual void SetUniform(const char *uniform, int value) = 0;
    virtual void SetUniform(const char *uniform, const int *values, int count) = 0;
    virtual void SetUniform(const char *uniform, const float *values, int count) = 0;
    virtual void SetUniform(const char *uniform, float value) = 0;
    virtual void SetUniform(const char *uniform, const zanVec2 &value) = 0;
    virtual void SetUniform(const char *uniform, const zanVec3 &value) = 0;
    virtual void SetUniform(const char *uniform, const zanVec2 *values, int count) = 0;
    virtual void SetUniform(const char *uniform, const zanVec3 *values, int count) = 0;
    virtual void SetUniform(const char *uniform, const zanVec4 *values, int count) = 0;
    virtual void SetUniform(const char *uniform, const zanVec4 &value) = 0;
    virtual void SetUniform(const char *uniform, const zanMatrix &value, bool transpose) = 0;
    virtual void SetUniform(const char *uniform, const zanMatrix *values, bool transpose, int count) = 0;

    virtual void SetUniform(rShaderParameter_t parameter, int value) = 0;
    virtual void SetUniform(rShaderParameter_t parameter, const int *values, int count) = 0;
    virtual void SetUniform(rShaderParameter_t parameter, float value) = 0;
    virtual void SetUniform(rShaderParameter_t parameter, const zanVec2 &value) = 0;
    virtual void SetUniform(rShaderParameter_t parameter, const zanVec3 &value) = 0;
    virtual void SetUniform(rShaderParameter_t parameter, const zanVec3 *values, int count) = 0;
    virtual void SetUniform(rShaderParameter_t parameter, const zanVec4 &value) = 0;
    virtual void SetUniform(rShaderParameter_t parameter, const zanMatrix &value, bool transpose) = 0;
    virtual void SetUniform(rShaderParameter_t parameter, const zanMatrix *values, bool transpose,
                            int count) = 0;

    // Uniforms by location, for callers that set the same uniforms on every bind: they take the
    // locations once and take them again when the link serial changes (a relink, a rebuild or a
    // delete may move them). -1 is a uniform the program lacks; its setters do nothing. A value
    // the current program already holds at that location is not sent again.
    virtual int GetUniformLocation(const char *uniform) = 0;
    virtual uint32_t GetLinkSerial() const = 0;
    virtual void SetUniformAt(int location, int value) = 0;
    virtual void SetUniformAt(int location, float value) = 0;
    virtual void SetUniformAt(int location, const zanVec3 &value) = 0;
    virtual void SetUniformAt(int location, const zanVec4 &value) = 0;
    // A matrix is sent every time.
    virtual void SetUniformAt(int location, const zanMatrix &value, bool transpose) = 0;

    // The compile or link failed: the program is unloaded and draws nothing of its own.
    bool LinkFailed() const { return linkFailed; }
    const zanStr &GetVertexSourceName() const { return vertexSourceName; }

  protected:
    bool linkFailed = false;
    zanStr vertexSourceName;
    zanStr pixelSourceName;
};

// The locations of one pass's uniforms in each program it draws with: found by name the first
// time the pass meets the program and again only when that program is linked anew, so a pass
// that sets them for every particle, draw or frame looks nothing up by name. The names are the
// caller's static table; a location's index is its name's.
//
//     static const char *const fogNames[] = {"uFogNear", "uFogFar"};
//     zanUniformLocations fog{fogNames};                 // a member of the pass
//     program->Bind();
//     const int *at = fog.In(program);
//     program->SetUniformAt(at[0], fogNear);
class zanUniformLocations {
  public:
    template <size_t N>
    explicit zanUniformLocations(const char *const (&uniformNames)[N]) : names(uniformNames), count(N) {}
    zanUniformLocations(const char *const *uniformNames, size_t uniformCount)
        : names(uniformNames), count(uniformCount) {}

    // The locations in shader, in the names' order.
    const int *In(zanRHIShader *shader) {
        const uint32_t serial = shader->GetLinkSerial();
        for (program_t &known : programs) {
            if (known.shader == shader) {
                if (known.linkSerial != serial) {
                    Resolve(known, serial);
                }
                return known.locations.data();
            }
        }
        program_t &added = programs.emplace_back();
        added.shader = shader;
        Resolve(added, serial);
        return added.locations.data();
    }
    // Forgets every program, for a pass whose programs go with the RHI.
    void Forget() { programs.clear(); }

  private:
    struct program_t {
        zanRHIShader *shader = nullptr;
        uint32_t linkSerial = 0;
        std::vector<int> locations;
    };

    void Resolve(program_t &known, uint32_t serial) {
        known.linkSerial = serial;
        known.locations.resize(count);
        for (size_t i = 0; i < count; i++) {
            known.locations[i] = known.shader->GetUniformLocation(names[i]);
        }
    }

    const char *const *names;
    size_t count;
    std::vector<program_t> programs;
};

class zanRHIShaderManager {
  public:
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual zanRHIShader *LoadShaderProgram(const char *name) = 0;
    virtual void SetDefaultShaders() = 0;
    // Rebuilds every program from its source; callers' pointers stay valid.
    virtual void ReloadShaders() {}

    virtual ~zanRHIShaderManager() = default;
};
