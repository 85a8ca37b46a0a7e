#include "core/cvar.h"

#include "core/cmd.h"
#include "core/commandLine.h"
#include "framework/array.h"
#include "framework/assertion.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "math/color.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

class zanCvarManagerLocal final : public zanCvarManager {
  public:
    constexpr zanCvarManagerLocal() = default;

    zanCvar *Get(const char *name) override;
    void Set(const char *name, const char *text) override;
    void Set(const char *name, float value) override;
    void Set(const char *name, int value) override;
    void AutoComplete(const char *prefix, zanArray<zanStr> &out) override;
    void Register(zanCvar &cvar) override;
    void Unregister(zanCvar &cvar) override;
    void WriteToFile(FILE *file) override;
    void WriteToString(zanStr &out) override;
    void Init() override;
    void InitParams() override;
    void Shutdown() override;
    void ResetToDefaults() override;
    void BeginPackageSettings() override { packageDepth++; }
    void EndPackageSettings() override;
    zanCvar *GetFirst() const override { return first; }
    int GetCount() const override { return count; }

  private:
    void BuildTable();
    void Link(zanCvar &cvar);
    void WriteLines(void (*write)(const char *line, void *target), void *target);
    void SetByName(zanCvar &cvar, const char *text);
    // A script bound set while a package's configuration runs: judged before it is taken.
    bool PackageBound(const zanCvar &cvar) const { return packageDepth > 0 && (cvar.flags & CVF_LIMIT) != 0; }

    zanCvar *first = nullptr;
    zanCvar *last = nullptr;
    int count = 0;
    zanCvar **table = nullptr;
    int tableSize = 0;
    int packageDepth = 0;
};

// Constant-initialised: cvars in files constructed before this one register into it safely. The
// first console variable constructed installs it (Setup), before main and before any wiring.
constinit static zanCvarManagerLocal cvarManagerLocal;
constinit zanCvarManager *zan::cCvars = nullptr;

// The log sink prints DPrintf lines only while this is on.
zanCvar zan::cvarDeveloper("developer", CVF_BOOL | CVF_CONFIG, "0", "Developer mode",
                           [](zanCvar &cvar) { zan::cLog->SetDeveloperMode(cvar.GetBool()); });

//
// zanCvar
//

zanCvar::zanCvar(const char *name, uint32_t flags, const char *defaultValue, const char *description,
                 callback_t callback) {
    Setup(name, flags, defaultValue, 0.0f, 1.0f, description, callback, nullptr, nullptr);
}

zanCvar::zanCvar(const char *name, uint32_t flags, const char *defaultValue, float minValue, float maxValue,
                 const char *description, callback_t callback) {
    Setup(name, flags, defaultValue, minValue, maxValue, description, callback, nullptr, nullptr);
}

zanCvar::zanCvar(const char *name, uint32_t flags, getValue_t get, setValue_t set, const char *description) {
    Setup(name, flags | CVF_VIRTUAL, "", 0.0f, 0.0f, description, nullptr, get, set);
}

zanCvar::~zanCvar() {
    zan::cCvars->Unregister(*this);
    FreeStringValue();
    FreePlayerValue();
}

void zanCvar::Setup(const char *cvarName, uint32_t flags, const char *defaultText, float minimum,
                    float maximum, const char *descriptionText, callback_t change, getValue_t get,
                    setValue_t set) {
    zanAssert(!(flags & CVF_VIRTUAL) || (get && set));

    name = cvarName != nullptr ? cvarName : "";
    this->flags = flags;
    defaultValue = defaultText;
    // Until the first change the value is the default text itself.
    value = const_cast<char *>(defaultText != nullptr ? defaultText : "");
    description = descriptionText != nullptr ? descriptionText : "";
    minValue = minimum;
    maxValue = maximum;
    valueAllocated = false;
    callback = change;
    getValue = get;
    setValue = set;
    cacheType = CACHE_NONE;
    cache.i = 0;
    next = nullptr;
    hashNext = nullptr;
    hash = zanStr::HashNoCase(name);
    if (zan::cCvars == nullptr) {
        zan::cCvars = &cvarManagerLocal;
    }
    zan::cCvars->Register(*this);
}

const char *zanCvar::GetValue() const {
    if (flags & CVF_VIRTUAL) {
        const char *text = getValue(*this);
        return text != nullptr ? text : "";
    }
    return value;
}

