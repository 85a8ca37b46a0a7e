// The reference for the game idle in the demo level (bench/idle-cpu.sh): the game itself, started
// as the program starts it with the arguments given, until its 240th frame; its next frame is
// recorded at its GL calls (support/glRecord.h), and that frame is then replayed raw at 60 frames
// a second for SECONDS: the same programs, uniforms, textures, state changes and draws on the
// same buffers, the immediate draws' data where the frame left it, without the engine's code.
// It prints the cores the replay used, and the process ends there, without the game's shutdown.
//
//     DISPLAY=:81 ./bench/bench_gameFrame 20 -window -basepath "$PWD" -runmap maps/demo.map
#include "core/session.h"
#include "social/gog/socialWiring.h"
#include "social/socialManager.h"
#include "startup.h"
#include "system/system.h"

#include "support/glRecord.h"
#include "support/pacedFrames.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FRAMES_BEFORE_RECORD = 240;

class recordFrameHook_c : public zanSessionHook {
  public:
    explicit recordFrameHook_c(double seconds) : seconds(seconds) {}

    void OnFrameEnd() override {
        frames++;
        if (frames == FRAMES_BEFORE_RECORD) {
            zanBench::StartRecording();
            return;
        }
        if (frames == FRAMES_BEFORE_RECORD + 1) {
            zanBench::StopRecording();
            printf("replaying the game's frame %d: %zu GL calls\n", frames, zanBench::glRecorded.size());
            fflush(stdout);
            zanBench::RunPacedFrames(seconds, zanBench::Replay);
            fflush(stdout);
            // The game's own shutdown would follow frames the replay left in an unknown state.
            _exit(0);
        }
    }

  private:
    double seconds;
    int frames = 0;
};

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bench_gameFrame SECONDS [game arguments]\n");
        return 2;
    }
    static recordFrameHook_c hook(atof(argv[1]));
    // The game sees its own name and the arguments after SECONDS.
    std::vector<char *> gameArgs(argv, argv + argc);
    gameArgs.erase(gameArgs.begin() + 1);
    gameArgs.push_back(nullptr);
    zanSocial::Wire();
    zanStartup::Wire();
    zan::cSession->AddHook(hook);
    zanSocial::cManager->Init();
    zan::cSystem->Main(argc - 1, gameArgs.data());
}
