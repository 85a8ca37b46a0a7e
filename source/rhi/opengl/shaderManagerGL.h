// The GL shader-program manager behind zanRHI::cShaders. It keeps every program by name in a
// 2048-bucket table and builds a program the first time it is asked for, from
// "<name>.shader" read through the package file system. The default program ("_default",
// built from progs/default.shader) is what 2-D drawing binds and what a program without a
// source file of its own draws with; without it the game cannot start.
//
//     zanRHI::cShaders = &zanRHI::ShadersGL();        // by zanRHI::Wire
//     zanRHI::cShaders->Init();                       // GLSL version, then the default program
//     zanRHIShader *water = zanRHI::cShaders->LoadShaderProgram( "progs/water" );
//
// "reloadshaders" rebuilds every program from its source in place: each program object, the
// default program's included, stays where it is, so the pointers materials and passes hold
// stay valid, and only the GL objects behind them are new. The default is rebuilt first, so
// programs that fall back to it take its new GL program.
//
// The manager records which program is current (the last one bound or linked) so Bind can skip
// glUseProgram; code above the RHI never calls glUseProgram itself. Shutdown releases every
// program while the GL context still exists. Main thread only.
#pragma once

#include "rhi/opengl/shaderGL.h"
#include "rhi/rhiShader.h"

#include <cstdint>

class zanRHIShaderManagerGL : public zanRHIShaderManager {
  public:
    static constexpr int NUM_BUCKETS = 2048;
    // The lowest GLSL version the programs are written for.
    static constexpr int MIN_GLSL_VERSION = 150;

    zanRHIShaderManagerGL() = default;
    zanRHIShaderManagerGL(const zanRHIShaderManagerGL &) = delete;
    zanRHIShaderManagerGL &operator=(const zanRHIShaderManagerGL &) = delete;
    // Destroys the program objects left in the table; their GL objects went with Shutdown.
    ~zanRHIShaderManagerGL() override;

    // Reads the GLSL version (fatal below 1.50), builds the default program and binds it.
    void Init() override;
    // Deletes every program's GL objects and destroys every program object.
    void Shutdown() override;
    // The program of that name (exact, case-sensitive), built on the first request. Never null.
    zanRHIShader *LoadShaderProgram(const char *name) override;
    // Switches every vertex attribute array off and binds the default program.
    void SetDefaultShaders() override;
    // Rebuilds every program from its source, each exactly once, the default first.
    void ReloadShaders() override;

    // Builds the default program "_default" from progs/default.
    void InitDefaultShader();
    // Compiles both stages of "<name>.shader" into the program and links it. A missing file is
    // fatal for the default program; any other program becomes an alias of the default.
    void CompileShader(const char *name, zanRHIShaderGL *shader);

    // The program in the table under that name; null when there is none. Nothing is built.
    zanRHIShaderGL *FindProgram(const char *name) const;

    // What the programs and the render state read and record.
    zanRHIShaderGL *GetCurrentProgram() const { return currentProgram; }
    uint32_t GetCurrentProgramName() const { return currentProgramName; }
    // Makes the GL program current (0 for none) and records it with the object it belongs to
    // (null for a program built with raw GL): the draws trust this record instead of asking GL.
    void UseProgram(zanRHIShaderGL *shader, uint32_t programName);
    // The program name already current in GL now stands for this object: an alias shares its
    // default's program.
    void RecordCurrentObject(zanRHIShaderGL *shader) { currentProgram = shader; }
    zanRHIShaderGL *GetDefaultProgram() const { return defaultProgram; }
    int GetGLSLVersion() const { return glslVersion; }
    // The version the sources are rewritten for; Init reads it from GL.
    void SetGLSLVersion(int version) { glslVersion = version; }
    // The defines a stage is preprocessed with, for this context and GLSL version.
    zanStr StageDefines(rShaderType_t stage) const;

    // The GLSL version number of a GL_SHADING_LANGUAGE_VERSION text: "4.50 Mesa" gives 450;
    // 0 when the text does not begin with "<major>.<minor>".
    static int ParseGLSLVersion(const char *versionText);

  private:
    zanResource::bucket_t &BucketOf(const char *name) { return programs[zanResource::BucketOf(name)]; }
    // Deletes and destroys one program object, forgetting it where the manager records it.
    void DestroyProgram(zanRHIShaderGL *shader);

    zanResource::bucket_t programs[NUM_BUCKETS];
    zanRHIShaderGL *currentProgram = nullptr;
    uint32_t currentProgramName = 0;
    zanRHIShaderGL *defaultProgram = nullptr;
    zanStr glslVersionString;
    int glslVersion = 0;
};

namespace zanRHI {
// The GL shader manager itself, which zanRHI::Wire puts behind zanRHI::cShaders, for the GL
// programs, the render state and the tests.
zanRHIShaderManagerGL &ShadersGL();
} // namespace zanRHI
