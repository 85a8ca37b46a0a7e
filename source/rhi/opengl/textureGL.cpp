/*
 * Makes, fills, reads back and frees GL textures, and translates the engine's format, filter and
 * wrap values into GL's. A constructor records its arguments, generates a name, binds it directly,
 * sets up storage and parameters, then unbinds and has the state forget the unit's entry. Later
 * updates bind through the render state so that its cache of bound names stays right, except for
 * the cube face upload, which binds directly. The GL upload, copy and parameter calls act on
 * whatever the active unit has bound, so a bind must come first. All destructors share one routine
 * that clears the cache before the name is freed.
 */
#include "rhi/opengl/textureGL.h"

#include "core/cvar.h"
#include "framework/assertion.h"
#include "rhi/opengl/contextGL.h"
#include "rhi/opengl/renderTargetGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/rhi.h"

// Has to stand before the include: glcorearb.h declares the GL functions themselves only when this
// is defined, and otherwise just their pointer types.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstddef>

// ---------------------------------------------------------------------------------------------
// Translations
// ---------------------------------------------------------------------------------------------

const zanRHI::glPixelFormat_t &zanRHI::TranslatePixelFormat(int format) {
    // Indexed directly by the format value, so the rows must stay in the order of the RPF values.
    // A new value without its own row would be zero-filled and hand GL a format of 0.
    static const glPixelFormat_t formats[RPF_COUNT] = {
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_R16F, GL_RED, GL_HALF_FLOAT},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT},
        {GL_RG32F, GL_RG, GL_FLOAT},
        {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
    };
    if (format < 0 || format >= RPF_COUNT) {
        return formats[RPF_RGBA8];
    }
    return formats[format];
}

uint32_t zanRHI::TranslateFilterMode(int filter) {
    return filter == 2 || filter == 3 ? GL_NEAREST : GL_LINEAR;
}

