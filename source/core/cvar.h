// Console variables: named settings whose value is text, read by the engine through a typed
// cache (bool, int or float) or as the text itself. Every subsystem declares its settings as
// static zanCvar objects; each registers itself with the one manager (zan::cCvars) while static
// objects are constructed, so the command processor, the console's completion, the command
// line (-setvar) and config.cfg can find it by name. A cvar is declared where the code that
// reads it lives, which reads the object directly; other code reaches it through that
// declaration, and only the console, the menus' bindings and the scripts find it by name
// (zan::cCvars->Get("name"), never each tic).
//
//     zanCvar zanPlayerSettings::cvarHeadBob("g_headbob", CVF_BOOL | CVF_CONFIG, "1", "View bobbing");
//     if ( zanPlayerSettings::cvarHeadBob.GetBool() ) { ... }
//
// Saved cvars (CVF_CONFIG, not CVF_HIDDEN or CVF_READONLY) are written to config.cfg as `seta name "value"`
// lines in registration order. Main thread only; nothing is locked.
//
// A bound that protects the player (CVF_LIMIT: how long or how much a script may run or hold) is
// the player's alone to raise. While a configuration text from a package runs (its default.cfg
// and whatever that execs, between BeginPackageSettings and EndPackageSettings), a set by name
// above the engine's default is refused with a warning, and a lower value holds for the run but
// config.cfg keeps the value the player had: a mod removed takes its settings with it.
#pragma once

#include <cstdint>
#include <cstdio>

class zanStr;
template <class T> class zanArray;

enum cvarFlags_e : uint32_t {
    CVF_BOOL = 0x1, // the type bits only describe the setting: the reader picks the read
    CVF_INT = 0x2,
    CVF_FLOAT = 0x4,
    CVF_STRING = 0x8,
    CVF_CONFIG = 0x10,    // saved to config.cfg
    CVF_ALLOCATED = 0x20, // the object itself was created at run time; the manager deletes it
    CVF_HIDDEN = 0x40,    // not listed, completed, taken from "+name" words or saved
    CVF_READONLY = 0x80,  // only its owner's code sets it: by name (console, config files, the
                          // command line's -setvar and "+name") it warns and stays; never saved
    CVF_VIRTUAL = 0x100,  // the value lives elsewhere: reads call getValue, writes call setValue
    CVF_LIMIT = 0x200,    // a numeric bound a package may lower but never raise past its default
};

class zanCvar {
  public:
    using callback_t = void (*)(zanCvar &cvar);
    using getValue_t = const char *(*)(const zanCvar &cvar);
    using setValue_t = void (*)(zanCvar &cvar, const char *text);

    // A setting with the range 0 to 1.
    zanCvar(const char *name, uint32_t flags, const char *defaultValue, const char *description,
            callback_t callback = nullptr);
    // A setting with a range for the settings menus' sliders; no write clamps to it.
    zanCvar(const char *name, uint32_t flags, const char *defaultValue, float minValue, float maxValue,
            const char *description, callback_t callback = nullptr);
    // A computed setting: both functions are required (CVF_VIRTUAL is added).
    zanCvar(const char *name, uint32_t flags, getValue_t getValue, setValue_t setValue,
            const char *description);

    // A cvar leaves the manager when it goes, so a run-time or scoped cvar never dangles there.
    ~zanCvar();
    zanCvar(const zanCvar &) = delete;
    zanCvar &operator=(const zanCvar &) = delete;

    const char *GetName() const { return name; }
    const char *GetDescription() const { return description; }
    const char *GetDefault() const { return defaultValue; }
    uint32_t GetFlags() const { return flags; }
    float GetMin() const { return minValue; }
    float GetMax() const { return maxValue; }
    zanCvar *GetNext() const { return next; }

    const char *GetValue() const;
    bool GetBool() const;   // the text's integer value is above 0
    int GetInt() const;     // atoi of the text
    float GetFloat() const; // atof of the text, rounded to single precision

