/*
 * Runs the convertobj console command end to end: a test writes OBJ and MTL text into its base
 * folder, executes the command, then checks the printed text, the .bin file beside the source, or
 * both. Written models go back through zanVantorModel::ParseFile, so the checks compare nodes,
 * surfaces and vertices instead of raw bytes. Refusals are judged by their warning and by what
 * became of the output file. The sources must be in place before the command runs, and where its
 * text is checked the PrintCapture must already exist.
 */
#include "tools/objConverter.h"

#include "core/cmd.h"
#include "renderer/model.h"

#include "support/printCapture.h"
#include "tools/toolFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zanToolTest::cubeMtl;
using zanToolTest::cubeObj;

class ConvertObj : public zanToolTest::ToolTest {
  protected:
    // The model file the tool wrote, read back by the model reader.
    bool Load(const std::string &name, zanVantorModel &model) const {
        const std::string bytes = Read(name);
        zanStr reason;
        const bool parsed =
            model.ParseFile(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), reason);
        // gtest's ASSERT macros need a function returning void, so the failure is recorded here
        // with the reader's reason, and the result goes back for callers to wrap in ASSERT_TRUE
        // before they index into the model.
        EXPECT_TRUE(parsed) << name << ": " << reason.c_str();
        return parsed;
    }
};

TEST_F(ConvertObj, TheCubeBecomesOneNodeWithASurfacePerMaterialAndItsSplitVertices) {
    base.Write("models/cube.obj", cubeObj);
    base.Write("models/cube.mtl", cubeMtl);
    PrintCapture printed;
    zan::cCommands->Execute("convertobj models/cube.obj");
    EXPECT_EQ("wrote " + (base / "models/cube.bin") + "\n", printed.Text());
    zanVantorModel model;
    ASSERT_TRUE(Load("models/cube.bin", model));
    // The lengths are asserted, not merely expected, because the lines below index into these
    // arrays.
    ASSERT_EQ(1u, model.nodes.Length());
    ASSERT_EQ(1u, model.nodes[0].meshObjects.Length());
    ASSERT_EQ(1u, model.nodes[0].variations.Length());
    EXPECT_EQ(0, model.nodes[0].variations[0]);
    const zanArray<meshSurface_t> &surfaces = model.nodes[0].meshObjects[0].surfaces;
    ASSERT_EQ(2u, surfaces.Length());
    const char *const names[] = {"red", "blue"};
    for (unsigned s = 0; s < 2; s++) {
        EXPECT_EQ(zanStr(names[s]), surfaces[s].materialName);
        // Three sides of four corners each, two triangles a side.
        EXPECT_EQ(12, surfaces[s].vertexCount) << names[s];
        // Corners merge when all three of their indices match: the first side's triangles, 1 4 3
        // and 1 3 2, share 1/1/1 and 3/3/1, so six indices need four vertices. Position 1 still
        // appears twice in red, as 1/1/1 and 1/1/3, because the normals differ.
        EXPECT_EQ(18, surfaces[s].indexCount) << names[s];
        for (int v = 0; v < surfaces[s].vertexCount; v++) {
            const float *p = surfaces[s].vertices[v].xyz;
            for (int i = 0; i < 3; i++) {
                EXPECT_LE(model.bounds.min[i], p[i]) << names[s] << " " << v;
                EXPECT_GE(model.bounds.max[i], p[i]) << names[s] << " " << v;
            }
        }
    }
    // The true box, not an empty one: a cube of side 2 scaled by 256.
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(-256.0f, model.bounds.min[i], 0.01f) << i;
        EXPECT_NEAR(256.0f, model.bounds.max[i], 0.01f) << i;
    }
    // The first red corner is 1/1/1: (-1, -1, -1) turned, texture (0, 0) (held as 1 - v), normal
    // (0, 0, -1) turned to (-1, 0, 0).
    const modelVertex_t &first = surfaces[0].vertices[0];
    EXPECT_NEAR(-256.0f, first.xyz[0], 0.01f);
    EXPECT_NEAR(-256.0f, first.xyz[1], 0.01f);
    EXPECT_NEAR(256.0f, first.xyz[2], 0.01f);
    EXPECT_FLOAT_EQ(1.0f, first.uv[1]);
    EXPECT_NEAR(-1.0f, first.normal[0], 1e-6f);
    EXPECT_NEAR(0.0f, first.normal[2], 1e-6f);
}

