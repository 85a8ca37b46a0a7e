#include "tools/modelExport.h"

#include "core/cmd.h"
#include "core/qar/pakFile.h"
#include "framework/diskFile.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "game/anim/anim.h"
#include "game/anim/animManager.h"
#include "game/anim/animState.h"
#include "math/matrix.h"
#include "renderer/material.h"
#include "renderer/model.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr float MODEL_TO_OBJ_SCALE = 1.0f / 256.0f;

// The two exports' forms: exportobj's node files name each surface as a section and keep the
// texture coordinates as the model holds them; exportanimobj's posed file names nodes only and
// flips v back to the file's.
enum exportStyle_e { EXPORT_NODE_FILE, EXPORT_POSED };

// One output file under the base folder, written under a temporary name and renamed by Commit.
class exportFile_t {
  public:
    bool Open(const char *caller, const zanStr &name) {
        this->caller = caller;
        if (!zanStr::FormatCheckedPath(name.c_str(), path)) {
            zan::cLog->Warning("%s: %s lies outside the base folder\n", caller, name.c_str());
            return false;
        }
        if (!zanDiskFile::CheckWriteFolder(caller, path.c_str(), true)) {
            zan::cLog->Warning("%s: cannot write %s\n", caller, path.c_str());
            return false;
        }
        file = std::make_unique<zanAtomicFile>(path.c_str(), true);
        if (file->File() == nullptr) {
            zan::cLog->Warning("%s: cannot write %s\n", caller, path.c_str());
            return false;
        }
        return true;
    }
    FILE *File() const { return file->File(); }
    bool Commit() {
        if (!file->Commit()) {
            zan::cLog->Warning("%s: cannot write %s\n", caller, path.c_str());
            return false;
        }
        zan::cLog->Printf("wrote %s\n", path.c_str());
        return true;
    }

  private:
    const char *caller = "";
    zanStr path;
    std::unique_ptr<zanAtomicFile> file;
};

// The model's name without folder and extension, which every output file is named after.
zanStr ModelName(const char *modelPath) {
    zanStr name(modelPath);
    name.StripPath().StripExtension();
    return name;
}

// The model, held for the export; empty when it is missing or the reader refused it.
zanRefCountPtr<zanVantorModel> LoadModel(const char *caller, const char *modelPath) {
    zanRefCountPtr<zanVantorModel> model = zanRender::cModels->Load(modelPath, false);
    if (!model || !model->IsValid()) {
        // Refused before (the reader said why then) or missing: the cache keeps either empty.
        if (zan::cPakFiles->FileExists(modelPath)) {
            zan::cLog->Warning("%s: %s is not a model the reader takes; nothing exported\n", caller,
                               modelPath);
        } else {
            zan::cLog->Warning("%s: %s not found; nothing exported\n", caller, modelPath);
        }
        model.Release();
    }
    return model;
}

void WriteVertices(FILE *obj, const meshSurface_t &surface, const zanMatrix &world, exportStyle_e style) {
    for (int v = 0; v < surface.vertexCount; v++) {
        const modelVertex_t &vertex = surface.vertices[v];
        const zanVec3 p =
            world.TransformPoint(zanVec3(vertex.xyz[0], vertex.xyz[1], vertex.xyz[2])) * MODEL_TO_OBJ_SCALE;
        fprintf(obj, "v %f %f %f\n", p.x, p.y, p.z);
        fprintf(obj, "vt %f %f\n", vertex.uv[0], style == EXPORT_POSED ? 1.0f - vertex.uv[1] : vertex.uv[1]);
        fprintf(obj, "vn %f %f %f\n", vertex.normal[0], vertex.normal[1], vertex.normal[2]);
    }
}

void WriteMaterial(FILE *mtl, const meshSurface_t &surface) {
    fprintf(mtl, "newmtl %s\n", surface.materialName.c_str());
    const zanMaterial *material = surface.material.Get();
    // A sampler without a texture of its own (none at all, or the scene's depth) has no picture to name.
    if (material != nullptr) {
        const materialSampler_t &sampler = material->Sampler(0);
        if (sampler.source == materialSampler_t::SOURCE_TEXTURE && sampler.texture) {
            fprintf(mtl, "map_Kd %s\n", sampler.texture->GetName().c_str());
        }
    }
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float *diffuse = material != nullptr ? material->GetDiffuseColor() : white;
    fprintf(mtl, "Kd %f %f %f\n", diffuse[0], diffuse[1], diffuse[2]);
    fprintf(mtl, "Ks 1.000000 1.000000 1.000000\n\n");
}

// One line per triangle; base is the number of vertices written to the file before this surface.
void WriteFaces(FILE *obj, const meshSurface_t &surface, int base) {
    for (int i = 0; i + 2 < surface.indexCount; i += 3) {
        const int a = base + static_cast<int>(surface.indices[i]) + 1;
        const int b = base + static_cast<int>(surface.indices[i + 1]) + 1;
        const int c = base + static_cast<int>(surface.indices[i + 2]) + 1;
        fprintf(obj, "f %i/%i/%i %i/%i/%i %i/%i/%i\n", a, a, a, b, b, b, c, c, c);
    }
}

