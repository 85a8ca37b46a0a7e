// The command line the program was started with: switches ("-basepath", "-nosplash") and their
// values, read by the cvars (-setvar, +name), the package file system and start-up. The entry
// hands it over once, before anything reads it:
//
//     zan::cCommandLine->SetCommandLine( argc, argv );
//     const int at = zan::cCommandLine->CheckParam( "-basepath" );
//     const char *folder = at > 0 ? zan::cCommandLine->GetArgv( at + 1 ) : nullptr;
//
// The arguments are not copied: they live as long as the process. Main thread only.
#pragma once

class zanCommandLine {
  public:
    constexpr zanCommandLine() = default;

    void SetCommandLine(int count, const char *const *arguments) {
        argc = count;
        argv = arguments;
    }
    // The position (1 to argc - 1) of the first argument equal to name ignoring case, or 0.
    int CheckParam(const char *name) const;
    int GetArgc() const { return argc; }
    // A switch's value is GetArgv(position + 1); null past the end.
    const char *GetArgv(int index) const { return index >= 0 && index < argc ? argv[index] : nullptr; }

  private:
    int argc = 0;
    const char *const *argv = nullptr;
};

namespace zan {
extern zanCommandLine *cCommandLine;
}
