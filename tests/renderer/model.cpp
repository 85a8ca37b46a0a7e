/*
 * Tests the model file parser and the model cache built on it. The plain tests make a model in
 * memory, encode it to bytes, often damage or cut those bytes, and check ParseFile's verdict, its
 * refusal text or the parsed values. The tests on the Models fixture go through zanRender::cModels
 * and check what a load leaves behind: GPU buffers, materials, morph frames and cache entries.
 * Patches and cuts are given as byte offsets, so they hold only while the encoder keeps its
 * layout. The fixture purges the cache after each test because tests compare absolute model
 * counts.
 */
#include "renderer/model.h"

#include "../../content/generators/modelFile.h"
#include "core/cmd.h"
#include "renderer/material.h"
#include "renderer/render2DFixture.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Built from the iterator range, so the many 0 bytes inside a model file are kept. A string lets
// the tests cut a file with substr and patch it in place.
std::string Bytes(const genModel_t &model) {
    const std::vector<uint8_t> bytes = EncodeModelFile(model);
    return std::string(bytes.begin(), bytes.end());
}

// Writes the value low byte first: 25 becomes 19 00 00 00 in hex. The string must already hold
// offset + 4 bytes, since the index operator neither grows it nor checks the range.
void Put32(std::string &bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; i++) {
        bytes[offset + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// Parses into a fresh model each time, so no case can profit from nodes left by an earlier one.
// Besides returning the verdict it enforces a rule for every caller: a refused file must leave the
// model without nodes.
bool Parses(const std::string &bytes, zanStr *reason = nullptr) {
    zanVantorModel model;
    zanStr why;
    const bool parsed = model.ParseFile(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), why);
    if (!parsed && model.IsValid()) {
        // ADD_FAILURE marks the test as failed but lets it run on, so the caller still gets the
        // verdict and the reason.
        ADD_FAILURE() << "a refused file left nodes behind";
    }
    if (reason != nullptr) {
        *reason = why;
    }
    return parsed;
}

// Entry i of the argument is the child list of node i, so {{1}, {}} is node 0 with node 1 below
// it. The lists go in unchecked, which lets a test describe loops and children out of range. No
// mesh objects are added.
genModel_t Nodes(std::vector<std::vector<int16_t>> children) {
    genModel_t model;
    for (const auto &list : children) {
        genNode_t node;
        node.children = list;
        model.nodes.push_back(node);
    }
    return model;
}

// The cube's file: the header is 32 bytes (node count at 28), node 0's counts follow at 32, 36
// and 40, its mesh object's surface count at 44, the material name "materials/demo/floor" and its
// 0 at 48, the triangle count at 69, 36 indices, the vertex count at 145.
const genModel_t cube = MakeCubeModel(32.0f, "materials/demo/floor");

TEST(ModelFile, EveryMalformedFileIsRefusedWhole) {
    const std::string good = Bytes(cube);
    // 145 + 4 + 24 * 32 = 917 bytes. If the encoder's layout or the length of the material name
    // changes, this stops the test before the fixed offsets below patch the wrong fields.
    ASSERT_EQ(145u + 4 + 24 * 32, good.size());
    // The undamaged file has to pass first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(Parses(good));
    // Cut anywhere: refused, and never read past the end.
    for (size_t length = 0; length < good.size(); length++) {
        EXPECT_FALSE(Parses(good.substr(0, length))) << length;
    }
    // One 32-bit field overwritten with a bad value, and the exact text the parser must refuse it
    // with.
    struct Patch {
        const char *what;
        size_t offset;
        uint32_t value;
        const char *reason;
    };
    // The values sit on both sides of the signed range: 0xFFFFFFFF reads as -1 and 0xFFFFFFF0 as
    // -16, while 0x7FFFFFFF is the largest positive count, where multiplying by a record size
    // overflows 32 bits. The vertex counts also test the exact edge. With 25 the file would need
    // 149 + 25 * 32 = 949 bytes but has 917. With 23 the data fits, but the cube's indices go up
    // to 23, one past the last vertex, 22.
    const Patch patches[] = {
        {"no nodes", 28, 0, "no nodes"},
        {"a negative node count", 28, 0xFFFFFFFFu, "no nodes"},
        {"a huge node count", 28, 0x7FFFFFFFu, "more nodes than the file holds"},
        {"a huge child count", 32, 0x40000000u, "a node's counts run past the end of the file"},
        {"a negative variation count", 36, 0x80000000u, "a node's counts run past the end of the file"},
        {"a huge mesh object count", 40, 0x7FFFFFFFu, "a node's counts run past the end of the file"},
        {"a huge surface count", 44, 0x10000000u, "more surfaces than the file holds"},
        {"a negative triangle count", 69, 0xFFFFFFF0u, "more triangles than the file holds"},
        {"a triangle count past the file", 69, 0x7FFFFFFFu, "more triangles than the file holds"},
        {"a vertex count past the file", 145, 25, "more vertices than the file holds"},
        {"a huge vertex count", 145, 0x7FFFFFFFu, "more vertices than the file holds"},
        {"fewer vertices than the indices name", 145, 23, "a triangle index names no vertex"},
    };
    for (const Patch &patch : patches) {
        // Each patch starts from the good file, so just one field is wrong and the reason can be
        // pinned to a single check.
        std::string bad = good;
        Put32(bad, patch.offset, patch.value);
        zanStr reason;
        EXPECT_FALSE(Parses(bad, &reason)) << patch.what;
        // Comparing the text as well as the verdict shows that the intended check fired, not a
        // later one that happened to fail too.
        EXPECT_STREQ(patch.reason, reason.c_str()) << patch.what;
    }
    // Cut short: the header, the surface's name before its 0, its indices, its vertices.
    struct Cut {
        size_t length;
        const char *reason;
    };
    // 31 is one byte short of the header. 60 falls inside the name, which fills bytes 48 to 68. At
    // 80 the triangle count of 12 can be read, but only 7 of its 72 index bytes are left. The last
    // cut takes one byte off the final vertex.
    const Cut cuts[] = {
        {31, "shorter than its header"},
        {60, "a surface runs past the end of the file"},
        {80, "more triangles than the file holds"},
        {good.size() - 1, "more vertices than the file holds"},
    };
    for (const Cut &cut : cuts) {
        zanStr reason;
        EXPECT_FALSE(Parses(good.substr(0, cut.length), &reason)) << cut.length;
        EXPECT_STREQ(cut.reason, reason.c_str()) << cut.length;
    }
    // Cut inside a later node or mesh object: the stream's zeros past the end are no counts.
    genModel_t twoNodes = Nodes({{1}, {}});
    // Gives node 0 real surface data, so that node 1 starts well inside the file and the cuts also
    // cross from one node to the next.
    twoNodes.nodes[0].meshObjects = cube.nodes[0].meshObjects;
    // Two mesh objects without surfaces end the file in zero counts. A reader that took missing
    // bytes for zeros would accept a file cut there, because the zeros would match what was cut
    // off.
    twoNodes.nodes[1].meshObjects = {genMeshObject_t(), genMeshObject_t()};
    const std::string longer = Bytes(twoNodes);
    ASSERT_TRUE(Parses(longer));
    for (size_t length = 0; length < longer.size(); length++) {
        EXPECT_FALSE(Parses(longer.substr(0, length))) << length;
    }
    // The name runs to the end of the file without its 0.
    std::string unterminated = good.substr(0, 60);
    EXPECT_FALSE(Parses(unterminated));
}

TEST(ModelFile, IndicesMustNameAVertexAndChildrenFormATree) {
    genModel_t minusOne = cube;
    minusOne.nodes[0].meshObjects[0].surfaces[0].indices[4] = -1; // 0xFFFF in the file
    genModel_t pastTheEnd = cube;
    // The cube has 24 vertices, so 23 is the last valid index and 24 the first bad one.
    pastTheEnd.nodes[0].meshObjects[0].surfaces[0].indices[7] = 24;
    EXPECT_FALSE(Parses(Bytes(minusOne)));
    EXPECT_FALSE(Parses(Bytes(pastTheEnd)));

    // A child list for each node, and whether the parser may accept them together. Nodes() turns
    // the lists into a model.
    struct Case {
        const char *what;
        std::vector<std::vector<int16_t>> children;
        bool parses;
    };
    // The accepted trees start at node 0 and give every other node one parent. In "two parents"
    // node 2 is listed by both 0 and 1. In the last case nodes 1 and 2 have one parent each and
    // all indices are in range, so counting parents would not catch it; what is wrong is that
    // neither can be reached from node 0.
    const Case cases[] = {
        {"a chain", {{1}, {2}, {}}, true},
        {"two children", {{1, 2}, {}, {}}, true},
        {"a child out of range", {{3}, {}, {}}, false},
        {"a negative child", {{-1}, {}, {}}, false},
        {"node 0 as a child", {{1}, {0}, {}}, false},
        {"a node its own child", {{1}, {1}, {}}, false},
        {"two parents", {{1, 2}, {2}, {}}, false},
        {"a loop hanging from nothing", {{}, {2}, {1}}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.parses, Parses(Bytes(Nodes(c.children)))) << c.what;
    }
}

TEST(ModelFile, MoreSurfacesThanAModelMayHoldAreRefused) {
    // Empty surfaces take 5 bytes each in the file and a whole record and a material lookup
    // each in memory: 4 million of them, 20 MB that a package packs into a few hundred KB.
    const auto EmptySurfaces = [](const std::vector<uint32_t> &perMesh) {
        // Encodes one node with the right number of empty mesh objects, only to get a valid header
        // and node counts.
        genModel_t model;
        model.nodes.resize(1);
        model.nodes[0].meshObjects.resize(perMesh.size());
        std::string bytes = Bytes(model);
        // 32 header bytes and node 0's three counts of 4 bytes end at 44, where the first mesh
        // object's surface count belongs. Everything from there on is replaced by hand-made
        // surfaces.
        const size_t countsAt = 44;
        std::string file = bytes.substr(0, countsAt);
        for (uint32_t surfaces : perMesh) {
            std::string count(4, '\0');
            Put32(count, 0, surfaces);
            // The 5 zero bytes of a surface are an empty name's closing 0 and a triangle count of
            // 0; no vertex count follows. The bytes are really present, so a check against the
            // file's length alone would let the file through.
            file += count + std::string(size_t(surfaces) * 5, '\0');
        }
        return file;
    };
    zanStr reason;
    EXPECT_FALSE(Parses(EmptySurfaces({4000000}), &reason));
    EXPECT_NE(nullptr, strstr(reason.c_str(), "surfaces")) << reason.c_str();
    // The bound is the model's, not each mesh object's.
    const uint32_t half = zanVantorModel::MAX_SURFACES / 2;
    EXPECT_FALSE(Parses(EmptySurfaces({half, half, 1})));
    EXPECT_TRUE(Parses(EmptySurfaces({half, half})));
}

TEST(ModelFile, VerticesAndBoundsComeOverValueForValue) {
    // A name of odd length puts the arrays at odd offsets; the NaN is left out of the bounds.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    genSurface_t surface;
    surface.material = "odd";
    surface.vertices = {
        {{1.5f, -2.0f, 3.0f}, {0.25f, 0.125f}, {0.0f, 0.6f, -0.8f}},
        {{-4.0f, 5.0f, nan}, {1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{2.0f, 7.0f, -6.0f}, {0.5f, 1.0f}, {0.0f, 0.0f, 1.0f}},
    };
    // Names all three vertices in both directions, so a wrong order or a dropped index shows up.
    surface.indices = {0, 1, 2, 2, 1, 0};
    genModel_t model;
    model.nodes.resize(1);
    model.nodes[0].meshObjects.resize(1);
    model.nodes[0].meshObjects[0].surfaces = {surface};
    zanVantorModel parsed;
    zanStr reason;
    const std::string bytes = Bytes(model);
    ASSERT_TRUE(parsed.ParseFile(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), reason))
        << reason.c_str();
    const meshSurface_t &read = parsed.nodes[0].meshObjects[0].surfaces[0];
    ASSERT_EQ(3, read.vertexCount);
    ASSERT_EQ(6, read.indexCount);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(static_cast<uint32_t>(surface.indices[static_cast<size_t>(i)]), read.indices[i]) << i;
    }
    for (int v = 0; v < 3; v++) {
        const genVertex_t &in = surface.vertices[static_cast<size_t>(v)];
        const modelVertex_t &out = read.vertices[v];
        for (int i = 0; i < 3; i++) {
            // Compared as bytes because one position is NaN, which never equals itself; EXPECT_EQ
            // would fail even on a perfect copy.
            EXPECT_EQ(0, memcmp(&in.position[i], &out.xyz[i], sizeof(float))) << v << " " << i;
            EXPECT_EQ(in.normal[i], out.normal[i]) << v << " " << i;
        }
        EXPECT_EQ(in.uv[0], out.uv[0]) << v;
        // The parser turns v upside down: 0.125 in the file becomes 0.875 in memory. The values
        // used here are exact in binary, so plain equality is enough.
        EXPECT_EQ(1.0f - in.uv[1], out.uv[1]) << v;
        // The generated vertices carry no colour, and the parser fills in opaque white.
        for (uint8_t channel : out.rgba) {
            EXPECT_EQ(255, channel) << v;
        }
    }
    zanBound expected;
    for (const genVertex_t &in : surface.vertices) {
        expected.AddPoint(zanVec3(in.position[0], in.position[1], in.position[2]));
    }
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(expected.min[i], read.bounds.min[i]) << i;
        EXPECT_EQ(expected.max[i], read.bounds.max[i]) << i;
    }
    // Fixed numbers beside the computed bound: both sides above rely on zanBound, so a fault in
    // its handling of NaN could cancel out. The z values are 3, NaN and -6, which must give -6 to
    // 3.
    EXPECT_EQ(-6.0f, read.bounds.min.z);
    EXPECT_EQ(3.0f, read.bounds.max.z);
}

