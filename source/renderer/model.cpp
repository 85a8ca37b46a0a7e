#include "renderer/model.h"

#include "core/cmd.h"
#include "core/qar/pakFile.h"
#include "framework/binFile/binFile.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "math/random.h"
#include "renderer/material.h"
#include "renderer/renderWiring.h"
#include "rhi/rhi.h"
#include "rhi/rhiState.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

static zanModelManager modelManager;
zanModelManager *zanRender::cModels = nullptr;

zanModelManager &zanRender::Models() {
    return modelManager;
}

static void FCmd_purgemodels() {
    zanRender::cModels->PurgeUnusedModels();
}
static zanCommandItem Cmd_purgemodels("purgemodels", FCmd_purgemodels);

const rhiVertexLayoutInfo_t zanVantorModel::vertexLayout[4] = {
    {RVA_ATTRIB0 + 0, RVET_FLOAT3, 0, 0},
    {RVA_ATTRIB0 + 1, RVET_FLOAT2, 12, 0},
    {RVA_ATTRIB0 + 2, RVET_UBYTE4_NORM, 20, 0},
    {RVA_ATTRIB0 + 3, RVET_FLOAT3, 24, 0},
};

zanVantorModel::zanVantorModel() = default;

zanVantorModel::~zanVantorModel() {
    Clear();
}

void zanVantorModel::Clear() {
    for (unsigned n = 0; n < nodes.Length(); n++) {
        for (unsigned m = 0; m < nodes[n].meshObjects.Length(); m++) {
            zanArray<meshSurface_t> &surfaces = nodes[n].meshObjects[m].surfaces;
            for (unsigned s = 0; s < surfaces.Length(); s++) {
                surfaces[s].vertexBuffer.Release();
                surfaces[s].indexBuffer.Release();
                zanFree(surfaces[s].vertices);
                zanFree(surfaces[s].indices);
                surfaces[s].vertices = nullptr;
                surfaces[s].indices = nullptr;
            }
        }
    }
    nodes.Empty();
}

