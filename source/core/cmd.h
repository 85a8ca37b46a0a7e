// The command processor: turns command text (the console's input line, key bindings,
// config.cfg and default.cfg, menus) into calls. It splits the text into commands and
// arguments, runs the console command named by the first word, or else shows or sets the
// console variable of that name. Commands are static zanCommandItem objects declared beside
// the code they serve; handlers are free functions named FCmd_ plus the command that read
// their arguments from zan::cCommands:
//
//     static void FCmd_quit() { zan::cSystem->Shutdown(); }
//     static zanCommandItem cmd_quit("quit", FCmd_quit);
//
//     static void FCmd_echo() {
//         if ( zan::cCommands->GetArgc() > 1 ) { zan::cLog->Printf( "%s\n", zan::cCommands->GetArgv( 1 )
//         ); }
//     }
//
// The argument table is shared: a handler's argument pointers are valid until the next
// command runs. Main thread only.
#pragma once

#include <cstddef>

class zanStr;
template <class T> class zanArray;

using commandFunction_t = void (*)();

class zanCommandItem {
  public:
    // Appends the command to the processor's list; static items need no constructor to have
    // run in the processor first.
    zanCommandItem(const char *name, commandFunction_t function);
    void Setup(const char *name, commandFunction_t function);

    const char *GetName() const { return name; }
    zanCommandItem *GetNext() const { return next; }

  private:
    friend class zanCommand;
    zanCommandItem() = default;

    const char *name = nullptr;
    zanCommandItem *next = nullptr;
    commandFunction_t function = nullptr;
    bool allocated = false;
};

class zanCommand {
  public:
    static constexpr int MAX_ARGS = 64;
    static constexpr int MAX_STRING = 1024;
    // Text run from inside a handler runs too, down to this depth; a config or binding that
    // runs itself stops there instead of exhausting the stack.
    static constexpr int MAX_DEPTH = 64;

    // Runs every command of the text. owner is the player set (0 to 3) whose key fired a
    // binding; every other caller passes 0.
    void Execute(const char *text, int owner = 0);

    // What stops Execute part-way through a text: the rest of the text is dropped.
    enum textProblem_e { TEXT_COMPLETE, TEXT_INCOMPLETE_QUOTE, TEXT_TOO_LONG };
    // The problem Execute would meet in the text, found without running anything; a reader of
    // configuration files refuses a bad line before any command of it runs.
    textProblem_e Check(const char *text);
    // The warning Execute prints for the problem, ending with a newline ("" when complete).
    static zanStr ProblemText(textProblem_e problem);

    int GetArgc() const { return argc; }
    // "" outside [0, argc).
    const char *GetArgv(int index) const;
    int GetOwner() const { return owner; }

    // Run-time registration; refuses (with a warning) a name a cvar, a command or an input
    // action already has.
    void Add(const char *name, commandFunction_t function);
    // True when a cvar or a command does not have the name yet; warns otherwise.
    bool Verify(const char *name);
    // Runs the command named by argument 0, without the cvar fallback; true when it exists.
    bool Run();
    void ClearArgv();
    // Prints and collects the commands that begin with the prefix, compared as typed.
    bool AutoComplete(const char *prefix, zanArray<zanStr> &out);
    zanCommandItem *GetFunctions() const { return first; }
    void RegisterCommand(zanCommandItem &item);

    // Frees the items Add created; registered with atexit by the command file.
    static void FreeAllocated();

    constexpr zanCommand() = default;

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

namespace zan {
extern zanCommand *cCommands;
}