void zanCvar::FillCache(int type) const {
    cacheType = type;
    switch (type) {
    case CACHE_BOOL:
        cache.b = atoi(value) > 0;
        break;
    case CACHE_INT:
        cache.i = atoi(value);
        break;
    case CACHE_FLOAT:
        cache.f = static_cast<float>(atof(value));
        break;
    default:
        cacheType = CACHE_NONE;
        break;
    }
}

bool zanCvar::GetBool() const {
    if (flags & CVF_VIRTUAL) {
        return atoi(GetValue()) > 0;
    }
    if (cacheType != CACHE_BOOL) {
        FillCache(CACHE_BOOL);
    }
    return cache.b;
}

int zanCvar::GetInt() const {
    if (flags & CVF_VIRTUAL) {
        return atoi(GetValue());
    }
    if (cacheType != CACHE_INT) {
        FillCache(CACHE_INT);
    }
    return cache.i;
}

float zanCvar::GetFloat() const {
    if (flags & CVF_VIRTUAL) {
        return static_cast<float>(atof(GetValue()));
    }
    if (cacheType != CACHE_FLOAT) {
        FillCache(CACHE_FLOAT);
    }
    return cache.f;
}

void zanCvar::FreePlayerValue() {
    if (playerValue != nullptr) {
        zanFree(playerValue);
        playerValue = nullptr;
    }
}

const char *zanCvar::GetSavedValue() const {
    return playerValue != nullptr ? playerValue : GetValue();
}

void zanCvar::FreeStringValue() {
    if (valueAllocated) {
        zanFree(value);
        valueAllocated = false;
    }
    value = const_cast<char *>(defaultValue != nullptr ? defaultValue : "");
}

void zanCvar::SetNewStringValue(const char *text) {
    if (text == nullptr) {
        text = "";
    }
    if (flags & CVF_VIRTUAL) {
        if (zanCheck(setValue != nullptr)) {
            setValue(*this, text);
        }
        return;
    }

    // The new copy is made before the old one goes: the text may be the old copy itself
    // (cvar.Set(cvar.GetValue())) or point into it.
    const size_t length = strlen(text);
    char *copy = static_cast<char *>(zanMalloc(length + 1, zan::hb_static));
    memcpy(copy, text, length + 1);
    if (valueAllocated) {
        zanFree(value);
    }
    value = copy;
    valueAllocated = true;
    // Any new value is its setter's: only the package path puts the player's back afterwards.
    FreePlayerValue();

    if (cacheType != CACHE_NONE) {
        FillCache(cacheType);
    }
    if (callback != nullptr) {
        callback(*this);
    }
}

void zanCvar::Set(const char *text) {
    SetNewStringValue(text);
}

void zanCvar::Set(float number) {
    char text[64];
    zanStr::SNPrintf(text, sizeof(text), "%f", static_cast<double>(number));
    SetNewStringValue(text);
}

void zanCvar::Set(int number) {
    char text[16];
    zanStr::SNPrintf(text, sizeof(text), "%i", number);
    SetNewStringValue(text);
}

//
// zanCvarManagerLocal
//

void zanCvarManagerLocal::Register(zanCvar &cvar) {
    cvar.next = nullptr;
    if (last != nullptr) {
        last->next = &cvar;
    } else {
        first = &cvar;
    }
    last = &cvar;
    count++;
    // A cvar created after the first lookup is found like the static ones.
    if (table != nullptr) {
        if (count > 2 * tableSize) {
            BuildTable();
        } else {
            Link(cvar);
        }
    }
}

void zanCvarManagerLocal::Unregister(zanCvar &cvar) {
    zanCvar *previous = nullptr;
    for (zanCvar *walk = first; walk != nullptr; previous = walk, walk = walk->next) {
        if (walk != &cvar) {
            continue;
        }
        if (previous != nullptr) {
            previous->next = walk->next;
        } else {
            first = walk->next;
        }
        if (last == walk) {
            last = previous;
        }
        count--;
        break;
    }
    if (table != nullptr) {
        zanCvar **link = &table[cvar.hash % static_cast<uint32_t>(tableSize)];
        while (*link != nullptr && *link != &cvar) {
            link = &(*link)->hashNext;
        }
        if (*link == &cvar) {
            *link = cvar.hashNext;
        }
    }
    cvar.next = nullptr;
    cvar.hashNext = nullptr;
}

