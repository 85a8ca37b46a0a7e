/*
 * Keeps GL shader programs in a hash table keyed by name, builds one when its name is first
 * requested and rebuilds them in place on the "reloadshaders" command. A request goes through
 * FindProgram and, on a miss, CompileShader, which links both stages of the source file or falls
 * back to the default program. Init needs a current GL context and reads the GLSL version before
 * compiling, because the stage defines carry that number. The current program and its GL name are
 * mirrored here, so program switches have to go through UseProgram to keep them true.
 */
#include "rhi/opengl/shaderManagerGL.h"

#include "core/cmd.h"
#include "framework/log.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"

// Has to come before the GL header, which declares the entry points called here as functions only
// when this is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The block tables come before the manager: static objects go in reverse order, and the
// programs the manager destroys last forget their entries in them.
const zanVec4 zanRHI::g_vClipDistanceInfinite(0.0f, 0.0f, 1.0f, 1e30f);
// Indexed directly by stage in StageDefines, so the order must follow rShaderType_t.
const char *const zanRHI::szPreprocessors[2] = {"SHADER_VERTEX", "SHADER_PIXEL"};
zanRHI::uniformBlockLocations_t zanRHI::g_cUniformBlockLocations;
zanRHI::uniformBlockBindings_t zanRHI::g_cUniformBlockBindings;

static zanRHIShaderManagerGL shaderLocal;

zanRHIShaderManagerGL &zanRHI::ShadersGL() {
    return shaderLocal;
}

// The command is registered during static initialisation, when there may be no shader manager yet,
// hence the null check.
static void FCmd_reloadshaders() {
    if (zanRHI::cShaders != nullptr) {
        zanRHI::cShaders->ReloadShaders();
    }
}
static zanCommandItem cmd_reloadshaders("reloadshaders", FCmd_reloadshaders);

zanRHIShaderManagerGL::~zanRHIShaderManagerGL() {
    currentProgram = nullptr;
    defaultProgram = nullptr;
    for (zanResource::bucket_t &bucket : programs) {
        // Deleting a program takes it out of its bucket, so the loop restarts from the head each
        // time instead of stepping from a freed node.
        while (bucket.Next() != &bucket) {
            delete static_cast<zanRHIShaderGL *>(bucket.Next()->Owner());
        }
    }
}

// Turns GL's version text into one number: "4.60 vendor text" scans as 4 and 60, is printed as
// "460" and returned as 460. The two-digit padding keeps "3.00" at 300 rather than 30. Null, or
// text that doesn't start with major.minor, gives 0, which is below the minimum.
int zanRHIShaderManagerGL::ParseGLSLVersion(const char *versionText) {
    int major = 0;
    int minor = 0;
    if (versionText == nullptr || sscanf(versionText, "%d.%d", &major, &minor) != 2) {
        return 0;
    }
    char number[32];
    snprintf(number, sizeof(number), "%i%02i", major, minor);
    return atoi(number);
}

void zanRHIShaderManagerGL::Init() {
    zanRHI::g_cUniformBlockLocations.Empty();
    zanRHI::g_cUniformBlockBindings.Empty();

    const GLubyte *version = glGetString(GL_SHADING_LANGUAGE_VERSION);
    glslVersionString = version != nullptr ? reinterpret_cast<const char *>(version) : "";
    zan::cLog->Printf("GL_SHADING_LANGUAGE_VERSION: %s\n", glslVersionString.c_str());
    glslVersion = ParseGLSLVersion(glslVersionString.c_str());
    if (glslVersion < MIN_GLSL_VERSION) {
        zan::cLog->Error("GL shader version %i is below minimum requirements (150 or above is required).\n",
                         glslVersion);
    }

    // Needs glslVersion set above, since compiling the default program already puts it in the
    // defines.
    InitDefaultShader();
    SetDefaultShaders();
    // Nothing is current: the emulated blocks are only sent to a program once one is bound.
    UseProgram(nullptr, 0);
}

void zanRHIShaderManagerGL::UseProgram(zanRHIShaderGL *shader, uint32_t programName) {
    glUseProgram(programName);
    currentProgram = shader;
    currentProgramName = programName;
}

// Clears the manager's pointers to the program before freeing it, so neither is left dangling.
void zanRHIShaderManagerGL::DestroyProgram(zanRHIShaderGL *shader) {
    if (shader == defaultProgram) {
        defaultProgram = nullptr;
    }
    if (shader == currentProgram) {
        currentProgram = nullptr;
    }
    delete shader;
}

void zanRHIShaderManagerGL::Shutdown() {
    // Every program goes while the GL context still exists; aliases first would not matter,
    // as they never delete the default's GL objects.
    for (zanResource::bucket_t &bucket : programs) {
        while (bucket.Next() != &bucket) {
            DestroyProgram(static_cast<zanRHIShaderGL *>(bucket.Next()->Owner()));
        }
    }
    currentProgram = nullptr;
    currentProgramName = 0;
    defaultProgram = nullptr;
    zanRHI::g_cUniformBlockLocations.Empty();
    zanRHI::g_cUniformBlockBindings.Empty();
}