namespace {

constexpr size_t FILE_INDEX_BYTES = 2;
constexpr size_t FILE_VERTEX_BYTES = 32;

// The file's 16-bit indices widened to 32 bits (-1 stays 0xFFFFFFFF); returns the largest, so
// that one comparison checks them all against the vertex count. The extremes are taken in 16
// bits, where the machine compares eight at a time: a negative index is -1 or worse, any other
// is checked by the largest. Kept out of line: inlined into the long parse, the loop is no
// longer vectorised.
[[gnu::noinline]] uint32_t WidenIndices(const unsigned char *in, size_t n, uint32_t *__restrict out) {
    int16_t lo = 0;
    int16_t hi = 0;
    for (size_t i = 0; i < n; i++) {
        const int16_t index = zanBinFile::Int16At(in + i * FILE_INDEX_BYTES);
        lo = std::min(lo, index);
        hi = std::max(hi, index);
        out[i] = static_cast<uint32_t>(static_cast<int32_t>(index));
    }
    return lo < 0 ? UINT32_MAX : static_cast<uint32_t>(hi);
}

// Four floats the compiler keeps and compares as one (a GCC and Clang vector type). A vertex
// goes over in three stores: position and u, then v, the white and the normal's x and y, then
// the normal's z; the extents are kept for all four lanes of the first (u's are dropped), so
// that each vertex's minimum and maximum take one step each. As AddPoint, a smaller (larger)
// value replaces an extent and a NaN never does.
using float4_t = float __attribute__((vector_size(4 * sizeof(float))));

float4_t Float4At(const unsigned char *bytes) {
    return float4_t{zanBinFile::FloatAt(bytes), zanBinFile::FloatAt(bytes + 4),
                    zanBinFile::FloatAt(bytes + 8), zanBinFile::FloatAt(bytes + 12)};
}

// The file's vertices (position, texture coordinates with v downwards, normal) as white
// vertices with v upwards, growing bounds by each position.
void ConvertVertices(const unsigned char *in, size_t n, modelVertex_t *out, zanBound &bounds) {
    constexpr size_t MIDDLE_OFFSET = offsetof(modelVertex_t, uv) + sizeof(float);
    static_assert(offsetof(modelVertex_t, uv) == 3 * sizeof(float));
    static_assert(offsetof(modelVertex_t, normal) == MIDDLE_OFFSET + 2 * sizeof(float));
    const float white = std::bit_cast<float>(~0u);
    float4_t lo = {bounds.min.x, bounds.min.y, bounds.min.z, 0.0f};
    float4_t hi = {bounds.max.x, bounds.max.y, bounds.max.z, 0.0f};
    for (size_t v = 0; v < n; v++) {
        const unsigned char *f = in + v * FILE_VERTEX_BYTES;
        const float4_t head = Float4At(f);
        const float4_t tail = Float4At(f + 16);
        lo = head < lo ? head : lo;
        hi = head > hi ? head : hi;
        const float4_t middle = {1.0f - tail[0], white, tail[1], tail[2]};
        unsigned char *vertex = reinterpret_cast<unsigned char *>(out + v);
        memcpy(vertex, &head, sizeof(head));
        memcpy(vertex + MIDDLE_OFFSET, &middle, sizeof(middle));
        out[v].normal[2] = tail[3];
    }
    bounds = zanBound(zanVec3(lo[0], lo[1], lo[2]), zanVec3(hi[0], hi[1], hi[2]));
}

// Reads through the binary stream and knows how many bytes are left, in 64 bits, so that no
// count from the file can ask for more than the file holds.
class modelReader_t {
  public:
    modelReader_t(const uint8_t *data, size_t size) : total(size) {
        file.OpenBuffer(const_cast<unsigned char *>(data), size, false);
    }
    // The stream reads zeros past the end and still advances, so the position may pass the end.
    uint64_t Left() const { return file.GetPosition() < total ? total - file.GetPosition() : 0; }
    bool Has(uint64_t bytes) const { return bytes <= Left(); }
    // A count of items of at least itemBytes each that the rest of the file can hold.
    bool Count(int32_t count, uint64_t itemBytes) const {
        return count >= 0 && Has(static_cast<uint64_t>(count) * itemBytes);
    }
    int32_t Read32() { return file.Read32(); }
    int16_t Read16() { return file.Read16(); }
    float ReadFloat() { return file.ReadFloat(); }
    // The arrays are decoded straight from the file's bytes; false when the file ends first.
    bool ReadIndices(uint32_t *dest, uint64_t count, uint32_t &largest) {
        const unsigned char *bytes = file.ReadInPlace(static_cast<size_t>(count) * FILE_INDEX_BYTES);
        if (bytes == nullptr) {
            return false;
        }
        largest = WidenIndices(bytes, static_cast<size_t>(count), dest);
        return true;
    }
    bool ReadVertices(modelVertex_t *dest, uint64_t count, zanBound &bounds) {
        const unsigned char *bytes = file.ReadInPlace(static_cast<size_t>(count) * FILE_VERTEX_BYTES);
        if (bytes == nullptr) {
            return false;
        }
        ConvertVertices(bytes, static_cast<size_t>(count), dest, bounds);
        return true;
    }
    // A 0-terminated name; false when the file ends before the 0.
    bool ReadName(zanStr &name) {
        const auto *text = file.ReadInPlace(0);
        const size_t left = static_cast<size_t>(Left());
        const void *end = text != nullptr ? memchr(text, 0, left) : nullptr;
        if (end == nullptr) {
            return false;
        }
        const size_t length = static_cast<size_t>(static_cast<const unsigned char *>(end) - text);
        name = reinterpret_cast<const char *>(text);
        file.ReadInPlace(length + 1);
        return true;
    }

  private:
    zanBinFile file;
    uint64_t total;
};

// The smallest records, for the counts' checks: a node is three counts, a mesh object one, a
// surface a terminating 0 and a triangle count.
constexpr uint64_t NODE_BYTES = 12;
constexpr uint64_t MESH_BYTES = 4;
constexpr uint64_t SURFACE_BYTES = 5;

bool Fail(zanStr &reason, const char *why) {
    reason = why;
    return false;
}

} // namespace