uint32_t zanRHI::TranslateClampMode(int clamp) {
    switch (clamp) {
    case RTC_CLAMP_TO_EDGE:
        return GL_CLAMP_TO_EDGE;
    case RTC_MIRRORED_REPEAT:
        return GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

zanGLAlignmentScope::zanGLAlignmentScope(uint32_t parameterName, int alignment)
    : parameter(parameterName), previous(4) {
    // Pixel-store alignment belongs to the context and not to a texture, so a value left behind
    // would change every later upload or read. The old value is therefore read before the new one
    // is set; 4 is GL's own default.
    GLint current = 4;
    glGetIntegerv(parameter, &current);
    previous = current;
    glPixelStorei(parameter, alignment);
}

zanGLAlignmentScope::~zanGLAlignmentScope() {
    glPixelStorei(parameter, previous);
}

// ---------------------------------------------------------------------------------------------
// Shared by the kinds
// ---------------------------------------------------------------------------------------------

static void SetSampling(GLenum target, rhiTexFilterMode_t filter) {
    const GLint glFilter = static_cast<GLint>(zanRHI::TranslateFilterMode(filter));
    // Works on the texture bound to target. GL's default minification filter expects mipmaps, and
    // a texture with level 0 alone would be incomplete under it, so the filter has to be set even
    // for plain textures.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, glFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, glFilter);
}

// axes is the number of texture coordinates the target has: 1 sets S, 2 adds T and 3 adds R. The
// texture must be bound to target.
static void SetWrap(GLenum target, rhiTexClampMode_t clamp, int axes) {
    const GLint wrap = static_cast<GLint>(zanRHI::TranslateClampMode(clamp));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    if (axes > 1) {
        glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    }
    if (axes > 2) {
        glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
    }
}

// Construction binds on the current unit without the state; GL is left with nothing bound on
// that target, so whatever the state cached for the unit may no longer hold.
static void EndDirectBinding(GLenum target) {
    glBindTexture(target, 0);
    zanRHI::StateGL().TextureUnits().ForgetCurrentUnitTexture();
}

// The destructor of every kind. GL unbinds a deleted name from every unit, and will hand the
// name out again: no unit's cache entry may keep it.
static void DeleteTexture(zanRHITexture *texture, uint32_t name) {
    zanRHIStateGL &state = zanRHI::StateGL();
    // UnbindTexture only looks at the current unit, and TextureDeleted then clears the name from
    // the entries of all units. Both run before glDeleteTextures, so no entry still holds the name
    // when GL is free to reuse it.
    state.UnbindTexture(texture);
    state.TextureUnits().TextureDeleted(name);
    const GLuint glName = name;
    glDeleteTextures(1, &glName);
}

// Reads what is bound to target on the active unit, laid out by the given format, so that format
// must be the bound texture's own. The caller's buffer must hold the whole of level 0 with tight
// rows: a 5 pixel wide RGB8 row takes 15 bytes, where an alignment of 4 would step 16.
static void ReadLevelZero(GLenum target, rhiPixelFormat_t format, void *pixels) {
    const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(format);
    zanGLAlignmentScope pack(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, gl.clientFormat, gl.componentType, pixels);
}

// Only reserves a name. The first glBindTexture turns it into a texture and fixes its target for
// life, which is why each constructor binds it to its own target straight away.
static GLuint GenerateTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

// ---------------------------------------------------------------------------------------------
// 1-D
// ---------------------------------------------------------------------------------------------

zanRHI1DTextureGL::zanRHI1DTextureGL(list_t &list, const uint8_t *pixels, rhiTexClampMode_t clampMode,
                                     rhiTexFilterMode_t filterMode, rhiPixelFormat_t pixelFormat,
                                     uint32_t usageWord, int textureWidth)
    : zanRHI1DTexture(list) {
    clamp = clampMode;
    filter = filterMode;
    format = pixelFormat;
    usage = usageWord;
    width = textureWidth;
    name = GenerateTexture();

    const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(format);
    glBindTexture(GL_TEXTURE_1D, name);
    {
        zanGLAlignmentScope unpack(GL_UNPACK_ALIGNMENT, 1);
        // With null pixels GL still allocates the storage, but its contents are undefined until
        // Update writes them.
        glTexImage1D(GL_TEXTURE_1D, 0, static_cast<GLint>(gl.internalFormat), width, 0, gl.clientFormat,
                     gl.componentType, pixels);
    }
    // Wrap and filter are stored in the texture object, so they have to be set while it is still
    // bound, before EndDirectBinding.
    SetWrap(GL_TEXTURE_1D, clamp, 1);
    SetSampling(GL_TEXTURE_1D, filter);
    EndDirectBinding(GL_TEXTURE_1D);
}

zanRHI1DTextureGL::~zanRHI1DTextureGL() {
    DeleteTexture(this, name);
}

void zanRHI1DTextureGL::ChangeParameters(rhiTexClampMode_t clampMode, rhiTexFilterMode_t filterMode) {
    if (clampMode == clamp && filterMode == filter) {
        return;
    }
    zanRHIStateGL &state = zanRHI::StateGL();
    // Binding through the state keeps its cache in step with GL, and the texture stays bound
    // afterwards. The parameter calls below need it on the active unit.
    state.BindTexture(this);
    clamp = clampMode;
    filter = filterMode;
    SetWrap(GL_TEXTURE_1D, clamp, 1);
    SetSampling(GL_TEXTURE_1D, filter);
    state.CountStateChange();
}

void zanRHI1DTextureGL::GetImageData(void *&pixels) {
    ReadLevelZero(GL_TEXTURE_1D, format, pixels);
}

void zanRHI1DTextureGL::Update(const uint8_t *pixels, int offset, int updateWidth) {
    zanRHI::StateGL().BindTexture(this);
    const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(format);
    zanGLAlignmentScope unpack(GL_UNPACK_ALIGNMENT, 1);
    // The span from offset to offset + updateWidth must lie inside the width given at
    // construction; GL rejects the whole call otherwise.
    glTexSubImage1D(GL_TEXTURE_1D, 0, offset, updateWidth, gl.clientFormat, gl.componentType, pixels);
}

// ---------------------------------------------------------------------------------------------
// 2-D
// ---------------------------------------------------------------------------------------------

zanRHI2DTextureGL::zanRHI2DTextureGL(list_t &list, const uint8_t *pixels, rhiTexClampMode_t clampMode,
                                     rhiTexFilterMode_t filterMode, rhiPixelFormat_t pixelFormat,
                                     uint32_t usageWord, int textureWidth, int textureHeight, int samples,
                                     int mipLevelCount)
    : zanRHI2DTexture(list) {
    clamp = clampMode;
    filter = filterMode;
    format = pixelFormat;
    usage = usageWord;
    width = textureWidth;
    height = textureHeight;
    // Zero or negative counts become 1, so the later tests for more than one sample and the level
    // loop need no case for them.
    samplesOrDepth = std::max(1, samples);
    mipLevels = std::max(1, mipLevelCount);
    name = GenerateTexture();

    const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(format);
    // Multisampled storage takes neither client pixels nor filter and wrap parameters, so this
    // path leaves before the upload and the parameter calls. The other methods test samplesOrDepth
    // for the same reason.
    if (samplesOrDepth > 1) {
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, name);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samplesOrDepth, gl.internalFormat, width, height,
                                GL_TRUE);
        EndDirectBinding(GL_TEXTURE_2D_MULTISAMPLE);
        return;
    }

    glBindTexture(GL_TEXTURE_2D, name);
    if (format != RPF_DEPTH) {
        // Levels follow each other tightly packed, so each one starts after the real size of the
        // one before: the table's mip step column overstates R8, RG8, R16F and RG32F and would
        // read past the caller's data.
        const size_t bytesPerPixel = static_cast<size_t>(zanRHI::GetPixelFormatInfo(format).bytesPerPixel);
        zanGLAlignmentScope unpack(GL_UNPACK_ALIGNMENT, 1);
        size_t offset = 0;
        for (int level = 0; level < mipLevels; level++) {
            // The shorter side stays at 1 once shifting would give 0. An 8x2 RGB8 texture with
            // four levels reads 8x2 at byte 0, 4x1 at 48, 2x1 at 60 and 1x1 at 66.
            const int levelWidth = std::max(1, width >> level);
            const int levelHeight = std::max(1, height >> level);
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(gl.internalFormat), levelWidth, levelHeight,
                         0, gl.clientFormat, gl.componentType, pixels != nullptr ? pixels + offset : nullptr);
            // Widened before multiplying: 32768 x 32768 at 4 bytes is 2 to the power 32, more than
            // an int can hold.
            offset += static_cast<size_t>(levelWidth) * static_cast<size_t>(levelHeight) * bytesPerPixel;
        }
    }
    // GL's default last level is 1000. This names the last one the texture is meant to have, so
    // four levels give 3.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipLevels - 1);
    SetWrap(GL_TEXTURE_2D, clamp, 2);
    SetSampling(GL_TEXTURE_2D, filter);
    // Has to come before the unbind, as it sets its parameter on whatever GL_TEXTURE_2D holds.
    ChangeAnisotropy();
    EndDirectBinding(GL_TEXTURE_2D);
}

