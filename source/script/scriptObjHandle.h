// The script type "ref": a handle that can hold any script object, whatever its class. Scripts
// cast it back to the class they expect; a script binding's handle also names the game object that
// owns the script object (m_pOwner), which handles a script makes leave at zero.
//
//     ref @r = enemy;                        // holds one reference on the object
//     Enemy @e = cast<Enemy>(r);             // null unless the object is (or derives from) Enemy
//
// The held object is counted through the engine of its type; releasing zeroes all three words.
// Main thread only.
#pragma once

class asIScriptEngine;
class asITypeInfo;

class zanScriptObjHandle {
  public:
    zanScriptObjHandle() = default;
    zanScriptObjHandle(const zanScriptObjHandle &other);
    // Adds a reference when both are set.
    zanScriptObjHandle(void *object, asITypeInfo *type);
    // As the assignment from any value.
    zanScriptObjHandle(void *value, int typeId);
    ~zanScriptObjHandle();

    zanScriptObjHandle &operator=(const zanScriptObjHandle &other);
    // No change when the object is already held; otherwise releases it and holds the new pair.
    void Set(void *object, asITypeInfo *type);
    // A null handle (type id 0), a handle or an object, as a script's "?&in" gives it.
    void AssignAny(void *value, int typeId);
    // The held object as a handle of the type id's class, one reference added; null when it is
    // neither of that class nor derived from it.
    void Cast(void **outHandle, int typeId) const;

    // All three words.
    bool operator==(const zanScriptObjHandle &other) const;
    bool operator!=(const zanScriptObjHandle &other) const { return !(*this == other); }
    // Whether the object a script passes is the one held (type and owner are not compared).
    bool HoldsObject(void *value, int typeId) const;

    void AddRefHandle();
    // Releases the object and zeroes all three words, the owner included.
    void ReleaseHandle();
    asITypeInfo *GetType() const { return m_pType; }

    // Registers "ref" with its behaviours and methods.
    static void Init(asIScriptEngine *engine);

    void *m_pOwner = nullptr; // the owning game object of a binding's handle; zero otherwise
    void *m_pRef = nullptr;
    asITypeInfo *m_pType = nullptr;
};