// Scaled by 256, then turned: (x, y, z) goes to (z, y, -x). A library entry no face uses is a
// surface without triangles, which the reader takes; faces of a usemtl the library lacks are dropped.
TEST_F(ConvertObj, PositionsAreScaledAndTurnedAndUnusedMaterialsGiveEmptySurfaces) {
    base.Write("one.obj", "mtllib one.mtl\nv 1 2 3\nv 0 0 0\nv 0 1 0\nvt 0.25 0.5\nvn 1 0 0\n"
                          "usemtl used\nf 1/1/1 2/1/1 3/1/1\nusemtl absent\nf 3/1/1 2/1/1 1/1/1\n");
    base.Write("one.mtl", "newmtl used\nnewmtl unused\n");
    zan::cCommands->Execute("convertobj one.obj");
    zanVantorModel model;
    ASSERT_TRUE(Load("one.bin", model));
    const zanArray<meshSurface_t> &surfaces = model.nodes[0].meshObjects[0].surfaces;
    ASSERT_EQ(2u, surfaces.Length());
    ASSERT_EQ(3, surfaces[0].vertexCount);
    // The face under "absent" uses the same three corners in reverse. Had it been added to this
    // surface, the vertex count would still be 3 and only the index count would show it, as 6.
    ASSERT_EQ(3, surfaces[0].indexCount);
    EXPECT_EQ(0, surfaces[1].indexCount);
    const modelVertex_t &v = surfaces[0].vertices[0];
    // Position (1, 2, 3) scales to (256, 512, 768) and turns to (768, 512, -256). Three different
    // values reveal a swapped axis or a lost sign.
    EXPECT_FLOAT_EQ(768.0f, v.xyz[0]);
    EXPECT_FLOAT_EQ(512.0f, v.xyz[1]);
    EXPECT_FLOAT_EQ(-256.0f, v.xyz[2]);
    EXPECT_FLOAT_EQ(0.25f, v.uv[0]);
    EXPECT_NEAR(0.0f, v.normal[0], 1e-6f);
    EXPECT_NEAR(-1.0f, v.normal[2], 1e-6f);
    // The other two positions become (0, 0, 0) and (0, 256, 0), so the first corner alone sets
    // these two limits.
    EXPECT_FLOAT_EQ(768.0f, model.bounds.max[0]);
    EXPECT_FLOAT_EQ(-256.0f, model.bounds.min[2]);
}

// What the converter cannot convert faithfully is refused with a warning naming the file, and
// the model file already there stays as it was.
TEST_F(ConvertObj, FacesAndNumbersItCannotReadAreRefusedAndTheOldFileStays) {
    const std::string head = "mtllib bad.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nusemtl m\n";
    struct refusal_t {
        const char *what;
        std::string obj;
        const char *warning;
    };
    // Malformed lines are reported by line number, bad indices by face number. The short face and
    // the short position are followed by another line, so the end of their own line has to stop
    // the reading, not the end of the file.
    const refusal_t cases[] = {
        {"a corner without a texture index", head + "f 1//1 2//1 3//1\n", "bad.obj line 8: a face corner"},
        {"a face of two corners", head + "f 1/1/1 2/1/1\nv 0 0 1\n", "bad.obj line 8: a face corner"},
        {"a position past the list", head + "f 1/1/1 2/1/1 4/1/1\n", "bad.obj: face 1 names"},
        {"a relative index", head + "f -1/1/1 2/1/1 3/1/1\n", "bad.obj: face 1 names"},
        {"a normal index of 0", head + "f 1/1/1 2/1/0 3/1/1\n", "bad.obj: face 1 names"},
        {"a position of two numbers", head + "v 1 2\nv 3 4 5\n", "bad.obj line 8: a position needs"},
        {"a word for a number", head + "vt 0 zero\n", "bad.obj line 8: a texture coordinate needs"},
        {"a missing library", "mtllib gone.mtl\n", "gone.mtl not found\n"},
    };
    base.Write("bad.mtl", "newmtl m\n");
    for (const refusal_t &c : cases) {
        base.Write("bad.obj", c.obj);
        // Put back for each case, so that every one starts with an old file whose text no
        // converted model would match.
        base.Write("bad.bin", "the old model");
        PrintCapture printed;
        zan::cCommands->Execute("convertobj bad.obj");
        EXPECT_NE(std::string::npos, printed.Text().find(c.warning)) << c.what << ": " << printed.Text();
        EXPECT_EQ(std::string::npos, printed.Text().find("wrote")) << c.what;
        EXPECT_EQ("the old model", Read("bad.bin")) << c.what;
    }
}