zanRHI2DTextureGL::~zanRHI2DTextureGL() {
    DeleteTexture(this, name);
}

void zanRHI2DTextureGL::ChangeParameters(rhiTexClampMode_t clampMode, rhiTexFilterMode_t filterMode) {
    if ((clampMode == clamp && filterMode == filter) || samplesOrDepth > 1) {
        return;
    }
    zanRHIStateGL &state = zanRHI::StateGL();
    state.BindTexture(this);
    clamp = clampMode;
    filter = filterMode;
    SetWrap(GL_TEXTURE_2D, clamp, 2);
    SetSampling(GL_TEXTURE_2D, filter);
    // The bind above may have called this with the old filter, or not at all if the texture was
    // already bound. A change to RTF_ANISOTROPIC therefore needs this call after filter is stored.
    ChangeAnisotropy();
    state.CountStateChange();
}

void zanRHI2DTextureGL::GetImageData(void *&pixels) {
    if (samplesOrDepth > 1) {
        pixels = nullptr;
        return;
    }
    ReadLevelZero(GL_TEXTURE_2D, format, pixels);
}

void zanRHI2DTextureGL::UpdateRect(const uint8_t *pixels, int x, int y, int rectWidth, int rectHeight) {
    // glTexSubImage2D has no multisampled target, so there is nothing to write to.
    if (samplesOrDepth > 1) {
        return;
    }
    zanRHI::StateGL().BindTexture(this);
    const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(format);
    // Movie frames are RGB8 rows of any width; GL's default alignment of 4 would read past the
    // end of a frame whose rows are not a multiple of 4 bytes, and shear the picture.
    zanGLAlignmentScope unpack(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, rectWidth, rectHeight, gl.clientFormat, gl.componentType, pixels);
}