TEST(ModelFile, SurfacesWithoutTrianglesOrVerticesHaveNoData) {
    genModel_t model = cube;
    genSurface_t noTriangles = MakeCubeSurface(1.0f, "a");
    noTriangles.indices.clear();
    genSurface_t noVertices = MakeCubeSurface(1.0f, "b");
    noVertices.vertices.clear();
    // The good surface comes last on purpose. If the parser took too many or too few bytes for
    // either incomplete one, the name "c" and its 24 vertices would not come out right.
    model.nodes[0].meshObjects[0].surfaces = {noTriangles, noVertices, MakeCubeSurface(2.0f, "c")};
    zanVantorModel parsed;
    zanStr reason;
    const std::string bytes = Bytes(model);
    ASSERT_TRUE(parsed.ParseFile(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), reason))
        << reason.c_str();
    const zanArray<meshSurface_t> &surfaces = parsed.nodes[0].meshObjects[0].surfaces;
    ASSERT_EQ(3u, surfaces.Length());
    // After a surface without triangles comes the next surface's name, no vertex count.
    EXPECT_STREQ("a", surfaces[0].materialName.c_str());
    EXPECT_STREQ("b", surfaces[1].materialName.c_str());
    EXPECT_STREQ("c", surfaces[2].materialName.c_str());
    // Both kinds end up alike, with zero counts and no vertex array, even though the first was
    // built with vertices and the second with indices. The second also shows that indices without
    // any vertices do not make the file invalid.
    for (unsigned s = 0; s < 2; s++) {
        EXPECT_EQ(0, surfaces[s].vertexCount) << s;
        EXPECT_EQ(0, surfaces[s].indexCount) << s;
        EXPECT_EQ(nullptr, surfaces[s].vertices) << s;
    }
    EXPECT_EQ(24, surfaces[2].vertexCount);
}

