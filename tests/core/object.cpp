/*
 * Checks the run-time class records behind zanObject: lookup and creation by name, ancestry tests,
 * depths and ids, the listing command, and streaming through zanArchive. A small class tree is
 * declared and registered first, and the tests share its static records, so the order of the
 * ZAN_DEFINE lines is itself test input. One pair of classes is registered child first, with a
 * constant between the two that keeps the answers given at that moment. The archive tests write
 * objects with <<= and read them back with >>=, which moves on one block per call.
 */
#include "core/object.h"

#include "core/archive.h"
#include "core/cmd.h"
#include "framework/heap.h"
#include "framework/zstring.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// A three-level chain under zanObject, and a sibling branch.
class zanTestShape : public zanObject {
    ZAN_DECLARE_CLASS(zanTestShape);
};
class zanTestPolygon : public zanTestShape {
    ZAN_DECLARE_CLASS(zanTestPolygon);
};
class zanTestSquare : public zanTestPolygon {
    ZAN_DECLARE_CLASS(zanTestSquare);

  public:
    // Adds the raw bytes of side as one chunk and leaves area out, so area does not come back from
    // an archive. With the name and the id this chunk makes the three blocks counted in
    // ObjectsStreamThroughAnArchive.
    void Serialize(zanArchive &archive) override {
        archive.AddChunk(reinterpret_cast<const unsigned char *>(&side), sizeof(side));
    }
    // Leaves side as it was when the block is missing, null or shorter than an int, so a cut
    // archive gives an object with its initial value.
    void Deserialize(zanArchive &archive) override {
        // The payload is the block after the one last read. A stored object holds its name in
        // block 0 and its id in block 1, so side is in block 2.
        const int block = archive.GetCurrentBlock() + 1;
        if (block >= archive.GetBlockCount()) {
            return;
        }
        int size = 0;
        const unsigned char *chunk = archive.GetChunk(block, &size);
        // A longer chunk is accepted and only its first bytes are used. The copy goes through
        // memcpy because a byte pointer into an archive need not be aligned for an int.
        if (chunk != nullptr && size >= static_cast<int>(sizeof(side))) {
            memcpy(&side, chunk, sizeof(side));
        }
    }

    int side;
    // Not serialized; it gives the zero-fill test a second field, of another type, to look at.
    float area;
};
class zanTestSound : public zanObject {
    ZAN_DECLARE_CLASS(zanTestSound);
};

// The order of these four lines fixes the ids, since records in one file are constructed from top
// to bottom. IdsFollowRegistrationOrder expects them to be consecutive, so a class defined in
// between would break it.
ZAN_DEFINE_ABSTRACT_CLASS(zanTestShape, zanObject);
ZAN_DEFINE_CLASS(zanTestPolygon, zanTestShape);
ZAN_DEFINE_CLASS(zanTestSquare, zanTestPolygon);
ZAN_DEFINE_CLASS(zanTestSound, zanObject);

// A class registered before its parent, as one file's record may be constructed before another's:
// a test made between the two must neither fail nor leave a wrong depth behind for later.
class zanTestEarlyParent : public zanObject {
    ZAN_DECLARE_CLASS(zanTestEarlyParent);
};
class zanTestEarlyChild : public zanTestEarlyParent {
    ZAN_DECLARE_CLASS(zanTestEarlyChild);
};
ZAN_DEFINE_CLASS(zanTestEarlyChild, zanTestEarlyParent);
namespace {
// Holds answers taken during static initialisation, when no test is running that could report a
// failure. ATestBeforeTheParentIsRegisteredLeavesNoWrongDepth checks them later.
struct startUpTest_t {
    int childDepth;
    bool childOfParent;
};
// Must stay between the two definitions: objects at namespace scope in one file are initialised in
// order, so the lambda runs after the child's record is built and before the parent's. Below the
// parent's line, the depth would already be 2 and the early case would go untested.
const startUpTest_t startUpTest = [] {
    zanTestEarlyChild child;
    return startUpTest_t{zanTestEarlyChild::info.Depth(), child.InstanceOf(&zanTestEarlyParent::info)};
}();
} // namespace
ZAN_DEFINE_CLASS(zanTestEarlyParent, zanObject);

TEST(RuntimeClass, GetFindsTheExactName) {
    EXPECT_EQ(&zanTestSquare::info, zanObject::Get("zanTestSquare"));
    EXPECT_EQ(&zanObject::info, zanObject::Get("zanObject"));
    // The lookup is case-sensitive, and a name that is unknown, empty or null gives null instead
    // of an error.
    EXPECT_EQ(nullptr, zanObject::Get("zantestsquare"));
    EXPECT_EQ(nullptr, zanObject::Get("zanTestCircle"));
    EXPECT_EQ(nullptr, zanObject::Get(""));
    EXPECT_EQ(nullptr, zanObject::Get(nullptr));
}

