// libFuzzer entry for map-script runs under the budget: a fixed level script whose map scripts
// delay, restart, loop without end, raise an exception, halt others and queue themselves, and an
// input whose bytes are the calls made on the queue in order (start one at once, queue one with a
// delay, halt a number, update a tic). Every order must keep the queue bounded and its records
// and contexts whole; a use after free, a leak or a hang is a finding.
// The level is built once and kept: a build is many times the rest of an input, and an input
// changes nothing of the level but its globals and its queue. Each input starts with the globals
// initialised again and ends with the queue torn down as a level's end tears it down. Building a
// level is the level-script target's.
#include "core/parser/parser.h"

#include "scriptFuzz.h"

namespace {

const char *const levelScript = R"(
int counter = 0;
// Runs of map script 3 that queue it twice more.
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
constexpr size_t MAX_CALLS = 32;
constexpr int NUM_SCRIPTS = 8;
// Inputs that begin with this mark start with the queue at its bound, filled with map scripts
// that wait past the input's last tic: filled by runs of the scripts, each such input was a
// thousand runs, and they were most of the fuzzer's time.
constexpr uint8_t FULL_QUEUE_MARK = 0xfe;
constexpr int FULL_QUEUE_RECORDS = 1025;
constexpr float FULL_QUEUE_DELAY = 1.0f;
static_assert(FULL_QUEUE_DELAY > MAX_CALLS / 60.0f, "the filling records must not run");

// The level module as a level start leaves it: built on the first input (or again after a
// refusal ended it), else its globals initialised again. Null when the level failed to load.
asIScriptModule *StartLevel() {
    zanScriptManagerLocal &host = zanScript::Manager();
    if (host.LevelModule() == nullptr) {
        zanScriptFuzz::SetLevel(reinterpret_cast<const uint8_t *>(levelScript), strlen(levelScript));
        host.LoadLevelScript("scripts/level.txt");
    } else {
        host.Budget().InitGlobals(host.LevelModule(), host.Context());
    }
    return host.LevelModule();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zanScriptFuzz::Start();
    zanScriptManagerLocal &host = zanScript::Manager();
    try {
        asIScriptModule *module = StartLevel();
        if (size > 0 && data[0] == FULL_QUEUE_MARK && module != nullptr) {
            for (int i = 0; i < FULL_QUEUE_RECORDS; i++) {
                host.CallDelayedMapScript(1 + i % (NUM_SCRIPTS - 1), nullptr, FULL_QUEUE_DELAY);
            }
        }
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
            default:
                host.UpdateLevelScripts();
                break;
            }
        }
        zanScriptFuzz::EndMapScripts();
    } catch (const zanFuzzRefusal &) {
        // Whatever the refusal broke off is not left for the next input: the level goes whole.
        zanScriptFuzz::CloseLexers();
        host.DestroyLevelScripts();
    }
    // What the input's scripts left to the collector goes before the leak check.
    host.CollectGarbage();
    return 0;
}