// Fixture for tests that load through the model cache, on top of the 2D render fixture.
class Models : public zan2DTest {
  protected:
    void TearDown() override {
        // The test body's pointers are gone by now, so the models it loaded are no longer held and
        // the purge can free them. It has to run before the base class takes down what the models
        // were loaded with.
        zanRender::cModels->PurgeUnusedModels();
        zan2DTest::TearDown();
    }
    // The model needs a node with a mesh object and a surface, as the indices are not checked; an
    // empty model from a refused file must not be passed. The reference lasts no longer than the
    // model.
    static const meshSurface_t &FirstSurface(const zanVantorModel *model) {
        return model->nodes[0].meshObjects[0].surfaces[0];
    }
    // The x of every vertex in the surface's GPU buffer.
    static std::vector<float> BufferXs(const meshSurface_t &surface) {
        std::vector<float> xs;
        zanRHIBuffer *buffer = surface.vertexBuffer.Get();
        buffer->Bind();
        const auto *vertices = static_cast<const modelVertex_t *>(buffer->Map(RBA_READ_ONLY, false));
        for (int v = 0; vertices != nullptr && v < surface.vertexCount; v++) {
            xs.push_back(vertices[v].xyz[0]);
        }
        buffer->UnMap();
        buffer->UnBind();
        return xs;
    }
};

