#include "core/cmd.h"

#include "core/coreWiring.h"
#include "core/cvar.h"
#include "core/inputAction.h"
#include "framework/array.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "math/color.h"

#include <cstdlib>
#include <cstring>

class zanCommandLocal final : public zanCommand {
  public:
    constexpr zanCommandLocal() = default;

    void Execute(const char *text, int owner = 0) override;
    textProblem_e Check(const char *text) override;
    int GetArgc() const override { return argc; }
    const char *GetArgv(int index) const override;
    int GetOwner() const override { return owner; }
    void Add(const char *name, commandFunction_t function) override;
    bool Verify(const char *name) override;
    bool Run() override;
    void ClearArgv() override;
    bool AutoComplete(const char *prefix, zanArray<zanStr> &out) override;
    zanCommandItem *GetFunctions() const override { return first; }
    void RegisterCommand(zanCommandItem &item) override;

    // Frees the items Add created; registered with atexit below.
    static void FreeAllocated();

  private:
    void RunCommand();
    // Execute's scan of the text; with run false it only looks for the problem, and the
    // argument table stays as it is.
    textProblem_e Scan(const char *text, size_t length, int executeOwner, bool run);
    zanCommandItem *Find(const char *name) const;

    int argc = 0;
    char argv[MAX_ARGS][MAX_STRING] = {};
    int owner = 0;
    int depth = 0;
    zanCommandItem *first = nullptr;
    zanCommandItem *last = nullptr;
};

// Constant-initialised: command items in files constructed before this one register safely.
constinit static zanCommandLocal commandLocal;
zanCommand *zan::cCommands = nullptr;

zanCommand &zanCore::Commands() {
    return commandLocal;
}

//
// zanCommandItem
//

zanCommandItem::zanCommandItem(const char *itemName, commandFunction_t itemFunction) {
    Setup(itemName, itemFunction);
}

void zanCommandItem::Setup(const char *itemName, commandFunction_t itemFunction) {
    name = itemName != nullptr ? itemName : "";
    function = itemFunction;
    allocated = false;
    next = nullptr;
    // Straight into the one table: the items of other files register before main, before the
    // wiring puts the table behind zan::cCommands.
    commandLocal.RegisterCommand(*this);
}

//
// zanCommandLocal
//

void zanCommandLocal::RegisterCommand(zanCommandItem &item) {
    item.next = nullptr;
    if (last != nullptr) {
        last->next = &item;
    } else {
        first = &item;
    }
    last = &item;
}

const char *zanCommandLocal::GetArgv(int index) const {
    if (index < 0 || index >= argc) {
        return "";
    }
    return argv[index];
}

void zanCommandLocal::ClearArgv() {
    // Only the slots in use hold text: a slot reads empty once its first byte is 0, and
    // clearing all 64 KiB for every command would cost every key binding and config line.
    for (int i = 0; i < argc; i++) {
        argv[i][0] = '\0';
    }
    argc = 0;
}

zanCommandItem *zanCommandLocal::Find(const char *name) const {
    for (zanCommandItem *item = first; item != nullptr; item = item->next) {
        if (!zanStr::Compare(item->name, name)) {
            return item;
        }
    }
    return nullptr;
}

bool zanCommandLocal::Run() {
    if (argc == 0) {
        return false;
    }
    zanCommandItem *item = Find(argv[0]);
    if (item == nullptr) {
        return false;
    }
    if (item->function != nullptr) {
        item->function();
    }
    return true;
}

void zanCommandLocal::RunCommand() {
    if (argc == 0) {
        return;
    }
    if (Run()) {
        return;
    }
    zanCvar *cvar = zan::cCvars->Get(argv[0]);
    if (cvar != nullptr) {
        if (argc == 1) {
            const char *defaultText = cvar->GetDefault() != nullptr ? cvar->GetDefault() : "";
            zan::cLog->Printf("%s: %s (%s) - %s\n", cvar->GetName(), cvar->GetValue(), defaultText,
                              cvar->GetDescription());
        } else {
            zan::cCvars->Set(argv[0], argv[1]);
        }
        return;
    }
    zan::cLog->Warning("Unknown command: %s\n", argv[0]);
}

void zanCommandLocal::Execute(const char *text, int executeOwner) {
    if (text == nullptr) {
        return;
    }
    if (depth >= MAX_DEPTH) {
        zan::cLog->Warning("zanCommand::Execute: commands nested too deeply (%i limit)\n", MAX_DEPTH);
        return;
    }

    // The text is copied before the table is cleared: it may be one of the arguments of the
    // handler running it. Most texts are one line and fit the local buffer; a config file
    // takes a copy of its own.
    const size_t length = strlen(text);
    char localCopy[MAX_STRING];
    char *copy = length < sizeof(localCopy) ? localCopy : static_cast<char *>(malloc(length + 1));
    if (copy == nullptr) {
        zan::cLog->Error("zanCommand::Execute: failed on allocation of %zu bytes", length + 1);
    }
    memcpy(copy, text, length + 1);
    // Given back however the text ends, also when a handler's error unwinds through here.
    struct leave_t {
        int &depth;
        char *copy;
        const char *localCopy;
        ~leave_t() {
            depth--;
            if (copy != localCopy) {
                free(copy);
            }
        }
    };
    depth++;
    const leave_t leave{depth, copy, localCopy};
    const textProblem_e problem = Scan(copy, length, executeOwner, true);
    if (problem != TEXT_COMPLETE) {
        zan::cLog->Warning("%s", ProblemText(problem).c_str());
    }
}

