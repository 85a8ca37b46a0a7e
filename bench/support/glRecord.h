// Records the GL calls of one engine frame so that a benchmark can replay them raw: the same
// programs, the same uniform values, texture binds, state changes and draws, on the same
// buffers, without the engine's code around them. Include it in exactly one source file of a
// benchmark program: it defines the GL entry points below, which the engine's calls reach, and
// hands each call to the driver's own (found once through dlsym). While glRecording is set each
// call is also kept, with a copy of the values it points to, as a closure in glRecorded.
// Queries of GL's state, object creation and buffer maps are not recorded: a replayed frame
// makes no objects, and the immediate draws' data stays where the recorded frame wrote it, in
// the ring, as long as nothing draws through the engine between the record and the replay.
//
//     zanBench::glRecorded.clear();
//     zanBench::glRecording = true;
//     scene.DrawView(view);
//     zanBench::glRecording = false;
//     for (const auto &call : zanBench::glRecorded) { call(); }
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace zanBench {

inline bool glRecording = false;
inline std::vector<std::function<void()>> glRecorded;

inline void *RealGL(const char *name) {
    void *entry = dlsym(RTLD_NEXT, name);
    if (entry == nullptr) {
        fprintf(stderr, "glRecord: the driver has no %s\n", name);
        abort();
    }
    return entry;
}

} // namespace zanBench