// Names are compared exactly, case included, and a null name is looked up as the empty one.
zanRHIShaderGL *zanRHIShaderManagerGL::FindProgram(const char *name) const {
    const char *key = name != nullptr ? name : "";
    const zanResource::bucket_t &bucket = programs[zanResource::BucketOf(key)];
    for (const zanResource::bucket_t *node = bucket.Next(); node != &bucket; node = node->Next()) {
        zanResource *resource = node->Owner();
        if (strcmp(resource->GetName().c_str(), key) == 0) {
            return static_cast<zanRHIShaderGL *>(resource);
        }
    }
    return nullptr;
}

zanRHIShader *zanRHIShaderManagerGL::LoadShaderProgram(const char *name) {
    const char *key = name != nullptr ? name : "";
    if (zanRHIShaderGL *found = FindProgram(key)) {
        return found;
    }
    // The program enters its bucket before compiling and stays there whatever the outcome, so a
    // missing source is not tried again on the next request, only on a reload.
    auto *shader = new zanRHIShaderGL(BucketOf(key), key);
    CompileShader(key, shader);
    return shader;
}

void zanRHIShaderManagerGL::SetDefaultShaders() {
    zanRHI::StateGL().VertexInput().ResetVertexAttributeState();
    if (defaultProgram != nullptr) {
        defaultProgram->Bind();
    }
}

void zanRHIShaderManagerGL::InitDefaultShader() {
    // Materials without a program of their own hold the default program object: it is rebuilt
    // where it is, never replaced, so their pointers stay good.
    if (defaultProgram == nullptr) {
        defaultProgram = FindProgram("_default");
    }
    if (defaultProgram == nullptr) {
        // Assigned before CompileShader runs, which recognises the default by comparing against
        // this pointer. It is filed under "_default" though its source is "progs/default", so
        // requesting the latter by name makes a separate program.
        defaultProgram = new zanRHIShaderGL(BucketOf("_default"), "_default");
    } else {
        defaultProgram->Delete();
        defaultProgram->CreateProgramObject();
    }
    CompileShader("progs/default", defaultProgram);
}

void zanRHIShaderManagerGL::ReloadShaders() {
    currentProgram = nullptr;
    currentProgramName = 0;
    zanRHI::StateGL().VertexInput().ResetVertexAttributeState();
    // The tables are keyed by GL program name, and GL may hand a deleted name out again, so old
    // entries could describe the wrong program.
    zanRHI::g_cUniformBlockLocations.Empty();
    zanRHI::g_cUniformBlockBindings.Empty();

    // The default first: the programs that fall back to it take its new GL program.
    if (defaultProgram != nullptr) {
        InitDefaultShader();
    }
    for (zanResource::bucket_t &bucket : programs) {
        for (zanResource::bucket_t *node = bucket.Next(); node != &bucket; node = node->Next()) {
            auto *shader = static_cast<zanRHIShaderGL *>(node->Owner());
            if (shader == defaultProgram) {
                continue;
            }
            shader->Delete();
            // An alias gets a GL program of its own again here, so a source file added since the
            // last load takes effect.
            shader->CreateProgramObject();
            CompileShader(shader->GetName().c_str(), shader);
        }
    }
    SetDefaultShaders();
}

void zanRHIShaderManagerGL::CompileShader(const char *name, zanRHIShaderGL *shader) {
    const zanStr file = zanStr(name) + ".shader";
    // Compile fails only when the preprocessor yields nothing, and a missing vertex stage skips
    // the pixel one. GLSL errors surface in Link instead: such a program doesn't become an alias,
    // but stays unloaded and Bind substitutes the default.
    if (shader->Compile(file.c_str(), RST_VERTEX) && shader->Compile(file.c_str(), RST_PIXEL)) {
        shader->Link();
        return;
    }
    if (shader == defaultProgram) {
        zan::cLog->Error("zanRHIShaderManagerGL::CompileShader: Default shader not found\n");
    }
    if (defaultProgram != nullptr) {
        shader->BecomeAliasOf(*defaultProgram);
    }
}

// Builds one space-separated list: the vertex stage at version 460 on an AMD GPU without uniform
// buffers gives "SHADER_VERTEX GLSL_VERSION=460 EMULATE_UNIFORM_BUFFERS AMD". With no render
// context, block emulation is assumed and no vendor is named.
zanStr zanRHIShaderManagerGL::StageDefines(rShaderType_t stage) const {
    zanStr defines;
    if (stage == RST_VERTEX || stage == RST_PIXEL) {
        defines = zanRHI::szPreprocessors[stage];
    }
    defines += zanStr::Format(" GLSL_VERSION=%i", glslVersion);
    if (zanRHI::cCtx == nullptr || !zanRHI::cCtx->HasUniformBuffers()) {
        defines += " EMULATE_UNIFORM_BUFFERS";
    }
    if (zanRHI::cCtx != nullptr) {
        if (zanRHI::cCtx->IsAMD()) {
            defines += " AMD";
        } else if (zanRHI::cCtx->IsNVidia()) {
            defines += " NVIDIA";
        }
    }
    return defines;
}