TEST_F(Models, TheCubeLoadsIntoBuffersAndIsSharedByPath) {
    zanRefCountPtr<zanVantorModel> model = zanRender::cModels->Load("models/demo/cube.bin", false);
    ASSERT_NE(nullptr, model.Get());
    ASSERT_EQ(1u, model->nodes.Length());
    ASSERT_EQ(1u, model->nodes[0].meshObjects.Length());
    ASSERT_EQ(1u, model->nodes[0].meshObjects[0].surfaces.Length());
    const meshSurface_t &surface = FirstSurface(model.Get());
    // Six faces with 4 vertices and 2 triangles each: 24 vertices and 36 indices.
    EXPECT_EQ(24, surface.vertexCount);
    EXPECT_EQ(36, surface.indexCount);
    EXPECT_NE(nullptr, surface.vertexBuffer.Get());
    EXPECT_NE(nullptr, surface.indexBuffer.Get());
    EXPECT_STREQ("materials/demo/floor", surface.material->GetName().c_str());
    EXPECT_GT(surface.surfaceNumber, 0);
    EXPECT_FLOAT_EQ(-32.0f, model->bounds.min.x);
    EXPECT_FLOAT_EQ(32.0f, model->bounds.max.z);
    EXPECT_FLOAT_EQ(32.0f, surface.bounds.max.y);
    EXPECT_EQ(255, surface.vertices[5].rgba[2]);
    EXPECT_FALSE(model->HasTransparency());
    // A second load of the same path returns the same object, and the count of 1 below confirms
    // that no other was made.
    EXPECT_EQ(model.Get(), zanRender::cModels->Load("models/demo/cube.bin", false));
    EXPECT_EQ(1u, zanRender::cModels->GetNumAllocatedModels());
}