TEST(RuntimeClass, CreateByName) {
    // The object is handled through a zanObject pointer from here on, so the names below have to
    // come from the record of the class that was created.
    zanObject *square = zanObject::Create("zanTestSquare");
    ASSERT_NE(nullptr, square);
    EXPECT_STREQ("zanTestSquare", square->ClassName());
    EXPECT_STREQ("zanTestSquare", square->ClassString().c_str());
    EXPECT_STREQ("zanTestPolygon", square->SuperName());
    EXPECT_STREQ("zanTestPolygon", square->SuperString().c_str());
    delete square;

    EXPECT_EQ(nullptr, zanObject::Create("zanTestShape")); // abstract
    // zanObject cannot be created by name either, although other tests here construct one
    // directly.
    EXPECT_EQ(nullptr, zanObject::Create("zanObject"));
    EXPECT_EQ(nullptr, zanObject::Create("zanTestCircle"));
    EXPECT_EQ(nullptr, zanObject::Create(static_cast<const char *>(nullptr)));
}

TEST(RuntimeClass, ObjectsLiveZeroFilledInTheObjectZone) {
    // Usage is compared with this starting value, so objects already in the zone do not disturb
    // the test.
    const size_t before = zanHeap::Usage(zan::hb_object);
    zanTestSquare *square = static_cast<zanTestSquare *>(zanObject::Create("zanTestSquare"));
    ASSERT_NE(nullptr, square);
    EXPECT_EQ(&zan::hb_object, zanHeap::GetBlock(square, __FILE__, __LINE__)->zone);
    // The class gives side and area no initialisers; the zeros come with the object from Create.
    EXPECT_EQ(0, square->side);
    EXPECT_EQ(0.0f, square->area);
    // The zone grows by exactly the size of the object, so its usage counts no extra bytes for the
    // block.
    EXPECT_EQ(before + sizeof(zanTestSquare), zanHeap::Usage(zan::hb_object));
    delete square;
    EXPECT_EQ(before, zanHeap::Usage(zan::hb_object));
}

TEST(RuntimeClass, InstanceOfFollowsTheChain) {
    zanObject *square = zanObject::Create("zanTestSquare");
    ASSERT_NE(nullptr, square);
    struct Case {
        const char *name;
        bool expected;
    };
    const Case cases[] = {
        {"zanTestSquare", true}, {"zanTestPolygon", true}, {"zanTestShape", true},    {"zanObject", true},
        {"zanTestSound", false}, {"zanTestCircle", false}, {"zantestpolygon", false},
    };
    // Three routes must agree on each name: the object asked by name, the object asked by record,
    // and the record asked by name. For the two names that Get does not find, the second route
    // also shows that a null record gives false.
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, square->InstanceOf(zanStr(c.name))) << c.name;
        EXPECT_EQ(c.expected, square->InstanceOf(zanObject::Get(c.name))) << c.name;
        EXPECT_EQ(c.expected, zanTestSquare::info.InstanceOf(c.name)) << c.name;
    }
    // The casts are needed because InstanceOf takes a name or a record, and a bare nullptr would
    // fit both.
    EXPECT_FALSE(zanTestSquare::info.InstanceOf(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(square->InstanceOf(static_cast<const zanRTTI *>(nullptr)));
    delete square;

    // The record's own test is the class alone, without ancestry.
    EXPECT_FALSE(zanTestSquare::info.InstanceOf(&zanTestPolygon::info));
    EXPECT_TRUE(zanTestSquare::info.InstanceOf(&zanTestSquare::info));
    // Ancestry is followed upwards only: a square is a zanObject, but zanObject is not a square.
    EXPECT_FALSE(zanObject::info.InstanceOf("zanTestSquare"));
}

// Every object of the chain against every record, shallower, deeper and on the other branch.
TEST(RuntimeClass, InstanceOfMatchesTheWalkUpTheChainAtEveryDepth) {
    zanTestPolygon polygon;
    zanTestSquare square{};
    zanTestSound sound;
    zanObject base;
    struct Case {
        const zanObject *object;
        const zanRTTI *record;
        bool expected;
    };
    const Case cases[] = {
        {&polygon, &zanTestSquare::info, false}, {&polygon, &zanTestPolygon::info, true},
        {&polygon, &zanTestShape::info, true},   {&polygon, &zanTestSound::info, false},
        {&square, &zanTestSquare::info, true},   {&square, &zanTestSound::info, false},
        {&square, &zanObject::info, true},       {&sound, &zanTestShape::info, false},
        {&sound, &zanTestSound::info, true},     {&base, &zanTestShape::info, false},
        {&base, &zanObject::info, true},
    };
    // The object compares records while the record compares names, so two different ways to the
    // same answer are held against each other.
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, c.object->InstanceOf(c.record))
            << c.object->ClassName() << " " << c.record->name;
        EXPECT_EQ(c.expected, c.object->GetInfo()->InstanceOf(c.record->name))
            << c.object->ClassName() << " " << c.record->name;
    }
    // The depth is the number of ancestors: zanObject has 0, zanTestShape 1, zanTestPolygon 2 and
    // zanTestSquare 3.
    EXPECT_EQ(0, zanObject::info.Depth());
    EXPECT_EQ(1, zanTestShape::info.Depth());
    EXPECT_EQ(3, zanTestSquare::info.Depth());
}