void zanCvarManagerLocal::Link(zanCvar &cvar) {
    zanCvar *&head = table[cvar.hash % static_cast<uint32_t>(tableSize)];
    cvar.hashNext = head;
    head = &cvar;
}

void zanCvarManagerLocal::BuildTable() {
    if (table != nullptr) {
        zanFree(table);
        table = nullptr;
    }
    tableSize = count > 0 ? count : 1;
    table = static_cast<zanCvar **>(
        zanCalloc(sizeof(zanCvar *) * static_cast<size_t>(tableSize), zan::hb_static));
    // A purge of the static zone clears the pointer, and the next lookup builds the table anew.
    zanSetCacheRef(&table);
    // Walked in registration order and pushed at the heads, so a later cvar of the same name
    // is found first.
    for (zanCvar *cvar = first; cvar != nullptr; cvar = cvar->next) {
        Link(*cvar);
    }
}

zanCvar *zanCvarManagerLocal::Get(const char *name) {
    if (name == nullptr) {
        return nullptr;
    }
    if (table == nullptr) {
        BuildTable();
    }
    const uint32_t hash = zanStr::HashNoCase(name);
    for (zanCvar *cvar = table[hash % static_cast<uint32_t>(tableSize)]; cvar != nullptr;
         cvar = cvar->hashNext) {
        if (!zanStr::Compare(cvar->name, name)) {
            return cvar;
        }
    }
    return nullptr;
}

// Whether a set by name may change the cvar. A read-only one belongs to the code that decided
// it: the base folder moved by a line of a package's default.cfg would send the configuration,
// saves and reports elsewhere.
static bool SettableByName(const zanCvar &cvar) {
    if (cvar.GetFlags() & CVF_READONLY) {
        zan::cLog->Warning("Cvar_Set: %s is read-only\n", cvar.GetName());
        return false;
    }
    return true;
}

// The cvar a Set by name changes; a name nobody registered warns.
static zanCvar *CvarToSet(zanCvarManager &cvars, const char *name) {
    zanCvar *cvar = cvars.Get(name);
    if (cvar == nullptr) {
        zan::cLog->Warning("Cvar_Set: variable %s not found\n", name != nullptr ? name : "");
        return nullptr;
    }
    return SettableByName(*cvar) ? cvar : nullptr;
}

// A bound's text read as the number it stands for; NaN for no number at all, which no
// comparison passes.
static double BoundNumber(const char *text) {
    char *end = nullptr;
    const double number = strtod(text != nullptr ? text : "", &end);
    return end != text ? number : std::nan("");
}

void zanCvarManagerLocal::SetByName(zanCvar &cvar, const char *text) {
    if (!PackageBound(cvar)) {
        cvar.Set(text);
        return;
    }
    // A mod that could raise how long or how much its own scripts may run would freeze or end
    // the game; lowering one only costs the mod itself. An empty text or 0 means the default.
    const char *const wanted = text != nullptr ? text : "";
    if (*wanted != '\0' && !(BoundNumber(wanted) <= BoundNumber(cvar.defaultValue))) {
        zan::cLog->Warning("Cvar_Set: %s stays %s: a package may not raise it above %s\n", cvar.name,
                           cvar.GetValue(), cvar.defaultValue);
        return;
    }
    const char *player = cvar.GetSavedValue();
    const size_t length = strlen(player);
    char *kept = static_cast<char *>(zanMalloc(length + 1, zan::hb_static));
    memcpy(kept, player, length + 1);
    cvar.Set(wanted);
    cvar.FreePlayerValue();
    cvar.playerValue = kept;
}

void zanCvarManagerLocal::Set(const char *name, const char *text) {
    if (zanCvar *cvar = CvarToSet(*this, name)) {
        SetByName(*cvar, text);
    }
}

void zanCvarManagerLocal::Set(const char *name, float number) {
    if (zanCvar *cvar = CvarToSet(*this, name)) {
        // Only a bound set from a package goes through the text, to be judged: every other value
        // keeps the number's own form.
        if (!PackageBound(*cvar)) {
            cvar->Set(number);
            return;
        }
        char text[64];
        zanStr::SNPrintf(text, sizeof(text), "%f", static_cast<double>(number));
        SetByName(*cvar, text);
    }
}

