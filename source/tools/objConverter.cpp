/*
 * Parses OBJ text into flat lists, folds the face corners of each library material into a surface
 * with its own vertices, and streams the result as a one-node model. Convert drives it: ReadObj
 * fills a wavefrontObj_t, ReadMaterialLibrary gathers the surface names, WriteModel builds the
 * file in memory, and only then is the disk written. WriteModel uses the corner indices without
 * checking them, so it must get only lists that ReadObj has accepted. The parser is closed after
 * each text, before the next one is opened.
 */
#include "tools/objConverter.h"

#include "core/cmd.h"
#include "core/parser/parser.h"
#include "framework/binFile/binFile.h"
#include "framework/diskFile.h"
#include "framework/log.h"
#include "math/bounds.h"
#include "math/matrix.h"
#include "math/zmath.h"
#include "renderer/model.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

// Applied to positions alone, as they are read; normals and texture coordinates keep their values.
constexpr float OBJ_TO_MODEL_SCALE = 256.0f;
constexpr int MODEL_FILE_VERSION = 1;
// A vertex in the file: position, texture coordinate, normal.
constexpr uint64_t FILE_VERTEX_BYTES = 32;

// Written member by member in WriteModel as 3 + 2 + 3 floats, which is where the 32 bytes of
// FILE_VERTEX_BYTES come from. A member added here changes the file only if the writing loop and
// that constant change with it.
struct objVertex_t {
    zanVec3 position;
    zanVec2 texCoord;
    zanVec3 normal;
};

// The indices count within this surface's own vertices, starting from 0, and every three of them
// form a triangle.
struct objSurface_t {
    std::vector<uint16_t> indices;
    std::vector<objVertex_t> vertices;
};

// Takes the line as a parameter because the lexer may already have moved on; callers pass the line
// on which the statement began.
zanStr LineReason(const zanLexer &lexer, int line, const char *what) {
    return zanStr::Format("%s line %i: %s", lexer.GetName(), line, what);
}

// The next token, when it is on the line; a token of a later line is left for the caller.
bool NextOnLine(zanLexer &lexer, int line) {
    if (!lexer.Find()) {
        return false;
    }
    if (lexer.GetLine() != line) {
        lexer.UnFind();
        return false;
    }
    return true;
}

// Must be called right after the keyword was read, since the lexer's current line is taken as the
// statement's line. Numbers beyond the count stay unread and are skipped by ReadObj's loop, so "vt
// 0.5 0.5 0" works with a count of 2. On false, out may be partly filled.
bool ReadFloats(zanLexer &lexer, int count, float *out) {
    const int line = lexer.GetLine();
    for (int i = 0; i < count; i++) {
        if (!NextOnLine(lexer, line) || lexer.GetTokenType() != zanLexer::TK_NUMBER) {
            return false;
        }
        out[i] = strtof(lexer.GetToken(), nullptr);
    }
    return true;
}

// Three corners of position/texture/normal indices; the rest of the line (a fourth corner of a
// quad, say) is dropped, as the model holds triangles only.
bool ReadFace(zanLexer &lexer, int material, std::vector<wavefrontObjFace_t> &corners) {
    const int line = lexer.GetLine();
    for (int c = 0; c < 3; c++) {
        int index[3];
        for (int k = 0; k < 3; k++) {
            // A slash is demanded before the second and third index, so "1/2/3" passes while "1",
            // "1/2" and "1//3" are refused.
            if (k > 0 && (!NextOnLine(lexer, line) || lexer.GetTokenType() != zanLexer::TK_FORWARDSLASH)) {
                return false;
            }
            if (!NextOnLine(lexer, line) || lexer.GetTokenType() != zanLexer::TK_NUMBER) {
                return false;
            }
            index[k] = atoi(lexer.GetToken());
        }
        // Corners are appended as they are read, so a failure at the third corner leaves two
        // behind. That is harmless only because ReadObj gives up on the whole file.
        corners.push_back({index[0], index[1], index[2], material});
    }
    lexer.SkipLine();
    return true;
}

// OBJ indices start at 1, so an empty list accepts none. Zero and negative values fail too, which
// rules out OBJ's relative indices that count back from the end.
bool InRange(int index, size_t count) {
    return index >= 1 && static_cast<size_t>(index) <= count;
}