extern "C" void glActiveTexture(GLenum texture) {
    static const auto real =
        reinterpret_cast<decltype(&glActiveTexture)>(zanBench::RealGL("glActiveTexture"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([texture] { real(texture); });
    }
    real(texture);
}
extern "C" void glBindBuffer(GLenum target, GLuint buffer) {
    static const auto real = reinterpret_cast<decltype(&glBindBuffer)>(zanBench::RealGL("glBindBuffer"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([target, buffer] { real(target, buffer); });
    }
    real(target, buffer);
}
extern "C" void glBindBufferRange(GLenum target, GLuint index, GLuint buffer, GLintptr offset,
                                  GLsizeiptr size) {
    static const auto real =
        reinterpret_cast<decltype(&glBindBufferRange)>(zanBench::RealGL("glBindBufferRange"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [target, index, buffer, offset, size] { real(target, index, buffer, offset, size); });
    }
    real(target, index, buffer, offset, size);
}
extern "C" void glBindFramebuffer(GLenum target, GLuint framebuffer) {
    static const auto real =
        reinterpret_cast<decltype(&glBindFramebuffer)>(zanBench::RealGL("glBindFramebuffer"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([target, framebuffer] { real(target, framebuffer); });
    }
    real(target, framebuffer);
}
extern "C" void glBindTexture(GLenum target, GLuint texture) {
    static const auto real = reinterpret_cast<decltype(&glBindTexture)>(zanBench::RealGL("glBindTexture"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([target, texture] { real(target, texture); });
    }
    real(target, texture);
}
extern "C" void glBlendFuncSeparate(GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha,
                                    GLenum dfactorAlpha) {
    static const auto real =
        reinterpret_cast<decltype(&glBlendFuncSeparate)>(zanBench::RealGL("glBlendFuncSeparate"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha] {
            real(sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha);
        });
    }
    real(sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha);
}
extern "C" void glClear(GLbitfield mask) {
    static const auto real = reinterpret_cast<decltype(&glClear)>(zanBench::RealGL("glClear"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([mask] { real(mask); });
    }
    real(mask);
}
extern "C" void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    static const auto real = reinterpret_cast<decltype(&glClearColor)>(zanBench::RealGL("glClearColor"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([red, green, blue, alpha] { real(red, green, blue, alpha); });
    }
    real(red, green, blue, alpha);
}
extern "C" void glClearDepth(GLdouble depth) {
    static const auto real = reinterpret_cast<decltype(&glClearDepth)>(zanBench::RealGL("glClearDepth"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([depth] { real(depth); });
    }
    real(depth);
}
extern "C" void glClearStencil(GLint s) {
    static const auto real = reinterpret_cast<decltype(&glClearStencil)>(zanBench::RealGL("glClearStencil"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([s] { real(s); });
    }
    real(s);
}
extern "C" void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    static const auto real = reinterpret_cast<decltype(&glColorMask)>(zanBench::RealGL("glColorMask"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([red, green, blue, alpha] { real(red, green, blue, alpha); });
    }
    real(red, green, blue, alpha);
}
extern "C" void glCullFace(GLenum mode) {
    static const auto real = reinterpret_cast<decltype(&glCullFace)>(zanBench::RealGL("glCullFace"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([mode] { real(mode); });
    }
    real(mode);
}
extern "C" void glDepthFunc(GLenum func) {
    static const auto real = reinterpret_cast<decltype(&glDepthFunc)>(zanBench::RealGL("glDepthFunc"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([func] { real(func); });
    }
    real(func);
}
extern "C" void glDepthMask(GLboolean flag) {
    static const auto real = reinterpret_cast<decltype(&glDepthMask)>(zanBench::RealGL("glDepthMask"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([flag] { real(flag); });
    }
    real(flag);
}
extern "C" void glDepthRange(GLdouble n, GLdouble f) {
    static const auto real = reinterpret_cast<decltype(&glDepthRange)>(zanBench::RealGL("glDepthRange"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([n, f] { real(n, f); });
    }
    real(n, f);
}
extern "C" void glDisable(GLenum cap) {
    static const auto real = reinterpret_cast<decltype(&glDisable)>(zanBench::RealGL("glDisable"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([cap] { real(cap); });
    }
    real(cap);
}
extern "C" void glEnable(GLenum cap) {
    static const auto real = reinterpret_cast<decltype(&glEnable)>(zanBench::RealGL("glEnable"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([cap] { real(cap); });
    }
    real(cap);
}
extern "C" void glDisableVertexAttribArray(GLuint index) {
    static const auto real = reinterpret_cast<decltype(&glDisableVertexAttribArray)>(
        zanBench::RealGL("glDisableVertexAttribArray"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([index] { real(index); });
    }
    real(index);
}
extern "C" void glEnableVertexAttribArray(GLuint index) {
    static const auto real =
        reinterpret_cast<decltype(&glEnableVertexAttribArray)>(zanBench::RealGL("glEnableVertexAttribArray"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([index] { real(index); });
    }
    real(index);
}
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static const auto real = reinterpret_cast<decltype(&glDrawArrays)>(zanBench::RealGL("glDrawArrays"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([mode, first, count] { real(mode, first, count); });
    }
    real(mode, first, count);
}
extern "C" void glDrawBuffer(GLenum buf) {
    static const auto real = reinterpret_cast<decltype(&glDrawBuffer)>(zanBench::RealGL("glDrawBuffer"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([buf] { real(buf); });
    }
    real(buf);
}
extern "C" void glDrawBuffers(GLsizei n, const GLenum *bufs) {
    static const auto real = reinterpret_cast<decltype(&glDrawBuffers)>(zanBench::RealGL("glDrawBuffers"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [n, bufsCopy = std::vector<GLenum>(bufs, bufs + n)] { real(n, bufsCopy.data()); });
    }
    real(n, bufs);
}
extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices) {
    static const auto real = reinterpret_cast<decltype(&glDrawElements)>(zanBench::RealGL("glDrawElements"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([mode, count, type, indices] { real(mode, count, type, indices); });
    }
    real(mode, count, type, indices);
}
extern "C" void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void *indices,
                                         GLint basevertex) {
    static const auto real =
        reinterpret_cast<decltype(&glDrawElementsBaseVertex)>(zanBench::RealGL("glDrawElementsBaseVertex"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [mode, count, type, indices, basevertex] { real(mode, count, type, indices, basevertex); });
    }
    real(mode, count, type, indices, basevertex);
}
extern "C" void glDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void *indices,
                                        GLsizei instancecount) {
    static const auto real =
        reinterpret_cast<decltype(&glDrawElementsInstanced)>(zanBench::RealGL("glDrawElementsInstanced"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [mode, count, type, indices, instancecount] { real(mode, count, type, indices, instancecount); });
    }
    real(mode, count, type, indices, instancecount);
}
extern "C" void glLineWidth(GLfloat width) {
    static const auto real = reinterpret_cast<decltype(&glLineWidth)>(zanBench::RealGL("glLineWidth"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([width] { real(width); });
    }
    real(width);
}
extern "C" void glPolygonMode(GLenum face, GLenum mode) {
    static const auto real = reinterpret_cast<decltype(&glPolygonMode)>(zanBench::RealGL("glPolygonMode"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([face, mode] { real(face, mode); });
    }
    real(face, mode);
}
extern "C" void glReadBuffer(GLenum src) {
    static const auto real = reinterpret_cast<decltype(&glReadBuffer)>(zanBench::RealGL("glReadBuffer"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([src] { real(src); });
    }
    real(src);
}
extern "C" void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    static const auto real = reinterpret_cast<decltype(&glScissor)>(zanBench::RealGL("glScissor"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([x, y, width, height] { real(x, y, width, height); });
    }
    real(x, y, width, height);
}
extern "C" void glStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    static const auto real =
        reinterpret_cast<decltype(&glStencilFuncSeparate)>(zanBench::RealGL("glStencilFuncSeparate"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([face, func, ref, mask] { real(face, func, ref, mask); });
    }
    real(face, func, ref, mask);
}
extern "C" void glStencilMask(GLuint mask) {
    static const auto real = reinterpret_cast<decltype(&glStencilMask)>(zanBench::RealGL("glStencilMask"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([mask] { real(mask); });
    }
    real(mask);
}
extern "C" void glStencilOpSeparate(GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass) {
    static const auto real =
        reinterpret_cast<decltype(&glStencilOpSeparate)>(zanBench::RealGL("glStencilOpSeparate"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([face, sfail, dpfail, dppass] { real(face, sfail, dpfail, dppass); });
    }
    real(face, sfail, dpfail, dppass);
}
extern "C" void glTexParameterf(GLenum target, GLenum pname, GLfloat param) {
    static const auto real =
        reinterpret_cast<decltype(&glTexParameterf)>(zanBench::RealGL("glTexParameterf"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([target, pname, param] { real(target, pname, param); });
    }
    real(target, pname, param);
}
extern "C" void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    static const auto real =
        reinterpret_cast<decltype(&glTexParameteri)>(zanBench::RealGL("glTexParameteri"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([target, pname, param] { real(target, pname, param); });
    }
    real(target, pname, param);
}
extern "C" void glUniform1f(GLint location, GLfloat v0) {
    static const auto real = reinterpret_cast<decltype(&glUniform1f)>(zanBench::RealGL("glUniform1f"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([location, v0] { real(location, v0); });
    }
    real(location, v0);
}
extern "C" void glUniform1fv(GLint location, GLsizei count, const GLfloat *value) {
    static const auto real = reinterpret_cast<decltype(&glUniform1fv)>(zanBench::RealGL("glUniform1fv"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [location, count,
             valueCopy = std::vector<GLfloat>(value, value + static_cast<size_t>(count) * 1)] {
                real(location, count, valueCopy.data());
            });
    }
    real(location, count, value);
}
extern "C" void glUniform1i(GLint location, GLint v0) {
    static const auto real = reinterpret_cast<decltype(&glUniform1i)>(zanBench::RealGL("glUniform1i"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([location, v0] { real(location, v0); });
    }
    real(location, v0);
}
extern "C" void glUniform1iv(GLint location, GLsizei count, const GLint *value) {
    static const auto real = reinterpret_cast<decltype(&glUniform1iv)>(zanBench::RealGL("glUniform1iv"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [location, count, valueCopy = std::vector<GLint>(value, value + static_cast<size_t>(count) * 1)] {
                real(location, count, valueCopy.data());
            });
    }
    real(location, count, value);
}
extern "C" void glUniform2fv(GLint location, GLsizei count, const GLfloat *value) {
    static const auto real = reinterpret_cast<decltype(&glUniform2fv)>(zanBench::RealGL("glUniform2fv"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [location, count,
             valueCopy = std::vector<GLfloat>(value, value + static_cast<size_t>(count) * 2)] {
                real(location, count, valueCopy.data());
            });
    }
    real(location, count, value);
}
extern "C" void glUniform3fv(GLint location, GLsizei count, const GLfloat *value) {
    static const auto real = reinterpret_cast<decltype(&glUniform3fv)>(zanBench::RealGL("glUniform3fv"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [location, count,
             valueCopy = std::vector<GLfloat>(value, value + static_cast<size_t>(count) * 3)] {
                real(location, count, valueCopy.data());
            });
    }
    real(location, count, value);
}
extern "C" void glUniform4fv(GLint location, GLsizei count, const GLfloat *value) {
    static const auto real = reinterpret_cast<decltype(&glUniform4fv)>(zanBench::RealGL("glUniform4fv"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [location, count,
             valueCopy = std::vector<GLfloat>(value, value + static_cast<size_t>(count) * 4)] {
                real(location, count, valueCopy.data());
            });
    }
    real(location, count, value);
}
extern "C" void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *value) {
    static const auto real =
        reinterpret_cast<decltype(&glUniformMatrix4fv)>(zanBench::RealGL("glUniformMatrix4fv"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [location, count, transpose,
             valueCopy = std::vector<GLfloat>(value, value + static_cast<size_t>(count) * 16)] {
                real(location, count, transpose, valueCopy.data());
            });
    }
    real(location, count, transpose, value);
}
extern "C" void glUseProgram(GLuint program) {
    static const auto real = reinterpret_cast<decltype(&glUseProgram)>(zanBench::RealGL("glUseProgram"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([program] { real(program); });
    }
    real(program);
}
extern "C" void glVertexAttribDivisor(GLuint index, GLuint divisor) {
    static const auto real =
        reinterpret_cast<decltype(&glVertexAttribDivisor)>(zanBench::RealGL("glVertexAttribDivisor"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([index, divisor] { real(index, divisor); });
    }
    real(index, divisor);
}
extern "C" void glVertexAttribIPointer(GLuint index, GLint size, GLenum type, GLsizei stride,
                                       const void *pointer) {
    static const auto real =
        reinterpret_cast<decltype(&glVertexAttribIPointer)>(zanBench::RealGL("glVertexAttribIPointer"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [index, size, type, stride, pointer] { real(index, size, type, stride, pointer); });
    }
    real(index, size, type, stride, pointer);
}
extern "C" void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                      GLsizei stride, const void *pointer) {
    static const auto real =
        reinterpret_cast<decltype(&glVertexAttribPointer)>(zanBench::RealGL("glVertexAttribPointer"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([index, size, type, normalized, stride, pointer] {
            real(index, size, type, normalized, stride, pointer);
        });
    }
    real(index, size, type, normalized, stride, pointer);
}
extern "C" void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    static const auto real = reinterpret_cast<decltype(&glViewport)>(zanBench::RealGL("glViewport"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([x, y, width, height] { real(x, y, width, height); });
    }
    real(x, y, width, height);
}
extern "C" void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void *data) {
    static const auto real =
        reinterpret_cast<decltype(&glBufferSubData)>(zanBench::RealGL("glBufferSubData"));
    if (zanBench::glRecording) {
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
    static const auto real =
        reinterpret_cast<decltype(&glBlitFramebuffer)>(zanBench::RealGL("glBlitFramebuffer"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back(
            [srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter] {
                real(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
            });
    }
    real(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}
extern "C" void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                                    GLint y, GLsizei width, GLsizei height) {
    static const auto real =
        reinterpret_cast<decltype(&glCopyTexSubImage2D)>(zanBench::RealGL("glCopyTexSubImage2D"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([target, level, xoffset, yoffset, x, y, width, height] {
            real(target, level, xoffset, yoffset, x, y, width, height);
        });
    }
    real(target, level, xoffset, yoffset, x, y, width, height);
}
extern "C" void glBeginQuery(GLenum target, GLuint id) {
    static const auto real = reinterpret_cast<decltype(&glBeginQuery)>(zanBench::RealGL("glBeginQuery"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([target, id] { real(target, id); });
    }
    real(target, id);
}
extern "C" void glEndQuery(GLenum target) {
    static const auto real = reinterpret_cast<decltype(&glEndQuery)>(zanBench::RealGL("glEndQuery"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([target] { real(target); });
    }
    real(target);
}
extern "C" void glBindRenderbuffer(GLenum target, GLuint renderbuffer) {
    static const auto real =
        reinterpret_cast<decltype(&glBindRenderbuffer)>(zanBench::RealGL("glBindRenderbuffer"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([target, renderbuffer] { real(target, renderbuffer); });
    }
    real(target, renderbuffer);
}
extern "C" void glUniformBlockBinding(GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding) {
    static const auto real =
        reinterpret_cast<decltype(&glUniformBlockBinding)>(zanBench::RealGL("glUniformBlockBinding"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([program, uniformBlockIndex, uniformBlockBinding] {
            real(program, uniformBlockIndex, uniformBlockBinding);
        });
    }
    real(program, uniformBlockIndex, uniformBlockBinding);
}
extern "C" void glPixelStorei(GLenum pname, GLint param) {
    static const auto real = reinterpret_cast<decltype(&glPixelStorei)>(zanBench::RealGL("glPixelStorei"));
    if (zanBench::glRecording) {
        zanBench::glRecorded.push_back([pname, param] { real(pname, param); });
    }
    real(pname, param);
}