void zanCvarManagerLocal::Set(const char *name, int number) {
    if (zanCvar *cvar = CvarToSet(*this, name)) {
        if (!PackageBound(*cvar)) {
            cvar->Set(number);
            return;
        }
        char text[16];
        zanStr::SNPrintf(text, sizeof(text), "%i", number);
        SetByName(*cvar, text);
    }
}

void zanCvarManagerLocal::EndPackageSettings() {
    if (zanCheck(packageDepth > 0)) {
        packageDepth--;
    }
}

void zanCvarManagerLocal::AutoComplete(const char *prefix, zanArray<zanStr> &out) {
    if (prefix == nullptr || *prefix == '\0') {
        return;
    }
    zanStr lowered(prefix);
    lowered.ToLower();
    const size_t length = strlen(lowered.c_str());

    bool headerShown = false;
    for (zanCvar *cvar = first; cvar != nullptr; cvar = cvar->next) {
        if ((cvar->flags & CVF_HIDDEN) || strncmp(cvar->name, lowered.c_str(), length) != 0) {
            continue;
        }
        if (!headerShown) {
            zan::cLog->CPrintf(zanColor::cyan, "\nCvars:");
            headerShown = true;
        }
        zan::cLog->CPrintf(zanColor::green, "%s\n", cvar->name);
        out.Push(zanStr(cvar->name));
    }
}

static bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c - 'A' + 10;
}

void zanCvarManager::QuoteValue(const char *text, zanStr &out) {
    static const char digits[] = "0123456789abcdef";
    const char *value = text != nullptr ? text : "";
    // Exact unless something needs escaping.
    out.CheckSize(out.Length() + static_cast<int>(strlen(value)) + 1, true);
    for (const char *c = value; *c != '\0'; c++) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '"' || byte < 32) {
            // The command tokenizer can carry neither: a quote toggles quoting and control
            // characters end the command or are skipped.
            out += '\\';
            out += 'x';
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        } else {
            out += static_cast<char>(byte);
        }
    }
}

void zanCvarManager::UnquoteValue(const char *text, zanStr &out) {
    const char *c = text != nullptr ? text : "";
    // Unquoting never lengthens the text.
    out.CheckSize(out.Length() + static_cast<int>(strlen(c)) + 1, true);
    while (*c != '\0') {
        if (c[0] == '\\' && c[1] == '\\') {
            out += '\\';
            c += 2;
            continue;
        }
        if (c[0] == '\\' && c[1] == 'x' && IsHexDigit(c[2]) && IsHexDigit(c[3])) {
            const char byte = static_cast<char>(HexValue(c[2]) * 16 + HexValue(c[3]));
            if (byte != '\0') {
                out += byte;
                c += 4;
                continue;
            }
        }
        // Anything else is kept as typed: a hand-written "C:\games" stays itself.
        out += *c;
        c++;
    }
}

// The settings config.cfg keeps: saved ones that are not hidden.
static bool SavedToConfig(uint32_t flags) {
    return (flags & (CVF_CONFIG | CVF_HIDDEN | CVF_READONLY)) == CVF_CONFIG;
}

void zanCvarManagerLocal::WriteLines(void (*write)(const char *line, void *target), void *target) {
    for (zanCvar *cvar = first; cvar != nullptr; cvar = cvar->next) {
        if (!SavedToConfig(cvar->flags)) {
            continue;
        }
        zanStr quoted;
        QuoteValue(cvar->GetSavedValue(), quoted);
        // A command longer than the processor takes would drop every line after it when the
        // file is read back.
        const size_t counted = strlen("seta") + strlen(cvar->name) + strlen(quoted.c_str());
        if (counted >= static_cast<size_t>(zanCommand::MAX_STRING)) {
            zan::cLog->Warning("zanCvarManager::WriteToFile: value of %s is too long to save\n", cvar->name);
            continue;
        }
        zanStr line;
        line.CheckSize(static_cast<int>(counted) + 8, false);
        line = "seta ";
        line += cvar->name;
        line += " \"";
        line += quoted;
        line += "\"\n";
        write(line.c_str(), target);
    }
}

void zanCvarManagerLocal::WriteToFile(FILE *file) {
    if (file == nullptr) {
        return;
    }
    WriteLines([](const char *line, void *target) { fputs(line, static_cast<FILE *>(target)); }, file);
}

