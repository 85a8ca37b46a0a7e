// The raw-GL baselines' shader program: two stages linked with the named inputs bound to their
// slots (as the engine's programs bind attrib0..attribN) and fragColor as the output. 0 when the
// link fails, so the benchmark can skip.
//
//     const GLuint program = zanBench::BuildRawProgram(vertex, fragment, {{0, "attrib0"}, {3, "attrib3"}});
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <initializer_list>
#include <utility>

namespace zanBench {

inline GLuint BuildRawProgram(const char *vertex, const char *fragment,
                              std::initializer_list<std::pair<GLuint, const char *>> inputs) {
    const GLuint program = glCreateProgram();
    const GLenum stages[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    const char *sources[2] = {vertex, fragment};
    for (int i = 0; i < 2; i++) {
        const GLuint shader = glCreateShader(stages[i]);
        glShaderSource(shader, 1, &sources[i], nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    for (const auto &input : inputs) {
        glBindAttribLocation(program, input.first, input.second);
    }
    glBindFragDataLocation(program, 0, "fragColor");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace zanBench