TEST_F(Models, TextureCoordinatesAreFlippedAndTreesKeepTheirChildren) {
    zanRefCountPtr<zanVantorModel> triangle = zanRender::cModels->Load("models/test/triangle.bin", false);
    ASSERT_NE(nullptr, triangle.Get());
    // Seen after the flip, so 0.75 stands for 0.25 in the file and 0 for 1.
    EXPECT_FLOAT_EQ(0.75f, FirstSurface(triangle.Get()).vertices[0].uv[1]);
    EXPECT_FLOAT_EQ(0.0f, FirstSurface(triangle.Get()).vertices[2].uv[1]);
    zanRefCountPtr<zanVantorModel> tree = zanRender::cModels->Load("models/test/tree.bin", false);
    ASSERT_NE(nullptr, tree.Get());
    ASSERT_EQ(2u, tree->nodes.Length());
    ASSERT_EQ(1u, tree->nodes[0].children.Length());
    EXPECT_EQ(1, tree->nodes[0].children[0]);
    // A masked material counts as blended but not as transparent, so the two queries differ for
    // this model.
    EXPECT_TRUE(tree->HasBlendedMaterials()); // node 1's grate is masked
    EXPECT_FALSE(tree->HasTransparency());
    zanRefCountPtr<zanVantorModel> noVertices = zanRender::cModels->Load("models/test/novertices.bin", false);
    ASSERT_NE(nullptr, noVertices.Get());
    // A surface without vertices gets no GPU buffer, yet the load succeeds. Code that draws has to
    // expect a null buffer in a valid model.
    EXPECT_EQ(nullptr, FirstSurface(noVertices.Get()).vertexBuffer.Get());
    EXPECT_NE(nullptr, zanRender::cModels->Load("models/test/notriangles.bin", false));
}