void zanCvarManagerLocal::WriteToString(zanStr &out) {
    // Room for every line whose value needs no escaping: "seta ", the name, the quoted value,
    // the quotes and the newline.
    int needed = out.Length() + 1;
    for (const zanCvar *cvar = first; cvar != nullptr; cvar = cvar->next) {
        if (SavedToConfig(cvar->flags)) {
            needed += static_cast<int>(strlen(cvar->name) + strlen(cvar->GetSavedValue())) + 9;
        }
    }
    out.CheckSize(needed, true);
    WriteLines([](const char *line, void *target) { *static_cast<zanStr *>(target) += line; }, &out);
}

void zanCvarManagerLocal::Init() {
    // Every -setvar on the command line is read, each up to the next switch: a launcher or a test
    // may give each setting a -setvar of its own.
    const int argc = zan::cCommandLine->GetArgc();
    for (int position = 1; position < argc; position++) {
        const char *word = zan::cCommandLine->GetArgv(position);
        if (word == nullptr || zanStr::Compare(word, "-setvar")) {
            continue;
        }
        int i = position + 1;
        for (; i < argc; i += 2) {
            const char *name = zan::cCommandLine->GetArgv(i);
            if (name == nullptr || name[0] == '-') {
                break;
            }
            const char *text = zan::cCommandLine->GetArgv(i + 1);
            if (text == nullptr) {
                zan::cLog->Warning("zanCvarManager::Init: -setvar %s has no value\n", name);
                break;
            }
            Set(name, text);
        }
        position = i - 1;
    }
    zan::cLog->Printf("Cvar System Initialized\n");
}

void zanCvarManagerLocal::InitParams() {
    for (zanCvar *cvar = first; cvar != nullptr; cvar = cvar->next) {
        if (cvar->flags & CVF_HIDDEN) {
            continue;
        }
        char word[512];
        zanStr::SNPrintf(word, sizeof(word), "+%s", cvar->name);
        const int position = zan::cCommandLine->CheckParam(word);
        if (position == 0) {
            continue;
        }
        const char *text = zan::cCommandLine->GetArgv(position + 1);
        if (text == nullptr) {
            zan::cLog->Warning("zanCvarManager::InitParams: %s has no value\n", word);
            continue;
        }
        if (SettableByName(*cvar)) {
            cvar->Set(text);
        }
    }
}

void zanCvarManagerLocal::Shutdown() {
    zan::cLog->Printf("Shutting down cvar system\n");
    zanCvar *cvar = first;
    while (cvar != nullptr) {
        zanCvar *following = cvar->next;
        if (cvar->flags & CVF_ALLOCATED) {
            delete cvar;
        }
        cvar = following;
    }
}

void zanCvarManagerLocal::ResetToDefaults() {
    // Only what config.cfg stores is user configuration; run-time state (zf_basepath above all,
    // the folder config, saves and screenshots go to) and computed settings keep their values.
    for (zanCvar *cvar = first; cvar != nullptr; cvar = cvar->next) {
        if ((cvar->flags & (CVF_CONFIG | CVF_HIDDEN | CVF_VIRTUAL | CVF_READONLY)) != CVF_CONFIG) {
            continue;
        }
        if (cvar->defaultValue != nullptr) {
            cvar->Set(cvar->defaultValue);
        }
    }
}

//
// Console commands
//

static void FCmd_listvars() {
    zan::cLog->CPrintf(zanColor::green, "Available cvars:\n");
    for (zanCvar *cvar = zan::cCvars->GetFirst(); cvar != nullptr; cvar = cvar->GetNext()) {
        if (!(cvar->GetFlags() & CVF_HIDDEN)) {
            zan::cLog->CPrintf(zanColor::cyan, "%s\n", cvar->GetName());
        }
    }
}

static void FCmd_seta() {
    if (zan::cCommands->GetArgc() < 2) {
        return;
    }
    // The arguments are copied out first: a change callback may run command text.
    const zanStr name(zan::cCommands->GetArgv(1));
    zanStr text;
    zanCvarManager::UnquoteValue(zan::cCommands->GetArgv(2), text);
    zan::cCvars->Set(name.c_str(), text.c_str());
}

static zanCommandItem cmd_listvars("listvars", FCmd_listvars);
static zanCommandItem cmd_seta("seta", FCmd_seta);
