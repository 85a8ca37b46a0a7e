/*
 * Keeps the registry of runtime classes and uses it to create, test and stream objects by class
 * name. Each registered record takes the next id and is pushed onto two lists: the list of all
 * classes, which starts at root, and the bucket of its name's hash, which Get searches. The parent
 * pointers form a third chain, which the ancestry tests climb. Streaming rests on the same lookup:
 * an object is written as its class name, id and data, and reading finds the name's factory,
 * creates the object and hands it the data.
 */
#include "core/object.h"

#include "core/archive.h"
#include "core/cmd.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "math/color.h"

#include <cstdint>
#include <cstring>

// All constant-initialised: a class registered from a file constructed before this one must
// find the list, the buckets and zanObject's record already in place.
constinit zanRTTI zanObject::info("zanObject", static_cast<zanRTTI::create_t>(&zanObject::Create));
// Holds the last id given out. It starts at zanObject's own 1 and is raised before use, so the
// first class to register gets 2.
constinit int zanObject::roverID = 1;
constinit zanRTTI *zanObject::root = &zanObject::info;
constinit bool zanObject::bInitialized = false;
constinit zanRTTI *zanRTTI::hashChains[zanRTTI::NUM_HASH_CHAINS] = {};
constinit bool zanRTTI::baseLinked = false;

// The cast to unsigned comes before the remainder, so the index stays within 0 to NUM_HASH_CHAINS
// - 1.
static unsigned HashChainOf(const char *name) {
    return static_cast<unsigned>(zanStr::Hash(name)) % zanRTTI::NUM_HASH_CHAINS;
}

// zanObject's record is the oldest of its bucket; it joins the bucket at the first
// registration or lookup, whichever comes first.
void zanRTTI::LinkBaseRecord() {
    // Linking the record twice would close its bucket into a ring, and a lookup of an unknown name
    // there would not end.
    if (baseLinked) {
        return;
    }
    baseLinked = true;
    zanRTTI &base = zanObject::info;
    zanRTTI *&chain = hashChains[HashChainOf(base.name)];
    base.hashNext = chain;
    chain = &base;
}

// The initialisers read the old root into next before the body makes this record the new root; the
// other order would link the record to itself.
zanRTTI::zanRTTI(const char *className, zanRTTI *parentRecord, create_t factory)
    : create(factory), id(++zanObject::roverID), name(className), next(zanObject::root), parent(parentRecord),
      hashNext(nullptr), depthPlusOne(0) {
    LinkBaseRecord();
    zanObject::root = this;
    zanRTTI *&chain = hashChains[HashChainOf(name)];
    // New records go in front, so of two records with one name Get finds the one registered later.
    hashNext = chain;
    chain = this;
}

// The name is looked up once and the climb then compares ids, so the cost of comparing strings
// does not grow with the depth.
bool zanRTTI::InstanceOf(const char *className) const {
    const zanRTTI *wanted = zanObject::Get(className);
    if (wanted == nullptr) {
        return false;
    }
    for (const zanRTTI *record = this; record != nullptr; record = record->parent) {
        if (record->id == wanted->id) {
            return true;
        }
    }
    return false;
}

// A record whose parent is not constructed yet reads as a parentless one with id 0, so a chain
// counts only when it ends at zanObject's record.
int zanRTTI::CountDepth() const {
    // A class two steps below zanObject counts 2 and stores 3, because a stored 0 means not
    // counted.
    int count = 0;
    const zanRTTI *walk = this;
    for (; walk->parent != nullptr; walk = walk->parent) {
        count++;
    }
    // The -1 is not stored, so a later call counts again once the chain is complete.
    if (walk != &zanObject::info) {
        return -1;
    }
    depthPlusOne.store(count + 1, std::memory_order_relaxed);
    return count;
}

zanRTTI *zanObject::Get(const char *name) {
    if (name == nullptr) {
        return nullptr;
    }
    zanRTTI::LinkBaseRecord();
    for (zanRTTI *record = zanRTTI::hashChains[HashChainOf(name)]; record != nullptr;
         record = record->hashNext) {
        // Different names can share a bucket, so the hash alone does not decide.
        if (strcmp(record->name, name) == 0) {
            return record;
        }
    }
    return nullptr;
}

zanObject *zanObject::Create(const char *name) {
    const zanRTTI *record = Get(name);
    if (record == nullptr || record->create == nullptr) {
        return nullptr;
    }
    return record->create();
}