TEST_F(Models, TheMorphCounterWalksItsFramesAndTheBlendWritesTheMidpoint) {
    zanRefCountPtr<zanVantorModel> morph = zanRender::cModels->Load("models/test/morph.bin", true);
    ASSERT_NE(nullptr, morph.Get());
    ASSERT_TRUE(morph->HasMorphFrames());
    std::vector<int> frames;
    // 56 updates, sampled after the first of every eight, give seven samples. After 4 the counter
    // goes back to 2 and not to 1, so frame 1 is seen only at the start.
    for (int tic = 0; tic < 8 * 7; tic++) {
        zanRender::cModels->UpdateMorphModels();
        if (tic % 8 == 0) {
            frames.push_back(morph->morphFrame);
        }
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 2, 3, 4}), frames);

    // Frame 2 is the triangle moved 20 along x, frame 3 moved 30.
    morph->morphFrame = 2;
    morph->morphFraction = 0.5f;
    morph->needsBlend = true;
    zanRender::cModels->BlendMorphModels();
    EXPECT_FALSE(morph->needsBlend);
    EXPECT_EQ((std::vector<float>{25.0f, 35.0f, 25.0f}), BufferXs(FirstSurface(morph.Get())));
    // Not marked as drawn: no blend.
    morph->morphFraction = 0.0f;
    zanRender::cModels->BlendMorphModels();
    EXPECT_EQ((std::vector<float>{25.0f, 35.0f, 25.0f}), BufferXs(FirstSurface(morph.Get())));
}

TEST_F(Models, PurgeModelsFreesWhatNobodyHoldsAndAReloadWorks) {
    zanRefCountPtr<zanVantorModel> held = zanRender::cModels->Load("models/demo/cube.bin", false);
    // The result is not kept, but the cache still lists the model, which is why the count below is
    // 2 until the purge.
    zanRender::cModels->Load("models/test/triangle.bin", false);
    EXPECT_EQ(2u, zanRender::cModels->GetNumAllocatedModels());
    // Taken while both models are loaded. The purge must lower it by exactly one, the triangle's
    // vertex buffer.
    const int buffersBefore = zanRefResource::CountList(State().resources.vertexBufferList);
    zan::cCommands->Execute("purgemodels");
    EXPECT_EQ(1u, zanRender::cModels->GetNumAllocatedModels());
    EXPECT_EQ(nullptr, zanRender::cModels->FindModel("models/test/triangle.bin"));
    EXPECT_EQ(buffersBefore - 1, zanRefResource::CountList(State().resources.vertexBufferList));
    EXPECT_EQ(held.Get(), zanRender::cModels->FindModel("models/demo/cube.bin"));
    // Drops the last reference outside the cache, so the next purge may free the cube as well.
    held = nullptr;
    zan::cCommands->Execute("purgemodels");
    EXPECT_EQ(0u, zanRender::cModels->GetNumAllocatedModels());
    zanRefCountPtr<zanVantorModel> again = zanRender::cModels->Load("models/demo/cube.bin", false);
    ASSERT_NE(nullptr, again.Get());
    EXPECT_EQ(24, FirstSurface(again.Get()).vertexCount);
}

