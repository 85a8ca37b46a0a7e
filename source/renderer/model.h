// Models: every mesh the game draws (an animated actor, a placed static mesh, a vertex-morph
// mesh) is a zanVantorModel read from a ".bin" model file: a tree of nodes, each with mesh
// objects made of surfaces, each surface a material, triangle indices and vertices in GPU
// buffers. The model manager (zanRender::cModels) reads each file once and keeps the models in
// a 2048-bucket cache keyed by path; "purgemodels" releases those nobody else holds.
//
//     zanRefCountPtr<zanVantorModel> crate = zanRender::cModels->Load("models/demo/cube.bin", false);
//     if (crate && crate->IsValid()) { ...draw its surfaces... }
//
// The reader trusts nothing in the file: every count must fit in the bytes left, children must
// form a tree under node 0 and every triangle index must name a vertex of its surface. A file
// that breaks a rule gives a warning and an empty model (no nodes), which stays cached under its
// path like a missing file's; everything that reads models leaves empty ones alone.
//
// Morph models hold their animation in node 0: mesh object 0 is drawn, mesh objects 1 to M-1
// are key frames with mesh object 0's surfaces and vertex counts. The manager steps their frame
// every game tic (UpdateMorphModels, eight tics a frame: 1, 2, ..., M-1, 2, 3, ...) and blends
// the two frames into mesh object 0's dynamic vertex buffers before a view is drawn
// (BlendMorphModels). A model asked for as a morph model that lacks the frames is kept as a
// static one. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/linklist.h"
#include "framework/zstring.h"
#include "math/bounds.h"
#include "math/matrix.h"
#include "rhi/rhiBuffer.h"
#include "rhi/rhiResource.h"
#include "rhi/rhiTypes.h"

#include <cstddef>
#include <cstdint>

class zanMaterial;

// The vertex in memory and on the GPU, 36 bytes.
struct modelVertex_t {
    float xyz[3];
    float uv[2];
    uint8_t rgba[4];
    float normal[3];
};
static_assert(sizeof(modelVertex_t) == 36);

struct meshSurface_t {
    zanRefCountPtr<zanMaterial> material;
    zanStr materialName;
    int vertexCount = 0;
    int indexCount = 0;
    zanBound bounds;
    modelVertex_t *vertices = nullptr; // heap block "model"
    uint32_t *indices = nullptr;       // heap block "model"
    int surfaceNumber = 0;
    zanRefCountPtr<zanRHIBuffer> vertexBuffer;
    zanRefCountPtr<zanRHIBuffer> indexBuffer;
};

struct meshObject_t {
    zanArray<meshSurface_t> surfaces;
};

struct modelNode_t {
    zanArray<int> children;
    zanArray<int> variations;
    zanArray<meshObject_t> meshObjects;
};

class zanVantorModel : public zanRefCountObject {
  public:
    using list_t = zanLinklist<zanVantorModel>;

    // Position, texture coordinate, colour bytes, normal.
    static const rhiVertexLayoutInfo_t vertexLayout[4];
    // Larger model files are refused with a warning naming them; the largest model of the game
    // is a small fraction of it.
    static constexpr uint64_t MAX_FILE_SIZE = static_cast<uint64_t>(64) << 20;
    // Surfaces in all of a model's nodes and mesh objects; a file claiming more is refused, as
    // each costs a record and a material lookup however few bytes it takes in the file.
    static constexpr int MAX_SURFACES = 16384;

    zanVantorModel();
    // Frees the vertex and index data and the buffers, and leaves the cache and the morph list.
    ~zanVantorModel() override;

    // Reads a model file's bytes into nodes, surfaces and CPU vertex and index data; no
    // material is loaded and no GPU buffer made. False, with the reason, for a file that breaks
    // a rule of the format; the model is then left empty.
    bool ParseFile(const uint8_t *data, size_t size, zanStr &reason);
    // Drops every node and the data of their surfaces.
    void Clear();

    // Loaded with at least one node.
    bool IsValid() const { return nodes.Length() > 0; }
    // A material of sort class 2 or 3 on some surface.
    bool HasTransparency() const;
    // A material of sort class 1, 2 or 3 on some surface.
    bool HasBlendedMaterials() const;
    // Recolours the GPU copy of every vertex: random bytes when on, white when off.
    void SetRandomColors(bool on);
    // One morph step of this model.
    void Tick();
    // Node 0 holds a drawn mesh and at least two frames that match it.
    bool HasMorphFrames() const;
    // The bound of every vertex of every surface, transformed by the matrix.
    zanBound BoundsFromTransform(const zanMatrix &matrix) const;

    zanArray<modelNode_t> nodes;
    zanBound bounds;
    zanStr path;
    list_t cacheLink{this};
    list_t morphLink{this};
    bool needsBlend = false;
    float morphFraction = 0.0f;
    int morphFrame = 1;
    bool randomColors = false;
};

class zanModelManager {
  public:
    static constexpr int BUCKET_COUNT = 2048;

    zanModelManager() = default;
    zanModelManager(const zanModelManager &) = delete;
    zanModelManager &operator=(const zanModelManager &) = delete;

    // The cached model of the path, else a new one read from the file; null when the file is
    // missing or bad (the empty model stays cached under the path) or the path names no ".bin".
    // The caller takes its own reference.
    zanVantorModel *Load(const char *path, bool morph);
    // Reads the file into the model: materials loaded, GPU buffers made.
    bool LoadBinaryModel(zanVantorModel *model, const char *path, bool morph);
    void Init();
    // Releases every model only the cache holds; the caller has released its own by then.
    void Shutdown();
    // Releases every cached model nobody else holds.
    void PurgeUnusedModels();
    // One game tic of every morph model.
    void UpdateMorphModels();
    // Blends the frames of the morph models drawn in the last view into their vertex buffers.
    void BlendMorphModels();
    unsigned GetNumAllocatedModels() const;
    // The cached model of exactly that path; null when there is none.
    zanVantorModel *FindModel(const char *path);

  private:
    zanVantorModel::list_t &BucketOf(const char *path) { return buckets[zanStr::Hash(path) & 0x7ff]; }
    void ReleaseCached(bool onlyUnused);

    int surfaceCounter = 0;
    zanVantorModel::list_t buckets[BUCKET_COUNT];
    zanVantorModel::list_t morphList;
};

namespace zanRender {
extern zanModelManager *cModels;
} // namespace zanRender