    // Copies the text, refreshes the cache for the type it holds and calls the change callback.
    void Set(const char *text);
    void Set(float value); // "%f": 0.5 becomes "0.500000"
    void Set(int value);   // "%i"

    // The text config.cfg keeps: the player's value while a package's lower one is in force.
    const char *GetSavedValue() const;

  private:
    friend class zanCvarManagerLocal;

    enum cacheType_e : int { CACHE_NONE = 0, CACHE_BOOL = 1, CACHE_INT = 2, CACHE_FLOAT = 4 };

    void Setup(const char *name, uint32_t flags, const char *defaultValue, float minValue, float maxValue,
               const char *description, callback_t callback, getValue_t get, setValue_t set);
    void SetNewStringValue(const char *text);
    void FreeStringValue();
    void FreePlayerValue();
    void FillCache(int type) const;

    const char *name = nullptr;
    char *value = nullptr;
    const char *description = nullptr;
    const char *defaultValue = nullptr;
    uint32_t flags = 0;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool valueAllocated = false;
    // While a package's value is in force: the player's own, which config.cfg keeps.
    char *playerValue = nullptr;
    zanCvar *next = nullptr;
    zanCvar *hashNext = nullptr;
    uint32_t hash = 0;
    callback_t callback = nullptr;
    getValue_t getValue = nullptr;
    setValue_t setValue = nullptr;
    mutable int cacheType = CACHE_NONE;
    mutable union {
        bool b;
        int i;
        float f;
    } cache = {};
};

// The manager's interface; its one implementation, zanCvarManagerLocal, is cvar.cpp's and is
// constant-initialised, so a cvar registers safely whichever file constructs it first.
class zanCvarManager {
  public:
    // Found ignoring case; of two cvars with one name the later registered is found.
    virtual zanCvar *Get(const char *name) = 0;

    // A missing name warns "Cvar_Set: variable %s not found"; a read-only cvar warns and keeps
    // its value.
    virtual void Set(const char *name, const char *text) = 0;
    virtual void Set(const char *name, float value) = 0;
    virtual void Set(const char *name, int value) = 0;

    // Prints and collects the non-hidden names that begin with the lower-cased prefix.
    virtual void AutoComplete(const char *prefix, zanArray<zanStr> &out) = 0;

    virtual void Register(zanCvar &cvar) = 0;
    virtual void Unregister(zanCvar &cvar) = 0;

    // One `seta name "value"` line per saved, non-hidden cvar, in registration order.
    virtual void WriteToFile(FILE *file) = 0;
    virtual void WriteToString(zanStr &out) = 0;

    // Applies the "-setvar name value ..." pairs of the command line; start-up runs it before
    // config.cfg, so the file wins for the cvars it names.
    virtual void Init() = 0;
    // Sets each non-hidden cvar named by a "+name value" pair of the command line.
    virtual void InitParams() = 0;
    // Deletes the cvars created at run time.
    virtual void Shutdown() = 0;
    // Puts the saved settings back to their defaults; run-time state such as zf_basepath stays.
    virtual void ResetToDefaults() = 0;

    // Brackets a configuration text that came from a package; calls nest, so whatever a package's
    // file execs counts as the package's too.
    virtual void BeginPackageSettings() = 0;
    virtual void EndPackageSettings() = 0;

    virtual zanCvar *GetFirst() const = 0;
    virtual int GetCount() const = 0;

    // The text a seta line carries for a value, and its inverse. Quotes, backslashes and
    // control characters become \\ and \xHH escapes, so every value reads back unchanged and
    // none can end the line or the quoted argument early.
    static void QuoteValue(const char *value, zanStr &out);
    static void UnquoteValue(const char *text, zanStr &out);

  protected:
    constexpr zanCvarManager() = default;
    // Never destroyed through the interface: the manager outlives every static cvar.
    ~zanCvarManager() = default;
};

namespace zan {
extern zanCvarManager *cCvars;

extern zanCvar cvarDeveloper; // "developer": developer prints, loose files preferred
extern zanCvar cvarBasePath;  // "zf_basepath": the folder every loose file lives under
} // namespace zan
