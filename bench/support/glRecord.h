// Records the GL calls of one engine frame so that a benchmark can replay them raw: the same
// programs, the same uniform values, texture binds, state changes and draws, on the same
// buffers, without the engine's code around them. Include it in exactly one source file of a
// benchmark program: it defines the GL entry points below, which the engine's calls reach, and
// hands each call to the driver's own (found once through dlsym). Between StartRecording and
// StopRecording each call is also kept, with a copy of the values it points to, as a closure in
// glRecorded.
// Queries of GL's state, object creation and buffer maps are not recorded: a replayed frame
// makes no objects, and the immediate draws' data stays where the recorded frame wrote it, in
// the ring, as long as nothing draws through the engine between the record and the replay.
//
//     zanBench::StartRecording();
//     scene.DrawView(view, viewer);
//     zanBench::StopRecording();
//     zanBench::Replay();
#pragma once

// Has to stand before the include: glcorearb.h declares the functions themselves only when this is
// set, and otherwise gives just their pointer types. The definitions below are checked against
// those prototypes, and ZAN_GL_REAL takes the type of `real` from them through decltype.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace zanBench {

// Read by every entry point below on each call. Neither this flag nor the list is locked, so the
// recording, the GL calls and the replay belong on one thread.
inline bool glRecording = false;
// The closures in call order. Each holds its arguments by value and calls the driver's function
// directly, not the entry points below, so running them adds nothing to this list.
inline std::vector<std::function<void()>> glRecorded;

// A new record: the calls from here on are kept (the earlier ones are dropped).
inline void StartRecording() {
    // Drops the closures together with the array copies they own, so two records never run into
    // each other.
    glRecorded.clear();
    glRecording = true;
}

// Only ends the keeping: the record stays and can be replayed any number of times until the next
// StartRecording.
inline void StopRecording() {
    glRecording = false;
}

// The recorded calls once over, as they were made.
inline void Replay() {
    // The replay starts from whatever GL state is current. State set before StartRecording is not
    // in the record, so it must still hold here, and the objects named by the recorded numbers
    // must still exist in the current context. An empty record does nothing.
    for (const std::function<void()> &call : glRecorded) {
        call();
    }
}

inline void *RealGL(const char *name) {
    // RTLD_NEXT searches the libraries after the object that holds this code. A plain lookup by
    // name could find the entry point defined below, which would then call itself without end.
    void *entry = dlsym(RTLD_NEXT, name);
    // Reached at the first call of the function concerned, not at program start, since each entry
    // point looks its driver function up only when it first runs.
    if (entry == nullptr) {
        fprintf(stderr, "glRecord: the driver has no %s\n", name);
        abort();
    }
    return entry;
}

// Hands a call to the driver and, while recording, keeps it with its arguments.
template <class Real, class... Args> void Pass(Real real, Args... args) {
    // The arguments are captured by value, and for a pointer that means the address alone. That
    // suits offsets into a bound buffer; a call whose pointer leads to the caller's memory needs
    // its own copy, as PassUniforms, glDrawBuffers and glBufferSubData make.
    if (glRecording) {
        glRecorded.push_back([real, args...] { real(args...); });
    }
    real(args...);
}

// The same for a uniform array: count items of perItem values each, copied for the record.
template <int perItem, class Real, class T>
void PassUniforms(Real real, GLint location, GLsizei count, const T *value) {
    if (glRecording) {
        // The caller's array may be gone or changed by the time of the replay, so the closure owns
        // a copy. glUniform3fv with a count of 2 copies 2 * 3 = 6 floats. The size is worked out
        // in size_t, and a wrong perItem would copy too little or read past the caller's array.
        glRecorded.push_back([real, location, count,
                              copy = std::vector<T>(value, value + static_cast<size_t>(count) * perItem)] {
            real(location, count, copy.data());
        });
    }
    real(location, count, value);
}

} // namespace zanBench

// The driver's own entry of a GL function, found once, as `real`.
#define ZAN_GL_REAL(name) static const auto real = reinterpret_cast<decltype(&name)>(zanBench::RealGL(#name))