// Copies a rectangle of the texture's own size, with x and y as its lower left corner in the
// source. The texture is bound first because the copy writes to the bound one, then the frame
// buffer and read buffer are chosen as the source. The attachment counts up from RBM_COLOR0, so 0
// reads the first colour buffer.
void zanRHI2DTextureGL::CopyRenderTarget(zanRHIRenderTarget *source, int attachment, int x, int y) {
    if (samplesOrDepth > 1) {
        return;
    }
    zanRHIStateGL &state = zanRHI::StateGL();
    state.BindTexture(this);
    if (source != nullptr) {
        // The cast is unchecked, so source must be a render target of the GL backend. The bind
        // goes straight to GL, and RestoreFrameBuffer undoes it after the copy.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<zanRHIRenderTargetGL *>(source)->GetFrameBuffer());
        // A depth copy reads the depth buffer whatever the read buffer is, and glReadBuffer
        // takes no depth attachment.
        state.SetReadBuffer(format == RPF_DEPTH ? RBM_NONE
                                                : static_cast<rhiBufferMode_t>(RBM_COLOR0 + attachment));
        CopyIntoLevelZero(x, y);
        state.RestoreFrameBuffer();
    } else {
        state.SetReadBuffer(RBM_BACK);
        CopyIntoLevelZero(x, y);
    }
    copies++;
    state.CountStateChange();
}

// Expects this texture bound on the active unit and the read buffer already selected, as
// CopyRenderTarget does.
void zanRHI2DTextureGL::CopyIntoLevelZero(int x, int y) {
    // The first copy gives level 0 its storage and the later ones write into it: defining it
    // afresh on every copy makes the driver allocate and release a window-sized image each time.
    if (levelZeroDefined) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }
    const GLint internalFormat = static_cast<GLint>(zanRHI::TranslatePixelFormat(format).internalFormat);
    // A colour texture comes here once too, since the constructor's upload does not set
    // levelZeroDefined. This call replaces the storage made there.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(internalFormat), x, y, width, height, 0);
    // A copy GL refused (a source without depth for a DEPTH texture) left no storage: the next
    // copy defines it again.
    GLint definedWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &definedWidth);
    // A 1280 wide texture whose copy was refused before it had storage reports width 0, so the
    // flag stays false. The test for width > 0 keeps a zero-sized texture from matching that 0.
    levelZeroDefined = definedWidth == width && width > 0;
}

void zanRHI2DTextureGL::ChangeAnisotropy() {
    // A multisampled texture samples no filter at all, and is not the one on GL_TEXTURE_2D.
    if (filter != RTF_ANISOTROPIC || samplesOrDepth > 1 || zanRHI::cCtx == nullptr ||
        !zanRHI::cCtx->HasAnisotropicTextures()) {
        return;
    }
    // Read afresh on each call, and the texture units call this on each real bind of an
    // anisotropic texture, so a changed cvar takes effect without recreating textures.
    const int requested = zanRHI::cvarMaxAnisotropic.GetInt();
    if (requested == appliedAnisotropy) {
        return;
    }
    const int maximum = static_cast<int>(zanRHI::ContextGL().GetMaxAnisotropy());
    // With a maximum of 8, a request of 16 gives 8 and a request of 4 stays 4. Requests of 0 or 1
    // give 1, which is plain isotropic filtering; GL refuses values below 1.
    int level = std::min(requested, maximum);
    if (level < 2) {
        level = 1;
    }
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(level));
    appliedAnisotropy = level;
}