// Expects a record that is not null; InstanceOf checks that before it comes here.
bool zanObject::InstanceOfByWalk(const zanRTTI *walk, const zanRTTI *record) {
    for (; walk != nullptr; walk = walk->parent) {
        if (walk->id == record->id) {
            return true;
        }
    }
    return false;
}

// An unknown name gives a null record, which the record test answers with false.
bool zanObject::InstanceOf(const zanStr &name) const {
    return InstanceOf(Get(name.c_str()));
}

const char *zanObject::ClassName() const {
    return GetInfo()->name;
}

zanStr zanObject::ClassString() const {
    return zanStr(ClassName());
}

const char *zanObject::SuperName() const {
    const zanRTTI *parent = GetInfo()->parent;
    return parent != nullptr ? parent->name : nullptr;
}

zanStr zanObject::SuperString() const {
    const char *super = SuperName();
    return super != nullptr ? zanStr(super) : zanStr();
}

void *zanObject::operator new(size_t size) {
    return zanCalloc(size, zan::hb_object);
}

void zanObject::operator delete(void *pointer) {
    zanFree(pointer);
}

void zanObject::ListClasses() {
    zan::cLog->CPrintf(zanColor::green, "-------------- Runtime Classes ---------------\n");
    for (const zanRTTI *record = root; record != nullptr; record = record->next) {
        const char *parentName = record->parent != nullptr ? record->parent->name : "(no parent)";
        zan::cLog->Printf("%s %s %i\n", record->name, parentName, record->id);
    }
    zan::cLog->CPrintf(zanColor::green, "----------------------------------------------\n\n");
}

void zanObject::Init() {
    bInitialized = true;
    zan::cCommands->Add("listRuntimeClasses", ListClasses);
    zan::cLog->Printf("Runtime Object Initialized\n");
}

// The records stay linked, so Get and Create go on working.
void zanObject::Shutdown() {
    bInitialized = false;
}

int operator<<=(zanArchive &archive, zanObject *object) {
    if (object == nullptr) {
        return -1;
    }
    const zanRTTI *record = object->GetInfo();
    zanArchive nested;
    nested.Init();
    // The length includes the closing 0, which the reader looks for.
    nested.AddChunk(reinterpret_cast<const unsigned char *>(record->name),
                    static_cast<int>(strlen(record->name) + 1));
    const uint32_t id = static_cast<uint32_t>(record->id);
    // Lowest byte first whatever the machine's byte order: id 300 is written as 44, 1, 0, 0.
    const unsigned char idBytes[4] = {static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8),
                                      static_cast<unsigned char>(id >> 16),
                                      static_cast<unsigned char>(id >> 24)};
    nested.AddChunk(idBytes, 4);
    object->Serialize(nested);

    unsigned char *image = nullptr;
    int size = 0;
    nested.ToRawData(&image, &size);
    return archive.AddChunk(image, size);
}

bool operator>>=(zanObject *&object, zanArchive &archive) {
    object = nullptr;
    const int block = archive.GetCurrentBlock() + 1;
    if (block < 0 || block >= archive.GetBlockCount()) {
        return false;
    }
    int size = 0;
    unsigned char *chunk = archive.GetChunk(block, &size);
    if (chunk == nullptr || size <= 0) {
        return false;
    }
    // Saves are loose, user-writable files: the nested image and the name are checked before
    // anything trusts them.
    zanArchive nested(chunk, static_cast<size_t>(size));
    // The name and the id are the two blocks that the writer adds before Serialize runs.
    if (!nested.IsValid() || nested.GetBlockCount() < 2) {
        return false;
    }
    int nameSize = 0;
    const char *name = reinterpret_cast<const char *>(nested.GetChunk(0, &nameSize));
    // Without a 0 inside the block, the lookup's hash and strcmp would read past its end.
    if (name == nullptr || nameSize <= 0 || memchr(name, '\0', static_cast<size_t>(nameSize)) == nullptr) {
        return false;
    }
    // The stored id is not needed: ids are a property of the build, names are not.
    nested.GetChunk(1);
    object = zanObject::Create(name);
    if (object == nullptr) {
        return false;
    }
    // The name and id blocks have been read, so Deserialize goes on with what Serialize added. It
    // returns nothing: true means that the object was created.
    object->Deserialize(nested);
    return true;
}
