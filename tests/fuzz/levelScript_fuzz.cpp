// libFuzzer entry for level scripts through the script host's compile path: the input is the
// level's script file, expanded (map-script headers, restarts, includes) and built as a level
// start builds it, its global initialisers run under the budget, every map script it declares is
// started and a few tics are played, then the level's scripts go.
// A read outside a buffer, a stack overflow in the compiler, a leak or a hang is a finding; a
// broken text must be refused (a fatal parse error or a failed build). The test command hands it
// inputs of up to 1 MB.
#include "core/parser/parser.h"

#include "scriptFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zanScriptFuzz::Start();
    zanScriptFuzz::SetLevel(data, size);
    zanScriptManagerLocal &host = zanScript::Manager();
    try {
        if (host.LoadLevelScript("scripts/level.txt")) {
            zanScriptFuzz::RunMapScripts();
        }
    } catch (const zanFuzzRefusal &) {
    }
    zanScriptFuzz::CloseLexers();
    host.DestroyLevelScripts();
    // A discarded module is freed by the engine's next collection: before the leak check.
    host.CollectGarbage();
    return 0;
}