// The C linkage gives the function the plain name the engine's calls are linked to. The static
// inside makes the dlsym search happen once; later calls go straight to the kept pointer. The
// entry points below follow the same pattern.
extern "C" void glActiveTexture(GLenum texture) {
    ZAN_GL_REAL(glActiveTexture);
    zanBench::Pass(real, texture);
}
extern "C" void glBindBuffer(GLenum target, GLuint buffer) {
    ZAN_GL_REAL(glBindBuffer);
    zanBench::Pass(real, target, buffer);
}
// The offset is kept as a number, so a replay binds the same byte range and reads whatever the
// buffer holds there at that time.
extern "C" void glBindBufferRange(GLenum target, GLuint index, GLuint buffer, GLintptr offset,
                                  GLsizeiptr size) {
    ZAN_GL_REAL(glBindBufferRange);
    zanBench::Pass(real, target, index, buffer, offset, size);
}
extern "C" void glBindFramebuffer(GLenum target, GLuint framebuffer) {
    ZAN_GL_REAL(glBindFramebuffer);
    zanBench::Pass(real, target, framebuffer);
}
extern "C" void glBindTexture(GLenum target, GLuint texture) {
    ZAN_GL_REAL(glBindTexture);
    zanBench::Pass(real, target, texture);
}
extern "C" void glBlendFuncSeparate(GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha,
                                    GLenum dfactorAlpha) {
    ZAN_GL_REAL(glBlendFuncSeparate);
    zanBench::Pass(real, sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha);
}
// A clear obeys the scissor box and the colour, depth and stencil write masks, so it replays
// rightly only because those calls are kept in the same order around it.
extern "C" void glClear(GLbitfield mask) {
    ZAN_GL_REAL(glClear);
    zanBench::Pass(real, mask);
}
extern "C" void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    ZAN_GL_REAL(glClearColor);
    zanBench::Pass(real, red, green, blue, alpha);
}
extern "C" void glClearDepth(GLdouble depth) {
    ZAN_GL_REAL(glClearDepth);
    zanBench::Pass(real, depth);
}
extern "C" void glClearStencil(GLint s) {
    ZAN_GL_REAL(glClearStencil);
    zanBench::Pass(real, s);
}
extern "C" void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    ZAN_GL_REAL(glColorMask);
    zanBench::Pass(real, red, green, blue, alpha);
}
extern "C" void glCullFace(GLenum mode) {
    ZAN_GL_REAL(glCullFace);
    zanBench::Pass(real, mode);
}
extern "C" void glDepthFunc(GLenum func) {
    ZAN_GL_REAL(glDepthFunc);
    zanBench::Pass(real, func);
}
extern "C" void glDepthMask(GLboolean flag) {
    ZAN_GL_REAL(glDepthMask);
    zanBench::Pass(real, flag);
}
extern "C" void glDepthRange(GLdouble n, GLdouble f) {
    ZAN_GL_REAL(glDepthRange);
    zanBench::Pass(real, n, f);
}
extern "C" void glDisable(GLenum cap) {
    ZAN_GL_REAL(glDisable);
    zanBench::Pass(real, cap);
}
extern "C" void glEnable(GLenum cap) {
    ZAN_GL_REAL(glEnable);
    zanBench::Pass(real, cap);
}
extern "C" void glDisableVertexAttribArray(GLuint index) {
    ZAN_GL_REAL(glDisableVertexAttribArray);
    zanBench::Pass(real, index);
}
extern "C" void glEnableVertexAttribArray(GLuint index) {
    ZAN_GL_REAL(glEnableVertexAttribArray);
    zanBench::Pass(real, index);
}
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ZAN_GL_REAL(glDrawArrays);
    zanBench::Pass(real, mode, first, count);
}
extern "C" void glDrawBuffer(GLenum buf) {
    ZAN_GL_REAL(glDrawBuffer);
    zanBench::Pass(real, buf);
}
extern "C" void glDrawBuffers(GLsizei n, const GLenum *bufs) {
    ZAN_GL_REAL(glDrawBuffers);
    if (zanBench::glRecording) {
        // The n buffer names are copied because the caller's array need not outlive the call.
        // `real` is a static, so the closure uses it without capturing it.
        zanBench::glRecorded.push_back(
            [n, bufsCopy = std::vector<GLenum>(bufs, bufs + n)] { real(n, bufsCopy.data()); });
    }
    real(n, bufs);
}
// With an element buffer bound, indices is a byte offset and not an address: 12 with 16-bit
// indices starts at the seventh index. Keeping the bare value is then enough, provided the
// buffer's binding is the same at the replay.
extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices) {
    ZAN_GL_REAL(glDrawElements);
    zanBench::Pass(real, mode, count, type, indices);
}
// basevertex is added to each index after it is read, so index 3 with a basevertex of 100 fetches
// vertex 103.
extern "C" void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void *indices,
                                         GLint basevertex) {
    ZAN_GL_REAL(glDrawElementsBaseVertex);
    zanBench::Pass(real, mode, count, type, indices, basevertex);
}
extern "C" void glDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void *indices,
                                        GLsizei instancecount) {
    ZAN_GL_REAL(glDrawElementsInstanced);
    zanBench::Pass(real, mode, count, type, indices, instancecount);
}
extern "C" void glLineWidth(GLfloat width) {
    ZAN_GL_REAL(glLineWidth);
    zanBench::Pass(real, width);
}
extern "C" void glPolygonMode(GLenum face, GLenum mode) {
    ZAN_GL_REAL(glPolygonMode);
    zanBench::Pass(real, face, mode);
}
extern "C" void glReadBuffer(GLenum src) {
    ZAN_GL_REAL(glReadBuffer);
    zanBench::Pass(real, src);
}
extern "C" void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    ZAN_GL_REAL(glScissor);
    zanBench::Pass(real, x, y, width, height);
}
extern "C" void glStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    ZAN_GL_REAL(glStencilFuncSeparate);
    zanBench::Pass(real, face, func, ref, mask);
}
extern "C" void glStencilMask(GLuint mask) {
    ZAN_GL_REAL(glStencilMask);
    zanBench::Pass(real, mask);
}
extern "C" void glStencilOpSeparate(GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass) {
    ZAN_GL_REAL(glStencilOpSeparate);
    zanBench::Pass(real, face, sfail, dpfail, dppass);
}
// The parameter is stored in the texture bound to the target, so the glBindTexture before it must
// replay first.
extern "C" void glTexParameterf(GLenum target, GLenum pname, GLfloat param) {
    ZAN_GL_REAL(glTexParameterf);
    zanBench::Pass(real, target, pname, param);
}
extern "C" void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    ZAN_GL_REAL(glTexParameteri);
    zanBench::Pass(real, target, pname, param);
}
// The uniform calls write to the program in use, and a location has meaning only for that program,
// so their place after the recorded glUseProgram matters.
extern "C" void glUniform1f(GLint location, GLfloat v0) {
    ZAN_GL_REAL(glUniform1f);
    zanBench::Pass(real, location, v0);
}
extern "C" void glUniform1fv(GLint location, GLsizei count, const GLfloat *value) {
    ZAN_GL_REAL(glUniform1fv);
    zanBench::PassUniforms<1>(real, location, count, value);
}
extern "C" void glUniform1i(GLint location, GLint v0) {
    ZAN_GL_REAL(glUniform1i);
    zanBench::Pass(real, location, v0);
}
extern "C" void glUniform1iv(GLint location, GLsizei count, const GLint *value) {
    ZAN_GL_REAL(glUniform1iv);
    zanBench::PassUniforms<1>(real, location, count, value);
}
extern "C" void glUniform2fv(GLint location, GLsizei count, const GLfloat *value) {
    ZAN_GL_REAL(glUniform2fv);
    zanBench::PassUniforms<2>(real, location, count, value);
}
extern "C" void glUniform3fv(GLint location, GLsizei count, const GLfloat *value) {
    ZAN_GL_REAL(glUniform3fv);
    zanBench::PassUniforms<3>(real, location, count, value);
}
extern "C" void glUniform4fv(GLint location, GLsizei count, const GLfloat *value) {
    ZAN_GL_REAL(glUniform4fv);
    zanBench::PassUniforms<4>(real, location, count, value);
}
extern "C" void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *value) {
    ZAN_GL_REAL(glUniformMatrix4fv);
    if (zanBench::glRecording) {
        // PassUniforms does not fit here, as transpose stands between the count and the values. A
        // matrix is 16 floats, so a count of 2 copies 32.
        zanBench::glRecorded.push_back(
            [location, count, transpose,
             valueCopy = std::vector<GLfloat>(value, value + static_cast<size_t>(count) * 16)] {
                real(location, count, transpose, valueCopy.data());
            });
    }
    real(location, count, transpose, value);
}
extern "C" void glUseProgram(GLuint program) {
    ZAN_GL_REAL(glUseProgram);
    zanBench::Pass(real, program);
}
extern "C" void glVertexAttribDivisor(GLuint index, GLuint divisor) {
    ZAN_GL_REAL(glVertexAttribDivisor);
    zanBench::Pass(real, index, divisor);
}
extern "C" void glVertexAttribIPointer(GLuint index, GLint size, GLenum type, GLsizei stride,
                                       const void *pointer) {
    ZAN_GL_REAL(glVertexAttribIPointer);
    zanBench::Pass(real, index, size, type, stride, pointer);
}
// The call also ties the attribute to the buffer bound to GL_ARRAY_BUFFER at that moment, with
// pointer as a byte offset into it. The order against glBindBuffer therefore has to be kept.
extern "C" void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                      GLsizei stride, const void *pointer) {
    ZAN_GL_REAL(glVertexAttribPointer);
    zanBench::Pass(real, index, size, type, normalized, stride, pointer);
}
extern "C" void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    ZAN_GL_REAL(glViewport);
    zanBench::Pass(real, x, y, width, height);
}
extern "C" void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void *data) {
    ZAN_GL_REAL(glBufferSubData);
    if (zanBench::glRecording) {
        // The size is in bytes, hence the copy as uint8_t. Each replay uploads the same bytes to
        // the same offset of the buffer then bound to the target, so replaying again leaves the
        // same contents.
        zanBench::glRecorded.push_back(
            [target, offset, size,
             dataCopy = std::vector<uint8_t>(static_cast<const uint8_t *>(data),
                                             static_cast<const uint8_t *>(data) + size)] {
                real(target, offset, size, dataCopy.data());
            });
    }
    real(target, offset, size, data);
}
extern "C" void glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0,
                                  GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter) {
    ZAN_GL_REAL(glBlitFramebuffer);
    zanBench::Pass(real, srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}
// The source is the framebuffer bound for reading and the target is the bound texture, both taken
// from the calls replayed before this one.
extern "C" void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                                    GLint y, GLsizei width, GLsizei height) {
    ZAN_GL_REAL(glCopyTexSubImage2D);
    zanBench::Pass(real, target, level, xoffset, yoffset, x, y, width, height);
}
// A replay runs the query again under the same id and replaces its result. Recording must not
// start or stop between this and its glEndQuery: half a pair in the record makes the replay raise
// a GL error.
extern "C" void glBeginQuery(GLenum target, GLuint id) {
    ZAN_GL_REAL(glBeginQuery);
    zanBench::Pass(real, target, id);
}
extern "C" void glEndQuery(GLenum target) {
    ZAN_GL_REAL(glEndQuery);
    zanBench::Pass(real, target);
}
extern "C" void glBindRenderbuffer(GLenum target, GLuint renderbuffer) {
    ZAN_GL_REAL(glBindRenderbuffer);
    zanBench::Pass(real, target, renderbuffer);
}
extern "C" void glUniformBlockBinding(GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding) {
    ZAN_GL_REAL(glUniformBlockBinding);
    zanBench::Pass(real, program, uniformBlockIndex, uniformBlockBinding);
}
// The setting stays in the context after the replay and affects later pixel transfers, as it does
// after the recorded call.
extern "C" void glPixelStorei(GLenum pname, GLint param) {
    ZAN_GL_REAL(glPixelStorei);
    zanBench::Pass(real, pname, param);
}
