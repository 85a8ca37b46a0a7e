// Sound started as the start-up sequence starts it: the OpenAL back end wired behind zan::cAudio,
// then opened. A device that cannot be opened is a fatal error, as in the game.
//
//     zanTest::StartAudio(); ... zan::cAudio->Shutdown();
#pragma once

#include "audio/audio.h"
#include "audio/openAL/audioDeviceOAL.h"

namespace zanTest {

inline void StartAudio() {
    zanAudioOAL::Wire();
    zan::cAudio->Init();
}

} // namespace zanTest
