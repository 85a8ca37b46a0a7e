// The values that cross the render hardware interface: enumerations of pixel formats, texture
// sampling, blending, culling, stencil and buffer modes, vertex layouts, and the records a draw
// or a uniform block is described with. Every enumeration is a plain int underneath, so a
// caller may pass any value; each one's comment says what values outside its names mean. The
// GL back end maps each name to the GL value given beside it.
#pragma once

#include <cstdint>

class zanRHIBuffer;
template <class T> class zanRefCountPtr;

// Pixel formats; zanRHI::GetPixelFormatInfo gives their sizes. Any value above RPF_DEPTH
// behaves as RPF_RGBA8 everywhere.
enum rhiPixelFormat_t : int {
    RPF_RGB8 = 0,    // GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE
    RPF_RGBA8 = 1,   // GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE
    RPF_R8 = 2,      // GL_R8, GL_RED, GL_UNSIGNED_BYTE
    RPF_RG8 = 3,     // GL_RG8, GL_RG, GL_UNSIGNED_BYTE
    RPF_RGBA16F = 4, // GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT
    RPF_R16F = 5,    // GL_R16F, GL_RED, GL_HALF_FLOAT
    RPF_RG16F = 6,   // GL_RG16F, GL_RG, GL_HALF_FLOAT
    RPF_RGBA32F = 7, // GL_RGBA32F, GL_RGBA, GL_FLOAT
    RPF_R32F = 8,    // GL_R32F, GL_RED, GL_FLOAT
    RPF_RG32F = 9,   // GL_RG32F, GL_RG, GL_FLOAT
    RPF_DEPTH = 10,  // GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE
    RPF_COUNT = 11,
};

// One row of the pixel-format table.
struct rhiPixelFormatInfo_t {
    const char *name;
    int mipStep;       // bytes per pixel between consecutive mip levels of uploaded 2-D data
    int size;          // carried for callers
    int bytesPerPixel; // sizes pixel buffers
    int components;
};

// Texture sampling: 2 and 3 sample nearest; every other value samples linear (minification
// and magnification alike, no mipmap filtering).
enum rhiTexFilterMode_t : int {
    RTF_LINEAR = 1,
    RTF_NEAREST = 2,
    RTF_ANISOTROPIC = 4, // linear plus anisotropic filtering at r_rhimaxanisotropic
};

// Texture wrapping: 0, 2 and every other value repeat.
enum rhiTexClampMode_t : int {
    RTC_REPEAT = 0,
    RTC_CLAMP_TO_EDGE = 1,
    RTC_MIRRORED_REPEAT = 3,
};

// Depth and stencil tests; other values test GL_ALWAYS.
enum rhiCompareFunctions_t : int {
    RCF_LEQUAL = 0,
    RCF_GEQUAL = 1,
    RCF_EQUAL = 2,
    RCF_NOTEQUAL = 3,
    RCF_GREATER = 4,
    RCF_LESS = 5,
    RCF_ALWAYS = 6,
    RCF_NEVER = 7,
};

// What ClearBuffer clears, combined with |.
enum rhiClearBits_t : uint8_t {
    RCB_COLOR = 1,   // GL_COLOR_BUFFER_BIT
    RCB_DEPTH = 2,   // GL_DEPTH_BUFFER_BIT
    RCB_STENCIL = 4, // GL_STENCIL_BUFFER_BIT
    RCB_ALL = RCB_COLOR | RCB_DEPTH | RCB_STENCIL,
};

// The colour attachments BindRenderTarget draws to, combined with |: bit n is attachment n.
enum rhiAttachmentBits_t : uint32_t {
    RAB_COLOR0 = 1,
    RAB_COLOR1 = 2,
    RAB_COLOR2 = 4,
    RAB_COLOR3 = 8,
    RAB_ALL = RAB_COLOR0 | RAB_COLOR1 | RAB_COLOR2 | RAB_COLOR3,
};

// Source blend factors; other values are GL_ZERO.
enum rhiSrcBlend_t : int {
    RSB_ZERO = 0,
    RSB_ONE = 1,
    RSB_DST_COLOR = 2,
    RSB_ONE_MINUS_DST_COLOR = 3,
    RSB_SRC_ALPHA = 4,
    RSB_ONE_MINUS_SRC_ALPHA = 5,
    RSB_DST_ALPHA = 6,
    RSB_ONE_MINUS_DST_ALPHA = 7,
};

// Destination blend factors; other values are GL_ZERO.
enum rhiDstBlend_t : int {
    RDB_ZERO = 0,
    RDB_ONE = 1,
    RDB_SRC_COLOR = 2,
    RDB_ONE_MINUS_SRC_COLOR = 3,
    RDB_SRC_ALPHA = 4,
    RDB_ONE_MINUS_SRC_ALPHA = 5,
    RDB_DST_ALPHA = 6,
    RDB_ONE_MINUS_DST_ALPHA = 7,
};

// The culled side; other values name no side.
enum rhiCullType_t : int {
    RCT_FRONT = 1,
    RCT_BACK = 2,
    RCT_FRONT_AND_BACK = 3,
};