// ---------------------------------------------------------------------------------------------
// 3-D
// ---------------------------------------------------------------------------------------------

zanRHI3DTextureGL::zanRHI3DTextureGL(list_t &list, const uint8_t *pixels, rhiTexClampMode_t clampMode,
                                     rhiTexFilterMode_t filterMode, rhiPixelFormat_t pixelFormat,
                                     int textureWidth, int textureHeight, int textureDepth)
    : zanRHI3DTexture(list) {
    clamp = clampMode;
    filter = filterMode;
    format = pixelFormat;
    width = textureWidth;
    height = textureHeight;
    // One member serves two kinds: samples for a 2-D texture, depth here. Code that reads it as a
    // sample count must first know that the texture is not 3-D.
    samplesOrDepth = textureDepth;
    name = GenerateTexture();

    glBindTexture(GL_TEXTURE_3D, name);
    // GL does not accept depth formats for GL_TEXTURE_3D, so such a texture gets a name and
    // parameters but no storage.
    if (format != RPF_DEPTH) {
        const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(format);
        zanGLAlignmentScope unpack(GL_UNPACK_ALIGNMENT, 1);
        // Slices follow each other without gaps, as rows do. A 2x2x2 RGB8 texture has 6 byte rows
        // and 12 byte slices, so the second slice starts at byte 12 and 24 bytes are read.
        glTexImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(gl.internalFormat), width, height, samplesOrDepth,
                     0, gl.clientFormat, gl.componentType, pixels);
    }
    SetWrap(GL_TEXTURE_3D, clamp, 3);
    SetSampling(GL_TEXTURE_3D, filter);
    EndDirectBinding(GL_TEXTURE_3D);
}

zanRHI3DTextureGL::~zanRHI3DTextureGL() {
    DeleteTexture(this, name);
}

void zanRHI3DTextureGL::Update(const uint8_t *pixels, int x, int y, int z, int updateWidth, int updateHeight,
                               int updateDepth) {
    zanRHI::StateGL().BindTexture(this);
    const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(format);
    zanGLAlignmentScope unpack(GL_UNPACK_ALIGNMENT, 1);
    // The box must lie inside the size given at construction, and pixels must hold updateWidth x
    // updateHeight x updateDepth tightly packed texels.
    glTexSubImage3D(GL_TEXTURE_3D, 0, x, y, z, updateWidth, updateHeight, updateDepth, gl.clientFormat,
                    gl.componentType, pixels);
}

// ---------------------------------------------------------------------------------------------
// Cube maps
// ---------------------------------------------------------------------------------------------

// GL errors of cube uploads are read and dropped: a face the driver refuses leaves that face
// undefined and nothing else.
static void DiscardGLErrors() {
    // One glGetError call returns and clears a single flag and several may be set, hence the loop.
    // Errors raised earlier by other code are dropped along with them.
    while (glGetError() != GL_NO_ERROR) {
    }
}

zanRHICubeMapTextureGL::zanRHICubeMapTextureGL(list_t &list, const uint8_t **sixFaces,
                                               rhiTexClampMode_t clampMode, rhiTexFilterMode_t filterMode,
                                               rhiPixelFormat_t pixelFormat, int textureWidth,
                                               int textureHeight)
    : zanRHICubeMapTexture(list) {
    // Keeps the caller's value although GL is given clamp to edge below, so this member does not
    // tell how the cube is really sampled.
    clamp = clampMode;
    filter = filterMode;
    format = pixelFormat;
    width = textureWidth;
    height = textureHeight;
    name = GenerateTexture();

    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    DiscardGLErrors();
    // Seams between faces would show the repeat of the opposite edge.
    SetWrap(GL_TEXTURE_CUBE_MAP, RTC_CLAMP_TO_EDGE, 3);
    SetSampling(GL_TEXTURE_CUBE_MAP, filter);
    // Only level 0 is uploaded for each face, so the level range is closed to that one.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);

    const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(format);
    zanGLAlignmentScope unpack(GL_UNPACK_ALIGNMENT, 1);
    for (int face = 0; face < 6; face++) {
        // A null array or a null entry still gives the face its storage, with undefined contents,
        // so SetCubeMapFaceImage can fill it later.
        const uint8_t *facePixels = sixFaces != nullptr ? sixFaces[face] : nullptr;
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0,
                     static_cast<GLint>(gl.internalFormat), width, height, 0, gl.clientFormat,
                     gl.componentType, facePixels);
        DiscardGLErrors();
    }
    EndDirectBinding(GL_TEXTURE_CUBE_MAP);
}