bool zanVantorModel::ParseFile(const uint8_t *data, size_t size, zanStr &reason) {
    Clear();
    modelReader_t in(data, size);
    if (!in.Has(4 + 24 + 4)) {
        return Fail(reason, "shorter than its header");
    }
    in.Read32(); // the version word
    zanVec3 lo;
    zanVec3 hi;
    for (int i = 0; i < 3; i++) {
        lo[i] = in.ReadFloat();
    }
    for (int i = 0; i < 3; i++) {
        hi[i] = in.ReadFloat();
    }
    const int32_t nodeCount = in.Read32();
    if (nodeCount < 1) {
        return Fail(reason, "no nodes");
    }
    if (!in.Count(nodeCount, NODE_BYTES)) {
        return Fail(reason, "more nodes than the file holds");
    }
    std::vector<int> parent(static_cast<size_t>(nodeCount), -1);
    uint64_t surfaceTotal = 0;
    for (int32_t n = 0; n < nodeCount; n++) {
        nodes.Push(modelNode_t());
        modelNode_t &node = nodes.Last();
        if (!in.Has(NODE_BYTES)) {
            Clear();
            return Fail(reason, "a node runs past the end of the file");
        }
        const int32_t childCount = in.Read32();
        const int32_t variationCount = in.Read32();
        const int32_t meshCount = in.Read32();
        if (childCount < 0 || variationCount < 0 ||
            !in.Has((static_cast<uint64_t>(childCount) + static_cast<uint64_t>(variationCount)) * 2) ||
            !in.Count(meshCount, MESH_BYTES)) {
            Clear();
            return Fail(reason, "a node's counts run past the end of the file");
        }
        for (int32_t c = 0; c < childCount; c++) {
            const int child = in.Read16();
            // A tree under node 0: every node one parent at most, node 0 none, children in range.
            if (child <= 0 || child >= nodeCount || parent[static_cast<size_t>(child)] >= 0 || child == n) {
                Clear();
                return Fail(reason, "the nodes' children do not form a tree");
            }
            parent[static_cast<size_t>(child)] = n;
            node.children.Push(child);
        }
        for (int32_t v = 0; v < variationCount; v++) {
            node.variations.Push(in.Read16());
        }
        for (int32_t m = 0; m < meshCount; m++) {
            node.meshObjects.Push(meshObject_t());
            zanArray<meshSurface_t> &surfaces = node.meshObjects.Last().surfaces;
            if (!in.Has(MESH_BYTES)) {
                Clear();
                return Fail(reason, "a mesh object runs past the end of the file");
            }
            const int32_t surfaceCount = in.Read32();
            if (!in.Count(surfaceCount, SURFACE_BYTES)) {
                Clear();
                return Fail(reason, "more surfaces than the file holds");
            }
            // Each surface costs a record many times its 5 bytes and a material lookup.
            surfaceTotal += static_cast<uint64_t>(surfaceCount);
            if (surfaceTotal > MAX_SURFACES) {
                Clear();
                return Fail(reason, zanStr::Format("more than %i surfaces", MAX_SURFACES));
            }
            surfaces.Reallocate(static_cast<unsigned>(surfaceCount));
            for (int32_t s = 0; s < surfaceCount; s++) {
                surfaces.Push(meshSurface_t());
                meshSurface_t &surface = surfaces.Last();
                if (!in.ReadName(surface.materialName) || !in.Has(4)) {
                    Clear();
                    return Fail(reason, "a surface runs past the end of the file");
                }
                const int32_t triangles = in.Read32();
                if (triangles == 0) {
                    continue;
                }
                if (!in.Count(triangles, 6) || !in.Has(static_cast<uint64_t>(triangles) * 6 + 4)) {
                    Clear();
                    return Fail(reason, "more triangles than the file holds");
                }
                const uint64_t indexCount = static_cast<uint64_t>(triangles) * 3;
                surface.indices = static_cast<uint32_t *>(zanMalloc(indexCount * 4, zan::hb_model));
                uint32_t largestIndex = 0;
                if (!in.ReadIndices(surface.indices, indexCount, largestIndex)) {
                    Clear();
                    return Fail(reason, "more triangles than the file holds");
                }
                const int32_t vertexCount = in.Read32();
                if (!in.Count(vertexCount, FILE_VERTEX_BYTES)) {
                    Clear();
                    return Fail(reason, "more vertices than the file holds");
                }
                if (vertexCount == 0) {
                    continue;
                }
                // -1 (0xFFFF in the file) and every index past the vertices would reach the GPU
                // and the CPU readers of the data.
                if (largestIndex >= static_cast<uint32_t>(vertexCount)) {
                    Clear();
                    return Fail(reason, "a triangle index names no vertex");
                }
                surface.vertices = static_cast<modelVertex_t *>(
                    zanMalloc(static_cast<size_t>(vertexCount) * sizeof(modelVertex_t), zan::hb_model));
                if (!in.ReadVertices(surface.vertices, static_cast<uint64_t>(vertexCount), surface.bounds)) {
                    Clear();
                    return Fail(reason, "more vertices than the file holds");
                }
                surface.vertexCount = vertexCount;
                surface.indexCount = static_cast<int>(indexCount);
            }
        }
    }
    // One parent each and none for node 0 still allows a loop of nodes that hang from nothing;
    // the walks down the tree must never meet one.
    for (int32_t n = 1; n < nodeCount; n++) {
        int steps = 0;
        for (int up = n; up > 0; up = parent[static_cast<size_t>(up)]) {
            if (up < 0 || ++steps > nodeCount) {
                break;
            }
        }
        if (steps > nodeCount) {
            Clear();
            return Fail(reason, "the nodes' children do not form a tree");
        }
    }
    bounds = zanBound(lo, hi);
    return true;
}