TEST(RuntimeClass, ATestBeforeTheParentIsRegisteredLeavesNoWrongDepth) {
    // At start-up the parent's record was still zero-filled: no depth was known, and the walk
    // answered.
    EXPECT_EQ(-1, startUpTest.childDepth);
    EXPECT_TRUE(startUpTest.childOfParent);
    zanTestEarlyChild child;
    // With both records in place the chain is child, parent, zanObject, which makes 2; the earlier
    // -1 was not kept.
    EXPECT_EQ(2, zanTestEarlyChild::info.Depth());
    EXPECT_TRUE(child.InstanceOf(&zanTestEarlyParent::info));
    EXPECT_TRUE(child.InstanceOf(&zanObject::info));
    EXPECT_FALSE(child.InstanceOf(&zanTestShape::info));
}

TEST(RuntimeClass, IdsFollowRegistrationOrder) {
    EXPECT_EQ(1, zanObject::info.id);
    EXPECT_EQ(nullptr, zanObject::info.parent);
    // Without a parent SuperName gives null, while SuperString turns the same case into an empty
    // string.
    EXPECT_EQ(nullptr, zanObject().SuperName());
    EXPECT_STREQ("", zanObject().SuperString().c_str());
    EXPECT_EQ(zanTestShape::info.id + 1, zanTestPolygon::info.id);
    EXPECT_EQ(zanTestPolygon::info.id + 1, zanTestSquare::info.id);
    EXPECT_EQ(zanTestSquare::info.id + 1, zanTestSound::info.id);
    EXPECT_EQ(&zanTestShape::info, zanTestPolygon::info.parent);

    // The list runs newest first and ends with zanObject.
    int previous = zanObject::roverID + 1;
    const zanRTTI *record = zanObject::root;
    // roverID is the id given out last, not the next free one.
    EXPECT_EQ(zanObject::roverID, record->id);
    // Ids must fall by one per step, without gaps. The loop stops at the record whose next is
    // null, not at null itself, so record can still be compared below.
    for (; record->next != nullptr; record = record->next) {
        EXPECT_EQ(previous - 1, record->id) << record->name;
        previous = record->id;
    }
    EXPECT_EQ(&zanObject::info, record);
}

TEST(RuntimeClass, InitAddsTheListingCommand) {
    // The capture has to exist before Init, whose message is the first thing checked.
    PrintCapture printed;
    zanObject::Init();
    EXPECT_TRUE(zanObject::bInitialized);
    EXPECT_EQ("Runtime Object Initialized\n", printed.Text());

    printed.Clear();
    zan::cCommands->Execute("listRuntimeClasses");
    const std::vector<PrintCapture::printed_s> &texts = printed.Texts();
    // The least possible listing is a heading, one class row and a closing line.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ("-------------- Runtime Classes ---------------\n", texts.front().text);
    EXPECT_TRUE(PrintCapture::SameColor(zanColor::green, texts.front().color));
    EXPECT_EQ("----------------------------------------------\n\n", texts.back().text);
    EXPECT_TRUE(PrintCapture::SameColor(zanColor::green, texts.back().color));

    // Row 0 is the heading. The rows follow the list from root, so list and output are walked side
    // by side: n classes leave row at n + 1, the index of the closing line.
    size_t row = 1;
    for (const zanRTTI *record = zanObject::root; record != nullptr; record = record->next, row++) {
        // This is an ASSERT because a listing that is too short would otherwise be indexed past
        // its end.
        ASSERT_LT(row, texts.size() - 1);
        const std::string parent = record->parent != nullptr ? record->parent->name : "(no parent)";
        EXPECT_EQ(std::string(record->name) + " " + parent + " " + std::to_string(record->id) + "\n",
                  texts[row].text);
    }
    EXPECT_EQ(texts.size() - 1, row);
    EXPECT_EQ("zanObject (no parent) 1\n", texts[row - 1].text);
    EXPECT_NE(std::string::npos, printed.Text().find("zanTestSquare zanTestPolygon "));

    zanObject::Shutdown();
    EXPECT_FALSE(zanObject::bInitialized);
}