zanRHICubeMapTextureGL::~zanRHICubeMapTextureGL() {
    DeleteTexture(this, name);
}

void zanRHICubeMapTextureGL::SetCubeMapFaceImage(int x, int y, int z, const uint8_t *pixels) {
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    // The cube stays bound on the current unit on the early returns below.
    zanRHI::StateGL().TextureUnits().ForgetCurrentUnitTexture();
    DiscardGLErrors();

    const int axes[3] = {x, y, z};
    int axis = 0;
    // The first nonzero component decides and the later ones are not looked at. For 0, -1, 0 the
    // loop stops at axis 1, and the face index becomes 1 * 2 + 1 = 3, which is -Y.
    while (axis < 3 && axes[axis] == 0) {
        axis++;
    }
    if (axis == 3) {
        return;
    }
    if (axes[axis] != 1 && axes[axis] != -1) {
        zanAssert(0);
        return;
    }
    // +X, -X, +Y, -Y, +Z, -Z follow each other in GL's numbering.
    const GLenum face =
        GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(axis * 2 + (axes[axis] < 0 ? 1 : 0));
    const zanRHI::glPixelFormat_t &gl = zanRHI::TranslatePixelFormat(format);
    {
        zanGLAlignmentScope unpack(GL_UNPACK_ALIGNMENT, 1);
        // Replaces the whole face, so pixels must hold width x height texels of the texture's
        // format.
        glTexSubImage2D(face, 0, 0, 0, width, height, gl.clientFormat, gl.componentType, pixels);
    }
    DiscardGLErrors();
    // The unit's cache entry was already cleared right after the bind, so this unbind needs no
    // further call to the state.
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

// ---------------------------------------------------------------------------------------------
// The render state's allocators
// ---------------------------------------------------------------------------------------------

zanRHITexture *zanRHIStateGL::Allocate1DTexture(const uint8_t *pixels, rhiTexClampMode_t clamp,
                                                rhiTexFilterMode_t filter, rhiPixelFormat_t format,
                                                uint32_t usage, int width) {
    // Needs a current GL context, as the constructor calls GL at once. The state's texture list is
    // passed on to the base class.
    return new zanRHI1DTextureGL(resources.textureList, pixels, clamp, filter, format, usage, width);
}

zanRHITexture *zanRHIStateGL::Allocate2DTexture(const uint8_t *pixels, rhiTexClampMode_t clamp,
                                                rhiTexFilterMode_t filter, rhiPixelFormat_t format,
                                                uint32_t usage, int width, int height, int samples,
                                                int mipLevels) {
    return new zanRHI2DTextureGL(resources.textureList, pixels, clamp, filter, format, usage, width, height,
                                 samples, mipLevels);
}

zanRHITexture *zanRHIStateGL::Allocate3DTexture(const uint8_t *pixels, rhiTexClampMode_t clamp,
                                                rhiTexFilterMode_t filter, rhiPixelFormat_t format,
                                                uint32_t usage, int width, int height, int depth) {
    // The usage word of 3-D textures and cube maps is not kept.
    (void)usage;
    return new zanRHI3DTextureGL(resources.textureList, pixels, clamp, filter, format, width, height, depth);
}

zanRHITexture *zanRHIStateGL::AllocateCubeMapTexture(const uint8_t **sixFaces, rhiTexClampMode_t clamp,
                                                     rhiTexFilterMode_t filter, rhiPixelFormat_t format,
                                                     uint32_t usage, int width, int height) {
    (void)usage;
    return new zanRHICubeMapTextureGL(resources.textureList, sixFaces, clamp, filter, format, width, height);
}
