/*
 * Stores the address of each core service's one object in the global pointer that other code calls
 * it through.
 */
#include "core/coreWiring.h"

#include "core/cmd.h"
#include "core/commandLine.h"
#include "core/console.h"
#include "core/inputAction.h"
#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "core/session.h"
#include "framework/binFile/binFile.h"

void zanCore::Wire() {
    zan::cCommandLine = &CommandLine();
    zan::cCommands = &Commands();
    zan::cConsole = &Console();
    zan::cActions = &Actions();
    zan::cParser = &Parser();
    zan::cSession = &Session();
    zan::cPakFiles = &PakFiles();
    // Copies the pointer set just above, so it must stay after that line; both names then reach
    // the same object.
    zan::cFiles = zan::cPakFiles;
}