// A corner's triple as one key; every index is below 2^20 once checked against MAX_ENTRIES.
uint64_t TripleKey(const wavefrontObjFace_t &corner) {
    return static_cast<uint64_t>(corner.position) << 40 | static_cast<uint64_t>(corner.texCoord) << 20 |
           static_cast<uint64_t>(corner.normal);
}
// Each index has 20 bits of the key to itself: 300032 is below 1048576. With a larger limit the
// fields would overlap, and two different triples could share a key and be merged into one vertex.
static_assert(zanObjConverter::MAX_ENTRIES < (1 << 20));

} // namespace

// Collects everything in one pass and checks the face indices in a second. Only materialNames is
// reset; the other lists are appended to, so the caller passes an empty obj, as Convert does.
bool zanObjConverter::ReadObj(zanLexer &lexer, wavefrontObj_t &obj, zanStr &reason) {
    std::unordered_map<std::string, int> materialIndex;
    int material = 0;
    obj.materialNames.assign(1, zanStr());
    // Entry 0 serves the faces before the first usemtl. The map holds it as well, so that an empty
    // name finds 0 instead of adding a second "".
    materialIndex[""] = 0;
    while (lexer.Find()) {
        const int type = lexer.GetTokenType();
        if (type == zanLexer::TK_POUND) {
            lexer.SkipLine();
            continue;
        }
        // Leftovers of a statement end here, such as the fourth number of "v 1 2 3 1".
        if (type != zanLexer::TK_IDENTIFIER) {
            continue;
        }
        const int line = lexer.GetLine();
        float value[3] = {};
        if (lexer.Matches("f")) {
            if (!ReadFace(lexer, material, obj.corners)) {
                reason = LineReason(lexer, line, "a face corner is not a position/texture/normal triple");
                return false;
            }
        } else if (lexer.Matches("v")) {
            if (!ReadFloats(lexer, 3, value)) {
                reason = LineReason(lexer, line, "a position needs three numbers");
                return false;
            }
            obj.positions.push_back(zanVec3(value[0], value[1], value[2]) * OBJ_TO_MODEL_SCALE);
        } else if (lexer.Matches("vt")) {
            if (!ReadFloats(lexer, 2, value)) {
                reason = LineReason(lexer, line, "a texture coordinate needs two numbers");
                return false;
            }
            obj.texCoords.push_back(zanVec2(value[0], value[1]));
        } else if (lexer.Matches("vn")) {
            if (!ReadFloats(lexer, 3, value)) {
                reason = LineReason(lexer, line, "a normal needs three numbers");
                return false;
            }
            obj.normals.push_back(zanVec3(value[0], value[1], value[2]));
        } else if (lexer.Matches("usemtl")) {
            const zanStr name = lexer.GetRemainingLine();
            // The list size before the push is the index the new name will get, and emplace keeps
            // the old entry for a known name. So "wood", "iron", "wood" give materials 1, 2 and 1
            // again.
            const auto found =
                materialIndex.emplace(name.c_str(), static_cast<int>(obj.materialNames.size()));
            if (found.second) {
                obj.materialNames.push_back(name);
            }
            material = found.first->second;
        } else if (lexer.Matches("mtllib")) {
            // The rest of the line is kept as one name, so a file name with spaces stays whole.
            obj.libraries.push_back(lexer.GetRemainingLine());
        } else if (lexer.Matches("s") || lexer.Matches("o") || lexer.Matches("g")) {
            // Smoothing groups and object names mean nothing to the model; a name read as a
            // token could be taken for a keyword ("o f").
            lexer.SkipLine();
        }
        // Tested after every statement, so a list can pass the limit by three corners at most
        // before the file is refused.
        if (obj.positions.size() > MAX_ENTRIES || obj.texCoords.size() > MAX_ENTRIES ||
            obj.normals.size() > MAX_ENTRIES || obj.corners.size() > MAX_ENTRIES) {
            reason = LineReason(lexer, line, zanStr::Format("more than %i entries in one list", MAX_ENTRIES));
            return false;
        }
    }
    // Checked only once the whole text is read, because a face may stand before the entries it
    // names.
    for (size_t i = 0; i < obj.corners.size(); i++) {
        const wavefrontObjFace_t &corner = obj.corners[i];
        if (!InRange(corner.position, obj.positions.size()) ||
            !InRange(corner.texCoord, obj.texCoords.size()) || !InRange(corner.normal, obj.normals.size())) {
            // Faces are counted from 1 and hold three corners each: corner 7 belongs to face 7 / 3
            // + 1 = 3.
            reason = zanStr::Format(
                "%s: face %i names a position, texture coordinate or normal the file does not hold",
                lexer.GetName(), static_cast<int>(i / 3 + 1));
            return false;
        }
    }
    return true;
}