// A surface the reader could not address is refused: its indices are signed 16-bit numbers.
TEST_F(ConvertObj, ASurfaceBeyondSixteenBitIndicesIsRefused) {
    // Each triangle brings three vertices of its own, so these counts give 32766 and 32769, the
    // nearest multiples of three on either side of the 32768 limit.
    for (const int triangles : {10922, 10923}) {
        std::string obj = "mtllib big.mtl\nvt 0 0\nvn 0 0 1\nusemtl m\n";
        for (int i = 0; i < triangles * 3; i++) {
            // Every position is distinct and used by one corner, so no vertices merge. All of them
            // lie on one line, yet the triangles without area still count.
            obj += "v " + std::to_string(i) + " 0 0\n";
        }
        for (int i = 0; i < triangles; i++) {
            // OBJ indices start at 1: triangle 0 names positions 1, 2 and 3.
            obj += "f " + std::to_string(3 * i + 1) + "/1/1 " + std::to_string(3 * i + 2) + "/1/1 " +
                   std::to_string(3 * i + 3) + "/1/1\n";
        }
        base.Write("big.obj", obj);
        base.Write("big.mtl", "newmtl m\n");
        // The first pass leaves a model here, which would make the second pass's check for a
        // missing file fail. Removing a file that does not exist is no error.
        std::filesystem::remove(base / "big.bin");
        PrintCapture printed;
        zan::cCommands->Execute("convertobj big.obj");
        if (triangles * 3 <= zanObjConverter::MAX_SURFACE_VERTICES) {
            zanVantorModel model;
            ASSERT_TRUE(Load("big.bin", model));
            EXPECT_EQ(triangles * 3, model.nodes[0].meshObjects[0].surfaces[0].vertexCount);
        } else {
            EXPECT_FALSE(Exists("big.bin"));
            EXPECT_NE(std::string::npos, printed.Text().find("material m has more than 32768 vertices"))
                << printed.Text();
        }
    }
}

TEST_F(ConvertObj, UsageAndOutputsThatCannotBeWrittenAreReportedAndNothingIsSaidWritten) {
    struct usage_t {
        const char *line;
        const char *printed;
    };
    // None of these sources exists, so the refusals come before any complaint about a missing
    // file. The last one names the .bin output, not the .obj given.
    const usage_t cases[] = {
        {"convertobj", "convertobj <file.obj>\n"},
        {"convertobj a.obj b.obj", "convertobj <file.obj>\n"},
        {"convertobj ../cube.obj", "zanObjConverter::Convert: ../cube.bin lies outside the base folder\n"},
    };
    for (const usage_t &c : cases) {
        PrintCapture printed;
        zan::cCommands->Execute(c.line);
        EXPECT_EQ(c.printed, printed.Text()) << c.line;
    }
    // The output's name is taken by a folder: the rename fails.
    base.Write("blocked.obj", cubeObj);
    // The library keeps the name cube.mtl because the mtllib line inside cubeObj asks for it,
    // whatever the OBJ itself is called.
    base.Write("cube.mtl", cubeMtl);
    base.MakeFolder("blocked.bin");
    PrintCapture printed;
    zan::cCommands->Execute("convertobj blocked.obj");
    // Comparing the whole text also proves that no "wrote" line was printed.
    EXPECT_EQ("zanObjConverter::Convert: cannot write " + (base / "blocked.bin") + "\n", printed.Text());
}

} // namespace