// Polygon fill for both faces; other values fill.
enum rhiPolyMode_t : int {
    RPM_FILL = 0,
    RPM_LINE = 1,
    RPM_POINT = 2,
};

// Stencil operations; other values keep.
enum rhiStencilOp_t : int {
    RSO_REPLACE = 0,
    RSO_KEEP = 1,
    RSO_INCR = 2,
    RSO_DECR = 3,
    RSO_ZERO = 4,
};

// Draw and read buffers; other values are none.
enum rhiBufferMode_t : int {
    RBM_NONE = 0,
    RBM_FRONT = 1,
    RBM_BACK = 2,
    RBM_COLOR0 = 3, // RBM_COLOR0 + n: colour attachment n, 0 to 3
    RBM_COLOR1 = 4,
    RBM_COLOR2 = 5,
    RBM_COLOR3 = 6,
    RBM_DEPTH = 7,
    RBM_STENCIL = 8,
    RBM_DEPTH_STENCIL = 9,
};

// GPU buffer usage; other values create no GPU storage.
enum rBufferUsage_t : int {
    RBOU_STATIC = 0,  // filled once, never mapped; GL_STATIC_DRAW
    RBOU_DYNAMIC = 1, // GL_DYNAMIC_DRAW
};

// How a buffer is mapped; above RBA_READ_WRITE a map fails.
enum rBufferAccessType_t : int {
    RBA_READ_ONLY = 0,
    RBA_WRITE_ONLY = 1,
    RBA_READ_WRITE = 2,
};

// Primitive type of a draw; any value other than RGT_TRIANGLES draws lines.
enum rGeometryType_t : int {
    RGT_TRIANGLES = 0,
    RGT_LINES = 1,
};

// Element type of one vertex attribute. "Integer" types reach the shader as integers, the
// others as floats. 0 and values above 14 have no components; callers never pass them.
enum rhiVertexElementType_t : int {
    RVET_FLOAT1 = 1,        // 1 x GL_FLOAT
    RVET_FLOAT2 = 2,        // 2 x GL_FLOAT
    RVET_FLOAT3 = 3,        // 3 x GL_FLOAT
    RVET_FLOAT4 = 4,        // 4 x GL_FLOAT
    RVET_UBYTE4 = 5,        // 4 x GL_UNSIGNED_BYTE, integer
    RVET_UBYTE4_NORM = 6,   // 4 x GL_UNSIGNED_BYTE, normalised float
    RVET_SHORT2 = 7,        // 2 x GL_SHORT, integer
    RVET_SHORT4 = 8,        // 4 x GL_SHORT, integer
    RVET_USHORT2 = 9,       // 2 x GL_UNSIGNED_SHORT, integer
    RVET_USHORT2_B = 10,    // 2 x GL_UNSIGNED_SHORT, integer (the same layout as RVET_USHORT2)
    RVET_SHORT2_NORM = 11,  // 2 x GL_SHORT, normalised float
    RVET_USHORT2_NORM = 12, // 2 x GL_UNSIGNED_SHORT, normalised float
    RVET_UINT1 = 13,        // 1 x GL_UNSIGNED_INT, integer
    RVET_INT1 = 14,         // 1 x GL_INT, integer
};

// Vertex attribute slots 0 to 15; slot i is the shader input named "attrib" followed by i.
enum rVertexAttributes_t : int {
    RVA_ATTRIB0 = 0, // RVA_ATTRIB0 + i: slot i
    RVA_COUNT = 16,
};

// Uniforms addressed by number instead of by name.
enum rShaderParameter_t : int {
    RSP_CLIPPLANE0 = 0, // "uClipPlane0" to "uClipPlane3"
    RSP_CLIPPLANE1 = 1,
    RSP_CLIPPLANE2 = 2,
    RSP_CLIPPLANE3 = 3,
    RSP_TEX0 = 4, // samplers "uTex0" to "uTex3"
    RSP_TEX1 = 5,
    RSP_TEX2 = 6,
    RSP_TEX3 = 7,
};

enum rShaderType_t : int {
    RST_VERTEX = 0,
    RST_PIXEL = 1, // the fragment stage
};

// One attribute of a vertex layout. A layout is an array of these; its stride comes from the
// vertex buffer's element size.
struct rhiVertexLayoutInfo_t {
    uint32_t attribute;   // rVertexAttributes_t
    uint32_t elementType; // rhiVertexElementType_t
    uint64_t offset;      // bytes from the start of the vertex
    uint32_t divisor;     // 0: advances per vertex; n: once every n instances
};

// One vertex stream of a draw; draws take an array of these and their count.
struct rhiVertexLayoutSet_t {
    const rhiVertexLayoutInfo_t *layout;
    const zanRefCountPtr<zanRHIBuffer> *vertexBuffer; // the draw reads the buffer through it
    uint32_t layoutCount;
    uint64_t reserved; // not read by the GL back end; the one-stream draw sets it to 0
};

// One member of a uniform block; the block's owner supplies a function that lists them.
struct zanUniformMemberInfo {
    const char *name;
    int baseType;    // 3 float; 1, 2 and 4 integer kinds
    int bytesPerRow; // also the member's alignment inside the block
    int columns;
    int rows;
    int arrayCount;
};