// Other statements run through the loop token by token without effect. Names are appended without
// looking for duplicates, so several libraries build one list, whose order becomes the surface
// order.
void zanObjConverter::ReadMaterialLibrary(zanLexer &lexer, std::vector<zanStr> &materials) {
    while (lexer.Find()) {
        if (lexer.GetTokenType() == zanLexer::TK_POUND) {
            lexer.SkipLine();
        } else if (lexer.GetTokenType() == zanLexer::TK_IDENTIFIER && lexer.Matches("newmtl")) {
            materials.push_back(lexer.GetRemainingLine());
        }
    }
}

// Builds all surfaces first and writes afterwards, because the bounds come before the surfaces in
// the file. Every refusal also comes before the first write, so out is untouched on false. Faces
// whose usemtl text matches no entry of materials go into no surface.
bool zanObjConverter::WriteModel(const wavefrontObj_t &obj, const std::vector<zanStr> &materials,
                                 zanBinFile &out, zanStr &reason) {
    if (materials.size() > static_cast<size_t>(zanVantorModel::MAX_SURFACES)) {
        reason = zanStr::Format("more than %i materials", zanVantorModel::MAX_SURFACES);
        return false;
    }
    // The corners of each usemtl text, so that every surface walks only its own.
    std::vector<std::vector<int>> cornersOf(obj.materialNames.size());
    for (size_t i = 0; i < obj.corners.size(); i++) {
        // File order is kept, and the three corners of a face share one material, so each list
        // still splits into whole triangles.
        cornersOf[static_cast<size_t>(obj.corners[i].material)].push_back(static_cast<int>(i));
    }
    std::unordered_map<std::string, size_t> usedIndex;
    for (size_t m = 0; m < obj.materialNames.size(); m++) {
        usedIndex.emplace(obj.materialNames[m].c_str(), m);
    }
    // Positions are already scaled when they are turned: the OBJ point (1, 2, 3) was stored as
    // (256, 512, 768) and becomes (768, 512, -256).
    const zanMatrix turn(90.0f * zanMath::rad, 1);
    std::vector<objSurface_t> surfaces(materials.size());
    zanBound bounds;
    bool anyVertex = false;
    uint64_t fileBytes = 0;
    for (size_t s = 0; s < materials.size(); s++) {
        const auto used = usedIndex.find(materials[s].c_str());
        // A material without faces keeps its empty surface and is still written, so the surfaces
        // match the library one for one.
        if (used == usedIndex.end()) {
            continue;
        }
        objSurface_t &surface = surfaces[s];
        std::unordered_map<uint64_t, uint16_t> vertexOf;
        for (const int c : cornersOf[used->second]) {
            const wavefrontObjFace_t &corner = obj.corners[static_cast<size_t>(c)];
            // The index offered is the one the vertex would get if it were new; a known triple
            // returns its old one. Corners 1/1/1, 2/2/1, 3/3/1, 1/1/1 give indices 0, 1, 2, 0.
            const auto found =
                vertexOf.emplace(TripleKey(corner), static_cast<uint16_t>(surface.vertices.size()));
            if (found.second) {
                // Refuses before vertex 32769 is added, which keeps the highest index at 32767.
                if (surface.vertices.size() >= MAX_SURFACE_VERTICES) {
                    reason = zanStr::Format("material %s has more than %i vertices", materials[s].c_str(),
                                            MAX_SURFACE_VERTICES);
                    return false;
                }
                objVertex_t vertex;
                vertex.position =
                    turn.TransformPoint(obj.positions[static_cast<size_t>(corner.position - 1)]);
                vertex.texCoord = obj.texCoords[static_cast<size_t>(corner.texCoord - 1)];
                vertex.normal = turn.TransformDirection(obj.normals[static_cast<size_t>(corner.normal - 1)]);
                bounds.AddPoint(vertex.position);
                anyVertex = true;
                surface.vertices.push_back(vertex);
            }
            surface.indices.push_back(found.first->second);
        }
        // Repeated library names repeat whole surfaces: the size, not the corner count, bounds the work.
        fileBytes += surface.indices.size() * 2 + surface.vertices.size() * FILE_VERTEX_BYTES;
        if (fileBytes > zanVantorModel::MAX_FILE_SIZE) {
            reason = "the model would be larger than the model reader reads";
            return false;
        }
    }
    // Without a vertex no point ever reached the bounds, so a box of zero size at the origin is
    // written instead.
    if (!anyVertex) {
        bounds = zanBound(zanVec3(0.0f, 0.0f, 0.0f), zanVec3(0.0f, 0.0f, 0.0f));
    }

    out.Write32(MODEL_FILE_VERSION);
    out.WriteVector3(bounds.min);
    out.WriteVector3(bounds.max);
    out.Write32(1); // nodes
    out.Write32(0); // node 0's children
    out.Write32(1); // its variations
    out.Write32(1); // its mesh objects
    out.Write16(0); // variation 0 is mesh object 0
    out.Write32(static_cast<int>(materials.size()));
    for (size_t s = 0; s < materials.size(); s++) {
        const objSurface_t &surface = surfaces[s];
        out.WriteString(materials[s], true);
        // The file counts triangles, not indices: 12 indices are written as 4.
        out.Write32(static_cast<int>(surface.indices.size() / 3));
        // The reader takes a surface without triangles to end at its triangle count.
        if (surface.indices.empty()) {
            continue;
        }
        for (const uint16_t index : surface.indices) {
            // MAX_SURFACE_VERTICES keeps every index within a signed short, so the cast changes no
            // value.
            out.Write16(static_cast<short>(index));
        }
        out.Write32(static_cast<int>(surface.vertices.size()));
        for (const objVertex_t &vertex : surface.vertices) {
            out.WriteVector3(vertex.position);
            out.WriteVector2(vertex.texCoord);
            out.WriteVector3(vertex.normal);
        }
    }
    return true;
}

