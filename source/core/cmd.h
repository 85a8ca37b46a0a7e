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
    friend class zanCommandLocal;
    zanCommandItem() = default;

    const char *name = nullptr;
    zanCommandItem *next = nullptr;
    commandFunction_t function = nullptr;
    bool allocated = false;
};

// The processor's interface; its one implementation, zanCommandLocal, is cmd.cpp's and is
// constant-initialised, so a command item registers safely whichever file constructs it first.
class zanCommand {
  public:
    static constexpr int MAX_ARGS = 64;
    static constexpr int MAX_STRING = 1024;
    // Text run from inside a handler runs too, down to this depth; a config or binding that
    // runs itself stops there instead of exhausting the stack.
    static constexpr int MAX_DEPTH = 64;

    // Runs every command of the text. owner is the player set (0 to 3) whose key fired a
    // binding; every other caller passes 0.
    virtual void Execute(const char *text, int owner = 0) = 0;

    // What stops Execute part-way through a text: the rest of the text is dropped.
    enum textProblem_e { TEXT_COMPLETE, TEXT_INCOMPLETE_QUOTE, TEXT_TOO_LONG };
    // The problem Execute would meet in the text, found without running anything; a reader of
    // configuration files refuses a bad line before any command of it runs.
    virtual textProblem_e Check(const char *text) = 0;
    // The warning Execute prints for the problem, ending with a newline ("" when complete).
    static zanStr ProblemText(textProblem_e problem);

    virtual int GetArgc() const = 0;
    // "" outside [0, argc).
    virtual const char *GetArgv(int index) const = 0;
    virtual int GetOwner() const = 0;

    // Run-time registration; refuses (with a warning) a name a cvar, a command or an input
    // action already has.
    virtual void Add(const char *name, commandFunction_t function) = 0;
    // True when a cvar or a command does not have the name yet; warns otherwise.
    virtual bool Verify(const char *name) = 0;
    // Runs the command named by argument 0, without the cvar fallback; true when it exists.
    virtual bool Run() = 0;
    virtual void ClearArgv() = 0;
    // Prints and collects the commands that begin with the prefix, compared as typed.
    virtual bool AutoComplete(const char *prefix, zanArray<zanStr> &out) = 0;
    virtual zanCommandItem *GetFunctions() const = 0;
    virtual void RegisterCommand(zanCommandItem &item) = 0;

  protected:
    constexpr zanCommand() = default;
    // Never destroyed through the interface: the processor outlives every static item.
    ~zanCommand() = default;
};

namespace zan {
extern zanCommand *cCommands;
}