TEST_F(Models, BadFilesGiveAWarningAndACachedEmptyModelThatEveryReaderLeavesAlone) {
    std::string cut = Bytes(cube);
    // Byte 100 lies inside the index array, which runs from 73 to 144, so the header and the name
    // are good and the file fails at its triangles.
    cut.resize(100);
    genModel_t twoFrames = cube;
    // A node's mesh objects serve as its morph frames. Two of them are too few for the loader to
    // treat the model as animated.
    twoFrames.nodes[0].meshObjects.push_back(cube.nodes[0].meshObjects[0]);
    genModel_t mismatched = twoFrames;
    mismatched.nodes[0].meshObjects.push_back(cube.nodes[0].meshObjects[0]);
    // Three frames now, but the last has 23 vertices against 24. Its indices are cut to 0, 1, 2
    // because index 23 would make the parser refuse the file, and the test needs one that parses
    // and only fails to match.
    mismatched.nodes[0].meshObjects[2].surfaces[0].vertices.pop_back();
    mismatched.nodes[0].meshObjects[2].surfaces[0].indices = {0, 1, 2};
    MountSources({{"models/bad/cut.bin", cut},
                  {"models/bad/twoframes.bin", Bytes(twoFrames)},
                  {"models/bad/mismatched.bin", Bytes(mismatched)}});
    {
        PrintCapture printed;
        // The first load of a bad file returns null, but an empty model stays in the cache under
        // its path. Later loads return that object, so callers must test IsValid() and not just
        // for null.
        EXPECT_EQ(nullptr, zanRender::cModels->Load("models/bad/cut.bin", true));
        EXPECT_NE(std::string::npos, printed.Text().find("models/bad/cut.bin")) << printed.Text();
    }
    zanVantorModel *empty = zanRender::cModels->FindModel("models/bad/cut.bin");
    ASSERT_NE(nullptr, empty);
    EXPECT_FALSE(empty->IsValid());
    EXPECT_EQ(empty, zanRender::cModels->Load("models/bad/cut.bin", true));
    EXPECT_EQ(nullptr, zanRender::cModels->Load("models/bad/missing.bin", false));
    EXPECT_FALSE(empty->HasTransparency());
    EXPECT_FALSE(empty->HasBlendedMaterials());
    empty->SetRandomColors(true);
    empty->needsBlend = true;
    // 20 updates are more than enough to move a working morph model on by a frame, so a counter
    // still at 1 shows that the empty model was passed over.
    for (int tic = 0; tic < 20; tic++) {
        zanRender::cModels->UpdateMorphModels();
    }
    zanRender::cModels->BlendMorphModels();
    EXPECT_EQ(1, empty->morphFrame);

    // Asked for as morph models, files without matching frames load as static models.
    for (const char *path : {"models/bad/twoframes.bin", "models/bad/mismatched.bin"}) {
        PrintCapture printed;
        zanRefCountPtr<zanVantorModel> model = zanRender::cModels->Load(path, true);
        ASSERT_NE(nullptr, model.Get()) << path;
        EXPECT_NE(std::string::npos, printed.Text().find("not animated")) << path;
        // Marks the static model as if it had been drawn, so the blend must turn it down for its
        // lack of frames and not for a missing mark.
        model->needsBlend = true;
        zanRender::cModels->UpdateMorphModels();
        zanRender::cModels->BlendMorphModels();
        EXPECT_EQ(1, model->morphFrame) << path;
    }
    EXPECT_EQ(nullptr, zanRender::cModels->Load("models/bad/model.obj", false));
}