bool zanObjConverter::Convert(const char *objPath) {
    zanStr outName(objPath);
    outName.StripExtension();
    outName += ".bin";
    zanStr outPath;
    // Checked before anything is read, so an output path that cannot be used costs no parsing.
    if (!zanStr::FormatCheckedPath(outName.c_str(), outPath)) {
        zan::cLog->Warning("zanObjConverter::Convert: %s lies outside the base folder\n", outName.c_str());
        return false;
    }
    zanLexer *lexer = zan::cParser->OpenNoPreprocessor(objPath);
    if (lexer == nullptr) {
        return false;
    }
    wavefrontObj_t obj;
    zanStr reason;
    const bool read = ReadObj(*lexer, obj, reason);
    // Closed before the result is looked at, so the failure path releases the parser too. The
    // reason is already finished text by then, since it takes the file name from the lexer.
    zan::cParser->Close();
    if (!read) {
        zan::cLog->Warning("zanObjConverter::Convert: %s; nothing written\n", reason.c_str());
        return false;
    }
    // The libraries are named relative to the OBJ's folder.
    zanStr folder(objPath);
    folder.NormalizeSlashes();
    // The slash is kept: models/crate.obj gives "models/", and the library crate.mtl is opened as
    // models/crate.mtl.
    folder = folder.Substr(0, folder.FindLastOf('/') + 1);
    std::vector<zanStr> materials;
    for (const zanStr &library : obj.libraries) {
        zanLexer *mtl = zan::cParser->OpenNoPreprocessor((folder + library).c_str());
        // One library that cannot be opened ends the conversion, before any output exists.
        if (mtl == nullptr) {
            zan::cLog->Warning("%s not found\n", library.c_str());
            return false;
        }
        ReadMaterialLibrary(*mtl, materials);
        zan::cParser->Close();
    }
    zanBinFile out;
    out.CreateBuffer(4096);
    if (!WriteModel(obj, materials, out, reason)) {
        zan::cLog->Warning("zanObjConverter::Convert: %s: %s; nothing written\n", objPath, reason.c_str());
        return false;
    }
    // The file is written only if the folder check passes; a failure of either gives the same
    // warning.
    if (!zanDiskFile::CheckWriteFolder("zanObjConverter::Convert", outPath.c_str(), true) ||
        !out.WriteToFile(outPath.c_str(), false)) {
        zan::cLog->Warning("zanObjConverter::Convert: cannot write %s\n", outPath.c_str());
        return false;
    }
    zan::cLog->Printf("wrote %s\n", outPath.c_str());
    return true;
}

namespace {

void FCmd_convertobj() {
    // The count includes the command's own name, so 2 means exactly one argument.
    if (zan::cCommands->GetArgc() != 2) {
        zan::cLog->Printf("convertobj <file.obj>\n");
        return;
    }
    zanObjConverter::Convert(zan::cCommands->GetArgv(1));
}

zanCommandItem cmd_convertobj("convertobj", FCmd_convertobj);

} // namespace