bool zanVantorModel::HasMorphFrames() const {
    if (nodes.Length() == 0 || nodes[0].meshObjects.Length() < 3) {
        return false;
    }
    const zanArray<meshObject_t> &meshes = nodes[0].meshObjects;
    const zanArray<meshSurface_t> &drawn = meshes[0].surfaces;
    for (unsigned m = 1; m < meshes.Length(); m++) {
        if (meshes[m].surfaces.Length() != drawn.Length()) {
            return false;
        }
        for (unsigned s = 0; s < drawn.Length(); s++) {
            if (meshes[m].surfaces[s].vertexCount != drawn[s].vertexCount) {
                return false;
            }
        }
    }
    return true;
}

bool zanVantorModel::HasTransparency() const {
    for (unsigned n = 0; n < nodes.Length(); n++) {
        for (unsigned m = 0; m < nodes[n].meshObjects.Length(); m++) {
            const zanArray<meshSurface_t> &surfaces = nodes[n].meshObjects[m].surfaces;
            for (unsigned s = 0; s < surfaces.Length(); s++) {
                const zanMaterial *material = surfaces[s].material.Get();
                if (material != nullptr && (material->GetSortClass() == zanMaterial::SORT_TRANSLUCENT ||
                                            material->GetSortClass() == zanMaterial::SORT_WATER)) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool zanVantorModel::HasBlendedMaterials() const {
    for (unsigned n = 0; n < nodes.Length(); n++) {
        for (unsigned m = 0; m < nodes[n].meshObjects.Length(); m++) {
            const zanArray<meshSurface_t> &surfaces = nodes[n].meshObjects[m].surfaces;
            for (unsigned s = 0; s < surfaces.Length(); s++) {
                const zanMaterial *material = surfaces[s].material.Get();
                if (material != nullptr && material->GetSortClass() >= zanMaterial::SORT_MASKED &&
                    material->GetSortClass() <= zanMaterial::SORT_WATER) {
                    return true;
                }
            }
        }
    }
    return false;
}

void zanVantorModel::SetRandomColors(bool on) {
    if (on == randomColors) {
        return;
    }
    randomColors = on;
    for (unsigned n = 0; n < nodes.Length(); n++) {
        for (unsigned m = 0; m < nodes[n].meshObjects.Length(); m++) {
            zanArray<meshSurface_t> &surfaces = nodes[n].meshObjects[m].surfaces;
            for (unsigned s = 0; s < surfaces.Length(); s++) {
                meshSurface_t &surface = surfaces[s];
                if (!surface.vertexBuffer || surface.vertices == nullptr) {
                    continue;
                }
                // Static buffers cannot be mapped: the surface gets a new buffer from a copy of
                // its vertices with the new colours. The CPU copy keeps its white.
                std::vector<modelVertex_t> copy(surface.vertices, surface.vertices + surface.vertexCount);
                for (modelVertex_t &v : copy) {
                    if (on) {
                        v.rgba[0] = zanRand::Byte();
                        v.rgba[1] = zanRand::Byte();
                        v.rgba[2] = zanRand::Byte();
                    } else {
                        v.rgba[0] = v.rgba[1] = v.rgba[2] = 255;
                    }
                    v.rgba[3] = 255;
                }
                const bool dynamic = morphLink.Next() != &morphLink;
                surface.vertexBuffer = zanRHI::cState->AllocateVertexBuffer(
                    copy.data(), static_cast<uint32_t>(surface.vertexCount), sizeof(modelVertex_t),
                    dynamic ? RBOU_DYNAMIC : RBOU_STATIC);
            }
        }
    }
}

void zanVantorModel::Tick() {
    if (!HasMorphFrames()) {
        return;
    }
    if (morphFraction >= 1.0f) {
        morphFraction = 0.0f;
        morphFrame++;
        if (morphFrame >= static_cast<int>(nodes[0].meshObjects.Length())) {
            morphFrame = 2;
        }
    }
    morphFraction += 0.125f;
}

zanBound zanVantorModel::BoundsFromTransform(const zanMatrix &matrix) const {
    zanBound result;
    for (unsigned n = 0; n < nodes.Length(); n++) {
        for (unsigned m = 0; m < nodes[n].meshObjects.Length(); m++) {
            const zanArray<meshSurface_t> &surfaces = nodes[n].meshObjects[m].surfaces;
            for (unsigned s = 0; s < surfaces.Length(); s++) {
                for (int v = 0; v < surfaces[s].vertexCount; v++) {
                    const float *p = surfaces[s].vertices[v].xyz;
                    result.AddPoint(matrix.TransformPoint(zanVec3(p[0], p[1], p[2])));
                }
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The manager
// ---------------------------------------------------------------------------------------------

void zanModelManager::Init() {
    surfaceCounter = 0;
}

zanVantorModel *zanModelManager::FindModel(const char *path) {
    zanVantorModel::list_t &bucket = BucketOf(path);
    for (zanVantorModel::list_t *node = bucket.Next(); node != &bucket; node = node->Next()) {
        if (strcmp(node->Owner()->path.c_str(), path) == 0) {
            return node->Owner();
        }
    }
    return nullptr;
}

zanVantorModel *zanModelManager::Load(const char *path, bool morph) {
    const char *name = path != nullptr ? path : "";
    if (zanVantorModel *cached = FindModel(name)) {
        return cached;
    }
    auto *model = new zanVantorModel();
    model->cacheLink.Add(BucketOf(name));
    model->path = name;
    model->AddReference();
    if (morph) {
        model->morphLink.Add(morphList);
    }
    if (strstr(name, ".bin") == nullptr) {
        if (name[0] != 0) {
            zan::cLog->Warning("zanModelManager::Load(%s) - Unknown file format\n", name);
            return nullptr;
        }
        return model;
    }
    if (!LoadBinaryModel(model, name, morph)) {
        return nullptr;
    }
    return model;
}

bool zanModelManager::LoadBinaryModel(zanVantorModel *model, const char *path, bool morph) {
    unsigned char *data = nullptr;
    const uint64_t size = zan::cPakFiles != nullptr ? zan::cPakFiles->OpenFile(path, &data, zan::hb_static,
                                                                               zanVantorModel::MAX_FILE_SIZE)
                                                    : zanPakFile::nosize;
    if (size == zanPakFile::nosize || size == 0) {
        if (data != nullptr) {
            zanFree(data);
        }
        return false;
    }
    zanStr reason;
    const bool parsed = model->ParseFile(data, static_cast<size_t>(size), reason);
    zanFree(data);
    if (!parsed) {
        zan::cLog->Warning("zanModelManager::LoadBinaryModel: %s: %s; the model stays empty\n", path,
                           reason.c_str());
        return false;
    }
    if (morph && !model->HasMorphFrames()) {
        zan::cLog->Warning("zanModelManager::LoadBinaryModel: %s: node 0 holds no frames that match its "
                           "mesh; not animated\n",
                           path);
        model->morphLink.Remove();
        morph = false;
    }
    // The surfaces' materials are one batch: a file many of them name is read once.
    const zanMaterialBatch batch;
    for (unsigned n = 0; n < model->nodes.Length(); n++) {
        for (unsigned m = 0; m < model->nodes[n].meshObjects.Length(); m++) {
            zanArray<meshSurface_t> &surfaces = model->nodes[n].meshObjects[m].surfaces;
            for (unsigned s = 0; s < surfaces.Length(); s++) {
                meshSurface_t &surface = surfaces[s];
                zanRender::cMaterials->LoadMaterial(surface.material, surface.materialName);
                surface.surfaceNumber = ++surfaceCounter;
                // Without a GPU (a tool, a headless test, a benchmark) the model keeps its CPU data
                // only: its nodes still pose, nothing draws it.
                if (surface.vertexCount == 0 || zanRHI::cState == nullptr) {
                    continue;
                }
                surface.vertexBuffer = zanRHI::cState->AllocateVertexBuffer(
                    surface.vertices, static_cast<uint32_t>(surface.vertexCount), sizeof(modelVertex_t),
                    morph ? RBOU_DYNAMIC : RBOU_STATIC);
                surface.indexBuffer = zanRHI::cState->AllocateIndexBuffer(
                    surface.indices, static_cast<uint32_t>(surface.indexCount), 4, RBOU_STATIC);
            }
        }
    }
    return true;
}

void zanModelManager::ReleaseCached(bool onlyUnused) {
    for (zanVantorModel::list_t &bucket : buckets) {
        for (zanVantorModel::list_t *node = bucket.Next(); node != &bucket;) {
            zanVantorModel *model = node->Owner();
            node = node->Next();
            if (!onlyUnused || model->GetReferenceCount() <= 1) {
                // Out of the cache first: a model someone still holds lives on outside it.
                model->cacheLink.Remove();
                model->ReleaseReference();
            }
        }
    }
}

void zanModelManager::PurgeUnusedModels() {
    ReleaseCached(true);
}

void zanModelManager::Shutdown() {
    // Only the models the cache alone holds go; their data and buffers go with them. The "model"
    // zone is not purged whole: a model still held elsewhere would keep pointers into it.
    ReleaseCached(true);
}

unsigned zanModelManager::GetNumAllocatedModels() const {
    unsigned count = 0;
    for (const zanVantorModel::list_t &bucket : buckets) {
        for (const zanVantorModel::list_t *node = bucket.Next(); node != &bucket; node = node->Next()) {
            count++;
        }
    }
    return count;
}

void zanModelManager::UpdateMorphModels() {
    for (zanVantorModel::list_t *node = morphList.Next(); node != &morphList; node = node->Next()) {
        node->Owner()->Tick();
    }
}

void zanModelManager::BlendMorphModels() {
    for (zanVantorModel::list_t *node = morphList.Next(); node != &morphList; node = node->Next()) {
        zanVantorModel *model = node->Owner();
        if (!model->needsBlend) {
            continue;
        }
        model->needsBlend = false;
        if (!model->HasMorphFrames()) {
            continue;
        }
        const zanArray<meshObject_t> &meshes = model->nodes[0].meshObjects;
        const int count = static_cast<int>(meshes.Length());
        const int current = model->morphFrame < count ? model->morphFrame : 1;
        const int next = model->morphFrame + 1 < count ? model->morphFrame + 1 : 2;
        const float w = model->morphFraction;
        const zanArray<meshSurface_t> &drawn = meshes[0].surfaces;
        for (unsigned s = 0; s < drawn.Length(); s++) {
            zanRHIBuffer *buffer = drawn[s].vertexBuffer.Get();
            if (buffer == nullptr) {
                continue;
            }
            const modelVertex_t *a = meshes[static_cast<unsigned>(current)].surfaces[s].vertices;
            const modelVertex_t *b = meshes[static_cast<unsigned>(next)].surfaces[s].vertices;
            buffer->Bind();
            auto *out = static_cast<modelVertex_t *>(buffer->Map(RBA_WRITE_ONLY, true));
            if (out != nullptr) {
                for (int v = 0; v < drawn[s].vertexCount; v++) {
                    for (int i = 0; i < 3; i++) {
                        out[v].xyz[i] = a[v].xyz[i] + (b[v].xyz[i] - a[v].xyz[i]) * w;
                        out[v].normal[i] = a[v].normal[i] + (b[v].normal[i] - a[v].normal[i]) * w;
                    }
                    for (int i = 0; i < 2; i++) {
                        out[v].uv[i] = a[v].uv[i] + (b[v].uv[i] - a[v].uv[i]) * w;
                    }
                    // Orphaned storage holds no old colours: the drawn mesh's own go back.
                    memcpy(out[v].rgba, drawn[s].vertices[v].rgba, 4);
                }
                buffer->UnMap();
            }
            buffer->UnBind();
        }
    }
}
