// libFuzzer entry for map-script runs under the budget: a fixed level script whose map scripts
// delay, restart, loop without end, raise an exception, halt others and queue themselves, and an
// input whose bytes are the calls made on the queue in order (start one at once, queue one with a
// delay, halt a number, update a tic, end and load the level again). Every order must keep the
// queue bounded and its records and contexts whole; a use after free, a leak or a hang is a
// finding.
#include "core/parser/parser.h"

#include "scriptFuzz.h"

namespace {

const char *const levelScript = R"(
int counter = 0;
// Runs of map script 3 that queue it twice more: past the queue's bound only when raised.
int doublings = 40;
$script 0 { counter++; delay(0.02); counter++; }
$script 1 { while (true) { counter++; } }
$script 2 { delay(0); $restart; }
$script 3 { if (doublings-- > 0) { Game.CallDelayedMapScript(3, instigator, 0); Game.CallDelayedMapScript(3, instigator, 0); } }
$script 4 { Game.HaltMapScript(2); delay(0.05); Game.CallDelayedMapScript(0, instigator, 0); }
$script 5 { zStr s = "ab"; int c = s[9]; counter += c; }
$script 6 { Game.CallDelayedMapScript(0, instigator, 0); Game.CallDelayedMapScript(6, instigator, 0.01); }
$script 7 { int n = counter % 16; for (int i = 0; i < n; i++) { delay(0); } }
)";

// Calls past this many in one input add nothing but time.
constexpr size_t MAX_CALLS = 64;
constexpr int NUM_SCRIPTS = 8;
constexpr uint8_t FULL_QUEUE_MARK = 0xfe;
constexpr int FULL_QUEUE_DOUBLINGS = 1100;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zanScriptFuzz::Start();
    zanScriptManagerLocal &host = zanScript::Manager();
    const uint8_t *level = reinterpret_cast<const uint8_t *>(levelScript);
    zanScriptFuzz::SetLevel(level, strlen(levelScript));
    try {
        host.LoadLevelScript("scripts/level.txt");
        // The queue's bound is reached by inputs that begin with the mark alone: a thousand runs
        // a tic in every input would be nearly all of the fuzzer's time.
        if (size > 0 && data[0] == FULL_QUEUE_MARK && host.LevelModule() != nullptr) {
            asIScriptModule *module = host.LevelModule();
            *static_cast<int *>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName("doublings"))) =
                FULL_QUEUE_DOUBLINGS;
        }
        int reloads = 0;
        for (size_t i = 0; i < size && i < MAX_CALLS; i++) {
            const int number = (data[i] >> 3) % NUM_SCRIPTS;
            switch (data[i] % 8) {
            case 0:
                host.CallMapScript(number, nullptr);
                break;
            case 1:
                host.CallDelayedMapScript(number, nullptr, static_cast<float>(data[i] >> 6) * 0.02f);
                break;
            case 2:
                host.HaltMapScript(number);
                break;
            case 7:
                // One end and load of the level an input: more add nothing but builds.
                if (reloads++ == 0) {
                    host.DestroyLevelScripts();
                    host.LoadLevelScript("scripts/level.txt");
                    break;
                }
                [[fallthrough]];
            default:
                host.UpdateLevelScripts();
                break;
            }
        }
    } catch (const zanFuzzRefusal &) {
    }
    zanScriptFuzz::CloseLexers();
    host.DestroyLevelScripts();
    // A discarded module is freed by the engine's next collection: before the leak check.
    host.CollectGarbage();
    return 0;
}