TEST(RuntimeClass, ObjectsStreamThroughAnArchive) {
    zanTestSquare *square = static_cast<zanTestSquare *>(zanObject::Create("zanTestSquare"));
    ASSERT_NE(nullptr, square);
    square->side = 17;
    zanObject *sound = zanObject::Create("zanTestSound");

    zanArchive written;
    written.Init();
    // The operator returns the index of the block it wrote. A null object gives -1 and adds no
    // block, so the sound that follows gets index 1, not 2.
    EXPECT_EQ(0, written <<= square);
    EXPECT_EQ(-1, written <<= static_cast<zanObject *>(nullptr));
    EXPECT_EQ(1, written <<= sound);
    delete square;
    delete sound;

    // The stored block: the name with its zero, then the id.
    zanArchive first(written.GetChunk(0), static_cast<size_t>(written.GetOffset(1, nullptr)));
    ASSERT_TRUE(first.IsValid());
    // A block is itself a complete archive: the name, the id and the chunk that Serialize added.
    EXPECT_EQ(3, first.GetBlockCount());
    EXPECT_STREQ("zanTestSquare", reinterpret_cast<const char *>(first.GetChunk(0)));

    unsigned char *image = nullptr;
    int size = 0;
    written.ToRawData(&image, &size);
    zanArchive reader(image, static_cast<size_t>(size));
    ASSERT_TRUE(reader.IsValid());
    zanObject *read = nullptr;
    // The new object lands in the left operand, and the result tells whether there is one. The
    // caller owns it and has to delete it before the pointer is used for the next read.
    ASSERT_TRUE(read >>= reader);
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ("zanTestSquare", read->ClassName());
    EXPECT_EQ(17, static_cast<zanTestSquare *>(read)->side);
    delete read;
    ASSERT_TRUE(read >>= reader);
    EXPECT_STREQ("zanTestSound", read->ClassName());
    delete read;
    EXPECT_FALSE(read >>= reader); // no block left
    EXPECT_EQ(nullptr, read);
}

TEST(RuntimeClass, DamagedOrUnknownObjectBlocksGiveNull) {
    const unsigned char id[4] = {1, 0, 0, 0};
    const auto nestedWithName = [&](const char *name, int nameSize) {
        zanArchive nested;
        nested.Init();
        nested.AddChunk(reinterpret_cast<const unsigned char *>(name), nameSize);
        nested.AddChunk(id, 4);
        return nested;
    };
    // The sizes include the closing zero: 13 letters and the zero make 14 here, 12 and the zero
    // make 13 on the next line.
    zanArchive unknown = nestedWithName("zanTestCircle", 14);
    zanArchive abstract = nestedWithName("zanTestShape", 13);
    // Blocks are padded with zeros to 8 bytes: only a name filling its block has no end.
    zanArchive unterminated = nestedWithName("zanTestSoundXYZW", 16);
    // The class is known and can be created, but the id block that should follow the name is
    // absent.
    zanArchive nameOnly;
    nameOnly.Init();
    nameOnly.AddChunk(reinterpret_cast<const unsigned char *>("zanTestSquare"), 14);

    zanArchive written;
    written.Init();
    for (zanArchive *nested : {&unknown, &abstract, &unterminated, &nameOnly}) {
        unsigned char *image = nullptr;
        int size = 0;
        nested->ToRawData(&image, &size);
        written.AddChunk(image, size);
    }
    written.AddChunk(reinterpret_cast<const unsigned char *>("not an archive"), 15);

    // Blocks 0 to 3 are the nested archives in the order of the list above, and block 4 is the
    // plain text.
    for (int block = 0; block < 5; block++) {
        zanObject *read = reinterpret_cast<zanObject *>(&written); // must be overwritten
        EXPECT_FALSE(read >>= written) << block;
        EXPECT_EQ(nullptr, read) << block;
        // A refused block still counts as read, so a damaged object does not keep the next call
        // from reaching the block after it.
        EXPECT_EQ(block, written.GetCurrentBlock());
    }
}