zanCommand::textProblem_e zanCommandLocal::Check(const char *text) {
    if (text == nullptr) {
        return TEXT_COMPLETE;
    }
    return Scan(text, strlen(text), owner, false);
}

zanStr zanCommand::ProblemText(textProblem_e problem) {
    switch (problem) {
    case TEXT_INCOMPLETE_QUOTE:
        return zanStr("Command contains incomplete quote\n");
    case TEXT_TOO_LONG:
        return zanStr::Format("Command string is too long (%i limit)\n", MAX_STRING);
    case TEXT_COMPLETE:
        break;
    }
    return zanStr();
}

zanCommand::textProblem_e zanCommandLocal::Scan(const char *text, size_t length, int executeOwner, bool run) {
    if (run) {
        ClearArgv();
        owner = executeOwner;
    }

    bool quoted = false;
    bool inArgument = false;
    int storedInCommand = 0;
    int argumentLength = 0;
    const auto endCommand = [&]() {
        if (run) {
            // A handler may have run text of its own meanwhile; the owner is this text's again.
            owner = executeOwner;
            RunCommand();
            ClearArgv();
        }
        quoted = false;
        inArgument = false;
        storedInCommand = 0;
    };

    textProblem_e problem = TEXT_COMPLETE;
    for (size_t i = 0;; i++) {
        const char c = i < length ? text[i] : '\0';
        if (i >= length || c == '\n') {
            if (quoted) {
                problem = TEXT_INCOMPLETE_QUOTE;
                break;
            }
            endCommand();
            if (i >= length) {
                break;
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && c == ' ') {
            inArgument = false;
            continue;
        }
        if (!quoted && c == ';') {
            endCommand();
            continue;
        }
        if (static_cast<unsigned char>(c) < 32) {
            continue;
        }
        if (storedInCommand >= MAX_STRING - 1) {
            problem = TEXT_TOO_LONG;
            break;
        }
        storedInCommand++;
        if (!run) {
            continue;
        }
        if (!inArgument) {
            inArgument = true;
            // Arguments past the table are dropped; their characters still count.
            if (argc < MAX_ARGS) {
                argc++;
                argumentLength = 0;
            } else {
                argumentLength = -1;
            }
        }
        if (argumentLength >= 0) {
            argv[argc - 1][argumentLength++] = c;
            argv[argc - 1][argumentLength] = '\0';
        }
    }

    if (run) {
        ClearArgv();
    }
    return problem;
}

bool zanCommandLocal::Verify(const char *name) {
    if (zan::cCvars->Get(name) != nullptr) {
        zan::cLog->Warning("Cmd_AddCommand: %s already defined as a var\n", name);
        return false;
    }
    for (zanCommandItem *item = first; item != nullptr; item = item->next) {
        if (!zanStr::CompareCase(item->name, name)) {
            zan::cLog->Warning("Cmd_AddCommand: %s already defined\n", name);
            return false;
        }
    }
    if (zan::cActions != nullptr && zan::cActions->ActionExists(name)) {
        zan::cLog->Warning("%s is already added as an action\n", name);
        return false;
    }
    return true;
}

void zanCommandLocal::Add(const char *name, commandFunction_t function) {
    if (name == nullptr || !Verify(name)) {
        return;
    }
    zanCommandItem *item = new zanCommandItem();
    item->name = name;
    item->function = function;
    item->allocated = true;
    RegisterCommand(*item);
}

void zanCommandLocal::FreeAllocated() {
    zanCommandLocal &processor = commandLocal;
    zanCommandItem *previous = nullptr;
    zanCommandItem *item = processor.first;
    while (item != nullptr) {
        zanCommandItem *following = item->next;
        if (item->allocated) {
            if (previous != nullptr) {
                previous->next = following;
            } else {
                processor.first = following;
            }
            if (processor.last == item) {
                processor.last = previous;
            }
            delete item;
        } else {
            previous = item;
        }
        item = following;
    }
}

bool zanCommandLocal::AutoComplete(const char *prefix, zanArray<zanStr> &out) {
    if (prefix == nullptr || *prefix == '\0') {
        return false;
    }
    const size_t length = strlen(prefix);
    bool found = false;
    for (zanCommandItem *item = first; item != nullptr; item = item->next) {
        if (strncmp(item->name, prefix, length) != 0) {
            continue;
        }
        if (!found) {
            zan::cLog->CPrintf(zanColor::cyan, "\nCommands:\n");
            found = true;
        }
        zan::cLog->CPrintf(zanColor::green, "%s\n", item->name);
        out.Push(zanStr(item->name));
    }
    return found;
}

//
// Console commands
//

static void FCmd_listcmds() {
    zan::cLog->CPrintf(zanColor::green, "Available commands:\n");
    int total = 0;
    for (zanCommandItem *item = zan::cCommands->GetFunctions(); item != nullptr; item = item->GetNext()) {
        zan::cLog->CPrintf(zanColor::cyan, "%s\n", item->GetName());
        total++;
    }
    zan::cLog->CPrintf(zanColor::green, "%i commands\n", total);
}

static zanCommandItem cmd_listcmds("listcmds", FCmd_listcmds);

// The processor has no destructor of its own: it must outlive every static item. The items
// created at run time are freed at exit instead.
static const int freeAllocatedAtExit = atexit(zanCommandLocal::FreeAllocated);