// A node's surfaces: the vertices and faces to the OBJ, the materials to the library. base
// advances by every vertex written, so each surface's faces name its own vertices.
void WriteSurfaces(FILE *obj, FILE *mtl, const modelNode_t &node, const zanMatrix &world, exportStyle_e style,
                   int &base) {
    const zanArray<meshSurface_t> &surfaces = node.meshObjects[0].surfaces;
    for (unsigned s = 0; s < surfaces.Length(); s++) {
        const meshSurface_t &surface = surfaces[s];
        if (style == EXPORT_NODE_FILE) {
            fprintf(obj, "o section_%03u\n", s);
        }
        fprintf(obj, "usemtl %s\n", surface.materialName.c_str());
        WriteVertices(obj, surface, world, style);
        WriteMaterial(mtl, surface);
        WriteFaces(obj, surface, base);
        base += surface.vertexCount;
    }
}

// A node's pose at the first key of its track: the key's rotation turned into the row-vector
// form (its 3x3 transposed) and moved by the key's translation. A node the animation has no
// track for keeps the identity.
zanMatrix KeyMatrix(const anim_s &anim, int node) {
    zanMatrix m(zanAnimState::GetRotation(&anim, node, 0));
    std::swap(m.rows[0].y, m.rows[1].x);
    std::swap(m.rows[0].z, m.rows[2].x);
    std::swap(m.rows[1].z, m.rows[2].y);
    const zanVec3 t = zanAnimState::GetTranslation(&anim, node, 0);
    m.rows[3].x += t.x;
    m.rows[3].y += t.y;
    m.rows[3].z += t.z;
    return m;
}

} // namespace

bool zanModelExport::ExportObj(const char *modelPath) {
    static const char *const caller = "zanModelExport::ExportObj";
    const zanRefCountPtr<zanVantorModel> model = LoadModel(caller, modelPath);
    if (!model) {
        return false;
    }
    const zanStr name = ModelName(modelPath);
    exportFile_t mtl;
    if (!mtl.Open(caller, name + ".mtl")) {
        return false;
    }
    const zanMatrix identity;
    for (unsigned n = 0; n < model->nodes.Length(); n++) {
        const modelNode_t &node = model->nodes[n];
        if (node.meshObjects.Length() == 0) {
            continue;
        }
        exportFile_t obj;
        if (!obj.Open(caller, zanStr::Format("%s_node%02u.obj", name.c_str(), n))) {
            return false;
        }
        fprintf(obj.File(), "mtllib %s.mtl\n", name.c_str());
        int base = 0;
        WriteSurfaces(obj.File(), mtl.File(), node, identity, EXPORT_NODE_FILE, base);
        if (!obj.Commit()) {
            return false;
        }
    }
    return mtl.Commit();
}

bool zanModelExport::ExportAnimObj(const char *modelPath) {
    static const char *const caller = "zanModelExport::ExportAnimObj";
    const zanRefCountPtr<zanVantorModel> model = LoadModel(caller, modelPath);
    if (!model) {
        return false;
    }
    const zanStr name = ModelName(modelPath);
    const zanStr animPath = zanStr::Format("anims/%s_anim.bin", name.c_str());
    const animBlock_s *block = zanGame::cAnimManager->Load(animPath.c_str());
    if (block == nullptr || !block->loaded || block->anims.Length() == 0) {
        zan::cLog->Warning("%s: %s holds no animation for %s; nothing exported\n", caller, animPath.c_str(),
                           modelPath);
        return false;
    }
    const anim_s &first = block->anims[0];
    exportFile_t mtl;
    exportFile_t obj;
    if (!mtl.Open(caller, name + ".mtl") || !obj.Open(caller, name + ".obj")) {
        return false;
    }
    // Down the tree from node 0, each child after its parent and before the parent's next child;
    // a stack instead of recursion, as a chain of nodes may be long. The reader made sure the
    // children form a tree.
    std::vector<std::pair<int, zanMatrix>> pending = {{0, zanMatrix()}};
    int base = 0;
    while (!pending.empty()) {
        const int n = pending.back().first;
        const zanMatrix world = KeyMatrix(first, n) * pending.back().second;
        pending.pop_back();
        const modelNode_t &node = model->nodes[static_cast<unsigned>(n)];
        if (node.meshObjects.Length() > 0) {
            fprintf(obj.File(), "o node_%03d\n", n);
            fprintf(obj.File(), "mtllib %s.mtl\n", name.c_str());
            WriteSurfaces(obj.File(), mtl.File(), node, world, EXPORT_POSED, base);
        }
        for (unsigned c = node.children.Length(); c > 0; c--) {
            pending.emplace_back(node.children[c - 1], world);
        }
    }
    return obj.Commit() && mtl.Commit();
}

namespace {

void FCmd_exportobj() {
    if (zan::cCommands->GetArgc() != 2) {
        zan::cLog->Printf("exportobj <file.bin>\n");
        return;
    }
    zanModelExport::ExportObj(zan::cCommands->GetArgv(1));
}

void FCmd_exportanimobj() {
    if (zan::cCommands->GetArgc() != 2) {
        zan::cLog->Printf("exportanimobj <file.bin>\n");
        return;
    }
    zanModelExport::ExportAnimObj(zan::cCommands->GetArgv(1));
}

zanCommandItem cmd_exportobj("exportobj", FCmd_exportobj);
zanCommandItem cmd_exportanimobj("exportanimobj", FCmd_exportanimobj);

} // namespace
