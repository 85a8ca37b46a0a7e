// zanBinFile's opens by name, served by the package file system it registers with.
#include "framework/binFile/binFile.h"

#include "core/cvar.h"
#include "core/qar/pakFileLocal.h"
#include "framework/array.h"
#include "framework/heap.h"
#include "framework/zstring.h"

#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// zanBinFile opens through cFiles, so the two global pointers must name one object before any test
// swaps them.
TEST(BinFileSource, ThePackageFileSystemIsTheSourceFromTheStart) {
    EXPECT_EQ(static_cast<zanFileSource *>(zan::cPakFiles), zan::cFiles);
}

// Puts a package file system of the test's own behind both global pointers, so that stream opens
// reach the archive and loose files under the temporary base folder.
class BinFilePackageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zan::cvarBasePath.Set(base.Path().c_str());
        zan::cvarDeveloper.Set("0");
        pakSwap.emplace(zan::cPakFiles, &pak);
        sourceSwap.emplace(zan::cFiles, &pak);
        zanTest::zipWriter zip;
        // The length is given because the text holds NUL bytes: four bytes of little-endian 1,
        // then "rest" with no terminator in the file, 8 bytes in all.
        zip.Add("models/crate.bin", std::string("\x01\x00\x00\x00rest", 8));
        zip.Add("empty.bin", "");
        EXPECT_TRUE(zip.WriteTo(base / "game.qar"));
        pak.LoadZipFile("game.qar", true, false);
    }
    // Unmounts the package, then ends both swaps while pak still exists, so neither global pointer
    // is left on a destroyed object.
    void TearDown() override {
        pak.Shutdown();
        pakSwap.reset();
        sourceSwap.reset();
    }

    zanTestFolder base;
    zanPakFileLocal pak;
    // Optional because the swaps start in SetUp. Declared after pak, they would also be destroyed
    // before it.
    std::optional<zanTest::ServiceSwap<zanPakFile>> pakSwap;
    std::optional<zanTest::ServiceSwap<zanFileSource>> sourceSwap;
};

TEST_F(BinFilePackageTest, OpenReadsPackagedAndLooseFiles) {
    zanBinFile file;
    ASSERT_TRUE(file.Open("models/crate.bin", zan::hb_static));
    EXPECT_EQ(8u, file.Length());
    EXPECT_EQ(1, file.Read32());
    // The string runs to the end of the file, so reading must stop there without a stored NUL.
    EXPECT_STREQ("rest", file.ReadString().c_str());
    file.Close();

    EXPECT_FALSE(file.Open("empty.bin", zan::hb_static)) << "an empty entry counts as missing";
    EXPECT_FALSE(file.Open("missing.bin", zan::hb_static));

    base.Write("loose.bin", "L");
    EXPECT_TRUE(file.OpenExternal("loose.bin"));
    EXPECT_EQ('L', file.Read8());
    file.Close();
    EXPECT_FALSE(file.OpenExternal("models/crate.bin")) << "packaged files are not loose";
    EXPECT_FALSE(file.OpenExternal("../loose.bin"));
}

TEST_F(BinFilePackageTest, TwoStreamsOnOneEntryEachOwnTheirBuffer) {
    zanBinFile first;
    zanBinFile second;
    ASSERT_TRUE(first.Open("models/crate.bin", zan::hb_static));
    ASSERT_TRUE(second.Open("models/crate.bin", zan::hb_static));
    first.Close();
    // Under AddressSanitizer a buffer shared with the closed stream would fail here.
    EXPECT_EQ(1, second.Read32());
    EXPECT_STREQ("rest", second.ReadString().c_str());
}

// The listing replaces what the list held, gives names relative to the folder, and names "sub"
// without entering it, so c.map does not appear.
TEST_F(BinFilePackageTest, ListExternalGivesSortedNamesInsideTheBase) {
    base.Write("maps/b.map", "");
    base.Write("maps/a.map", "");
    base.Write("maps/sub/c.map", "");
    zanArray<zanStr> list;
    list.Push(zanStr("stale"));
    zanBinFile::ListExternal(list, "maps");
    ASSERT_EQ(3u, list.Length());
    EXPECT_STREQ("a.map", list[0].c_str());
    EXPECT_STREQ("b.map", list[1].c_str());
    EXPECT_STREQ("sub", list[2].c_str());

    // The list still holds three names here; a refused or missing folder must empty it, not leave
    // the earlier result.
    zanBinFile::ListExternal(list, "../");
    EXPECT_EQ(0u, list.Length());
    zanBinFile::ListExternal(list, "missing");
    EXPECT_EQ(0u, list.Length());
}

} // namespace
