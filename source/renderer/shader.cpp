#include "renderer/shader.h"

#include "rhi/rhi.h"
#include "rhi/rhiShader.h"

// The name is stored before registering: a shader built while the RHI is up loads its program
// during registration.
zanShader::zanShader(const char *programName, const char *const *uniformNames, size_t uniformCount)
    : name(programName), uniforms(uniformNames, uniformCount) {
    OnInit();
}

zanShader::~zanShader() {
    OnRelease();
}

void zanShader::OnRHIInit() {
    program = zanRHI::cShaders != nullptr ? zanRHI::cShaders->LoadShaderProgram(name.c_str()) : nullptr;
}

void zanShader::OnRHIRelease() {
    program = nullptr;
    uniforms.Forget();
}

bool zanShader::IsUsable() const {
    return program != nullptr && program->IsLoaded() && !program->LinkFailed() &&
           !program->GetVertexSourceName().IsEmpty();
}