TEST_F(Models, RandomColoursRecolourTheGPUCopyOnce) {
    zanRefCountPtr<zanVantorModel> model = zanRender::cModels->Load("models/demo/cube.bin", false);
    ASSERT_NE(nullptr, model.Get());
    // Kept only to compare addresses; SetRandomColors may release the buffer, so it must not be
    // used through this pointer.
    zanRHIBuffer *before = FirstSurface(model.Get()).vertexBuffer.Get();
    model->SetRandomColors(true);
    zanRHIBuffer *recoloured = FirstSurface(model.Get()).vertexBuffer.Get();
    EXPECT_NE(before, recoloured);
    // Asking for the state already set must not build another buffer; only a change of state
    // replaces it.
    model->SetRandomColors(true);
    EXPECT_EQ(recoloured, FirstSurface(model.Get()).vertexBuffer.Get());
    // The CPU copy stays white.
    EXPECT_EQ(255, FirstSurface(model.Get()).vertices[3].rgba[0]);
    model->SetRandomColors(false);
    EXPECT_NE(recoloured, FirstSurface(model.Get()).vertexBuffer.Get());
}

TEST_F(Models, TheCreatureAndTheWeaponAreTreesOfBoxesUnderNodeZero) {
    // The creature's nodes as its animations number them: the pelvis holds the body, the upper
    // legs and the tail; the body the head and the upper arms; each upper limb its lower one.
    struct Case {
        const char *path;
        std::vector<int> parents; // -1 for node 0
        const char *material;
        float height;
    };
    const Case cases[] = {
        {"models/creature.bin", {-1, 0, 1, 1, 1, 3, 4, 0, 0, 7, 8, 0}, "materials/demo/crate", 80.0f},
        {"models/weapon.bin", {-1, 0, 0}, "materials/demo/pillar", 13.0f},
    };
    for (const Case &c : cases) {
        zanRefCountPtr<zanVantorModel> model = zanRender::cModels->Load(c.path, false);
        ASSERT_NE(nullptr, model.Get()) << c.path;
        ASSERT_EQ(c.parents.size(), model->nodes.Length()) << c.path;
        // Turns the child lists round into one parent per node. Nodes that no list names keep -1,
        // so an expected -1 at node 0 alone also proves that no other node is left without a
        // parent.
        std::vector<int> parents(c.parents.size(), -1);
        for (unsigned n = 0; n < model->nodes.Length(); n++) {
            const modelNode_t &node = model->nodes[n];
            for (unsigned i = 0; i < node.children.Length(); i++) {
                // The child can be used as an index here because the parser refuses children
                // outside the node range.
                parents[static_cast<size_t>(node.children[i])] = static_cast<int>(n);
            }
            ASSERT_EQ(1u, node.meshObjects.Length()) << c.path << " node " << n;
            ASSERT_EQ(1u, node.meshObjects[0].surfaces.Length()) << c.path << " node " << n;
            const meshSurface_t &box = node.meshObjects[0].surfaces[0];
            EXPECT_EQ(24, box.vertexCount) << c.path << " node " << n;
            EXPECT_NE(nullptr, box.vertexBuffer.Get()) << c.path << " node " << n;
            EXPECT_STREQ(c.material, box.material->GetName().c_str()) << c.path << " node " << n;
        }
        EXPECT_EQ(c.parents, parents) << c.path;
        // Measured on the bounds of the whole model, so it depends on every box's place in the
        // tree and not just on one node.
        EXPECT_FLOAT_EQ(c.height, model->bounds.max.z - model->bounds.min.z) << c.path;
    }
}

} // namespace
