// The core's wiring: its services behind their pointers (the command line, the commands, the
// console, the input actions, the package file system, the parser and the session), and its
// registration into the foundation, zanBinFile opening files by name through the package file
// system. The program's start-up wiring calls it first, before anything reads a file; the test
// programs that link the core call it before their first test. The console variables' manager
// is not among them: the first console variable constructed installs it, before main.
#pragma once

class zanCommand;
class zanCommandLine;
class zanConsole;
class zanInputAction;
class zanPakFile;
class zanParser;
class zanSession;

namespace zanCore {
void Wire();

// The one object of each of the core's services, which Wire installs behind its pointer.
zanCommand &Commands();
zanCommandLine &CommandLine();
zanConsole &Console();
zanInputAction &Actions();
zanPakFile &PakFiles();
zanParser &Parser();
zanSession &Session();
} // namespace zanCore
