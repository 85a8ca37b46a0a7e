// Hostile map scripts whose work is the collector's: a million objects kept over ten rounds, one
// loop linking a million objects in a chain (garbage once the loop is stopped), a chain the level
// keeps until its teardown, and 200,000 cycles through delegates every run. Each in a user
// package: the level plays on (its own map scripts keep running ten seconds of play), and
// SIGTERM ends the game with status 0, during the collector's work or the level's teardown.
#include "hostileScripts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zanE2E;

const char *const collectorScripts = R"(
class zNode { zNode@ n; }
funcdef void zCall();
class zDelegate { zCall @f; void call() {} }
array<zNode@> kept;
zNode @levelChain;
$script 180 { for (int r = 0; r < 10; r++) { for (int i = 0; i < 100010; i++) { kept.insertLast(zNode()); } delay(0.1); } }
$script 181 { zNode @head; for (int i = 0; i < 1000100; i++) { zNode n; @n.n = head; @head = n; } }
$script 182 { for (int i = 0; i < 600000; i++) { zNode n; @n.n = levelChain; @levelChain = n; } Sys.Print("work: chain kept"); }
$script 183 { for (int i = 0; i < 200000; i++) { zDelegate d; @d.f = zCall(d.call); } delay(0); $restart; }
$script 189 { for (int i = 0; i < 40; i++) { delay(0.25); } Sys.Print("work: ten seconds of play"); }
)";

case_s CollectorCase(const char *name, int number, std::vector<std::string> expected,
                     std::vector<std::vector<std::string>> oneOf = {}) {
    expected.push_back("work: ten seconds of play");
    return {name,     {{"scripts/maps/demo.txt", DemoLevel(Starts({number, 189}), collectorScripts)}},
            {},       PLAYS,
            expected, "demo: one second in",
            oneOf};
}

TEST(HostileScriptWork, TheCollectorsWorkLeavesTheLevelRunningAndTheQuitInTime) {
    const std::vector<std::vector<std::string>> stopped = {{"out of script memory", "ran past its budget"}};
    for (const case_s &c : {
             CollectorCase("a million objects kept in ten rounds", 180, {}, stopped),
             CollectorCase("one loop linking a million objects", 181, {}, stopped),
             CollectorCase("a chain kept until the teardown", 182, {},
                           {{"work: chain kept", "ran past its budget"}}),
             CollectorCase("200,000 delegate cycles a run", 183, {}),
         }) {
        RunCase(c, false);
    }
}

} // namespace
