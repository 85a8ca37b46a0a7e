// The OBJ converter: "convertobj <file.obj>" turns a Wavefront OBJ and its material library into
// a one-node static model file (".bin", read by zanModelManager) under the base folder, beside
// the name the OBJ has in the packages: models/crate.obj becomes <zf_basepath>/models/crate.bin.
//
//     convertobj models/crate.obj
//
// Model space is OBJ space scaled by 256 and turned 90 degrees about the vertical axis:
// (x, y, z) becomes (256 z, 256 y, -256 x). Each newmtl of the library is one surface, in
// library order, holding the faces whose usemtl names it exactly. Faces are triangles whose
// corners are full position/texture/normal triples; a fourth corner is dropped. A corner whose
// triple appears for the first time in a surface becomes a new vertex of that surface.
//
// The reader refuses, with a warning naming the file and the line, what it cannot convert
// faithfully: a face corner that is not a triple, a number that is not one, an index that names
// no entry, and a surface with more vertices than the model file's signed 16-bit indices reach.
// Nothing is written then, and the previous model file stays. Main thread only (the parser).
#pragma once

#include "framework/zstring.h"
#include "math/vector.h"

#include <cstdint>
#include <vector>

class zanBinFile;
class zanLexer;

// One face corner as the OBJ gives it: 1-based indices into the position, texture-coordinate and
// normal lists, and the usemtl text in force (an index into wavefrontObj_t::materialNames).
struct wavefrontObjFace_t {
    int position;
    int texCoord;
    int normal;
    int material;
};

// What an OBJ holds for the converter.
struct wavefrontObj_t {
    std::vector<zanVec3> positions; // already scaled by 256, not turned
    std::vector<zanVec2> texCoords;
    std::vector<zanVec3> normals;
    std::vector<wavefrontObjFace_t> corners; // three per face, in file order
    std::vector<zanStr> materialNames;       // the distinct usemtl texts; "" before the first
    std::vector<zanStr> libraries;           // the mtllib names, in file order
};

namespace zanObjConverter {

// The reader's range: more entries in any list are refused.
constexpr int MAX_ENTRIES = 300032;
// The model reader sign-extends triangle indices, so 0x8000 and above read as negative.
constexpr int MAX_SURFACE_VERTICES = 32768;

// The OBJ text of the lexer; false with the reason (naming the line) for what it cannot convert.
bool ReadObj(zanLexer &lexer, wavefrontObj_t &obj, zanStr &reason);
// Appends the newmtl names of a material library, in file order.
void ReadMaterialLibrary(zanLexer &lexer, std::vector<zanStr> &materials);
// The model file of the OBJ with one surface per material, into the stream; false with the
// reason when a surface or the file would be out of the model file's range.
bool WriteModel(const wavefrontObj_t &obj, const std::vector<zanStr> &materials, zanBinFile &out,
                zanStr &reason);
// The whole command: reads the OBJ and its libraries through the package file system and writes
// the model file; false, with a warning, when nothing was written.
bool Convert(const char *objPath);

} // namespace zanObjConverter
