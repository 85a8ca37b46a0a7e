// Runtime classes: objects the engine creates from data by class name (actors, effects,
// pickups, trails, menus and their items, render models) derive from zanObject, and each class
// registers one static record (zanRTTI) holding its name, its parent's record and a factory.
// The registry finds a class by name and tells whether an object belongs to a class or one of
// its subclasses, without the language's own type information. Objects live zero-filled in the
// "object" heap zone.
//
//     class zanActor : public zanWorldObject {
//         ZAN_DECLARE_CLASS( zanActor );
//         ...
//     };
//     ZAN_DEFINE_CLASS( zanActor, zanWorldObject );          // in zanActor's source file
//     ZAN_DEFINE_ABSTRACT_CLASS( zanMenuObject, zanObject ); // Create() gives null
//
//     zanObject *object = zanObject::Create( "zanActor" );
//     if ( object->InstanceOf( &zanWorldObject::info ) ) { ... }
//
// Records register while static objects are constructed, in link order, so class ids are the
// same on every build; zanObject's record comes first with id 1.
#pragma once

#include <atomic>
#include <cstddef>

class zanObject;
class zanStr;
class zanArchive;

class zanRTTI {
  public:
    using create_t = zanObject *(*)();

    zanRTTI(const char *name, zanRTTI *parent, create_t create);
    // zanObject's own record: in place before any static constructor runs, so it is id 1
    // whatever file registers a class first.
    constexpr zanRTTI(const char *baseName, create_t baseCreate)
        : create(baseCreate), id(1), name(baseName), next(nullptr), parent(nullptr), hashNext(nullptr),
          depthPlusOne(0) {}

    // The same class only (no ancestry).
    bool InstanceOf(const zanRTTI *record) const { return record != nullptr && record->id == id; }
    // This class or one of its ancestors carries the name; false for null or an unknown name.
    bool InstanceOf(const char *name) const;
    // The number of ancestors up to zanObject (0 for zanObject), or -1 while an ancestor's record
    // is not constructed yet (static start-up). Counted once, then kept: a finished chain never
    // changes.
    int Depth() const {
        const int known = depthPlusOne.load(std::memory_order_relaxed);
        return known > 0 ? known - 1 : CountDepth();
    }

    static void Init() {}
    static void Destroy() {}

    static constexpr int NUM_HASH_CHAINS = 127;
    static zanRTTI *hashChains[NUM_HASH_CHAINS];

  private:
    friend class zanObject;
    static void LinkBaseRecord();
    int CountDepth() const;
    static bool baseLinked;

  public:
    create_t create;
    int id;
    const char *name;
    zanRTTI *next;
    zanRTTI *parent;
    zanRTTI *hashNext;

  private:
    // 0 until counted, which is also what a record not yet constructed holds (static storage
    // starts zero-filled). Atomic only so that a first count from two threads is no race.
    mutable std::atomic<int> depthPlusOne;
};

class zanObject {
  public:
    virtual const zanRTTI *GetInfo() const { return &info; }
    virtual ~zanObject() = default;
    virtual void Serialize(zanArchive &) {}
    virtual void Deserialize(zanArchive &) {}

    // Exact, case-sensitive name; null for null or an unknown name.
    static zanRTTI *Get(const char *name);
    // The factory's object, or null when no class has the name or the class is abstract.
    static zanObject *Create(const char *name);
    // zanObject's own factory: the base cannot be created.
    static zanObject *Create() { return nullptr; }

    // Asked of every object that collision and the object lists meet, so it is inline: the
    // ancestor of the record's depth is the only one that can be the record.
    bool InstanceOf(const zanRTTI *record) const {
        if (record == nullptr) {
            return false;
        }
        const zanRTTI *walk = GetInfo();
        const int have = walk->Depth();
        const int wanted = record->Depth();
        if (have < 0 || wanted < 0) {
            return InstanceOfByWalk(walk, record);
        }
        if (have < wanted) {
            return false;
        }
        for (int d = have; d > wanted; d--) {
            walk = walk->parent;
        }
        return walk->id == record->id;
    }
    bool InstanceOf(const zanStr &name) const;

    const char *ClassName() const;
    zanStr ClassString() const;
    const char *SuperName() const; // null for zanObject
    zanStr SuperString() const;    // empty for zanObject

    static void *operator new(size_t size);
    static void operator delete(void *pointer);

    // Start-up: adds "listRuntimeClasses" and prints "Runtime Object Initialized".
    static void Init();
    static void Shutdown();
    static void ListClasses();

    static zanRTTI info;
    static int roverID;
    static zanRTTI *root;
    static bool bInitialized;

  private:
    // The walk up the whole chain, for a chain whose records are not all constructed yet.
    static bool InstanceOfByWalk(const zanRTTI *walk, const zanRTTI *record);
};

// Object streaming: one block holding a nested archive of the class name (with its zero), the
// class id (4 bytes, read back and ignored) and whatever Serialize adds. A null object adds
// nothing (-1); otherwise the index of the block.
int operator<<=(zanArchive &archive, zanObject *object);
// Reads the block after the archive's current block, which becomes current, creates an object
// of the named class and lets its Deserialize read the rest. A damaged block, a name no class
// has or an abstract class gives a null object and false.
bool operator>>=(zanObject *&object, zanArchive &archive);

// Declares a class's record, factory and GetInfo; ZAN_DEFINE_CLASS defines them beside the
// class's code.
#define ZAN_DECLARE_CLASS(className)                                                                         \
  public:                                                                                                    \
    static zanRTTI info;                                                                                     \
    static zanObject *Create();                                                                              \
    const zanRTTI *GetInfo() const override {                                                                \
        return &info;                                                                                        \
    }                                                                                                        \
                                                                                                             \
  private:

#define ZAN_DEFINE_CLASS(className, parentName)                                                              \
    zanObject *className::Create() {                                                                         \
        return new className;                                                                                \
    }                                                                                                        \
    zanRTTI className::info(#className, &parentName::info, className::Create)

#define ZAN_DEFINE_ABSTRACT_CLASS(className, parentName)                                                     \
    zanObject *className::Create() {                                                                         \
        return nullptr;                                                                                      \
    }                                                                                                        \
    zanRTTI className::info(#className, &parentName::info, className::Create)
