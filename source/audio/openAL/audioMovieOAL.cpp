// Movie sound: source 0 of the back end carries the movie player's sound through four queued
// buffers of 4096 bytes, which "zthread_movie_audio" refills from the player's stream. The
// thread never prints; it touches only the movie source, its buffers and the stream, under the
// movie mutex, which UnHookMovieAudioStream takes to stop it.
#include "audio/openAL/audioDeviceOAL.h"

#include "core/cvar.h"
#include "framework/log.h"
#include "system/system.h"
#include "system/thread.h"
#include "system/timer.h"

#include <AL/al.h>

#include <cstring>

namespace {

constexpr unsigned MOVIE_THREAD_STEP_MS = 1;
constexpr unsigned MOVIE_THREAD_END_MS = 100;

} // namespace

bool zanAudioOAL::HookToMovieAudioStream(zanMovieAudioStream *stream, int sampleRate, int channels) {
    if (!initialized || stream == nullptr) {
        return false;
    }
    if (movieAudioThread != nullptr) {
        UnHookMovieAudioStream();
    }
    if (movieAudioMutex == nullptr) {
        movieAudioMutex = zan::cThread->AllocMutex();
        if (movieAudioMutex == nullptr) {
            return false;
        }
    }
    zanAudioSourceOAL &source = sources[0];
    source.Stop();
    source.Free();
    source.ClearEffect();
    alGenBuffers(MOVIE_AUDIO_BUFFERS, movieAudioBuffers);

    const uint32_t name = source.GetSourceName();
    source.volume = cvarMusicVolume.GetFloat();
    alSourcef(name, AL_GAIN, source.volume);
    source.volumeFactor = 1.0f;
    source.looping = false;
    source.voice = false;
    // In use and playing, so that Play never takes it while the movie runs.
    source.inUse = true;
    source.playing = true;
    source.mutex = movieAudioMutex;
    source.origin = zanVec3(0.0f, 0.0f, 0.0f);
    alSourcei(name, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(name, AL_LOOPING, AL_FALSE);
    alSource3f(name, AL_POSITION, 0.0f, 0.0f, 0.0f);

    movieAudioSampleRate = sampleRate;
    movieAudioFormat = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    movieAudioStream = stream;
    movieAudioSource = &source;
    shutdownMovieThread = false;
    movieAudioThread = zan::cThread->CreateThread("zthread_movie_audio", this, MovieAudioThreadEntry);
    if (movieAudioThread == nullptr) {
        zan::cLog->Warning("zanAudioOAL::PlayMusic: Failed to create movie audio thread");
        source.Stop();
        source.Free();
        source.mutex = nullptr;
        movieAudioSource = nullptr;
        movieAudioStream = nullptr;
        alDeleteBuffers(MOVIE_AUDIO_BUFFERS, movieAudioBuffers);
        return false;
    }
    return true;
}

void zanAudioOAL::UnHookMovieAudioStream() {
    if (movieAudioThread == nullptr) {
        return;
    }
    zan::cThread->LockMutex(movieAudioMutex, false);
    shutdownMovieThread = true;
    if (movieAudioSource != nullptr) {
        movieAudioSource->Stop();
    }
    zan::cThread->UnlockMutex(movieAudioMutex);
    zan::cThread->WaitThread(movieAudioThread, nullptr);
    movieAudioThread = nullptr;
    zanAudioSourceOAL &source = sources[0];
    source.Free();
    source.mutex = nullptr;
    movieAudioSource = nullptr;
    movieAudioStream = nullptr;
    alDeleteBuffers(MOVIE_AUDIO_BUFFERS, movieAudioBuffers);
}

int zanAudioOAL::MovieAudioThreadEntry(void *backEnd) {
    static_cast<zanAudioOAL *>(backEnd)->MovieAudioThread();
    return 0;
}

bool zanAudioOAL::QueueMovieAudioBlock(uint32_t buffer, bool &finished) {
    const int16_t *block = movieAudioStream->GetAudioBufferInQueue(finished);
    if (block == nullptr) {
        return false;
    }
    alBufferData(buffer, movieAudioFormat, block, zanMovieAudioStream::BLOCK_BYTES, movieAudioSampleRate);
    const ALuint name = buffer;
    alSourceQueueBuffers(movieAudioSource->GetSourceName(), 1, &name);
    return true;
}

int zanAudioOAL::RefillMovieAudioBuffers(uint32_t source, int count) {
    // The stream may keep the thread waiting for each block, and the source may run dry
    // meanwhile. All blocks are taken before the queue is touched, so that the state read after
    // the refill says whether the source stopped before these blocks were queued: a block queued
    // onto a playing source and then played must never sit at the head of a stopped queue,
    // where playing again would repeat it.
    int taken = 0;
    bool ended = false;
    while (movieAudioSource->InUse() && taken < count && taken < MOVIE_AUDIO_BUFFERS) {
        bool finished = false;
        const int16_t *block = movieAudioStream->GetAudioBufferInQueue(finished);
        if (block == nullptr || finished) {
            ended = true;
            break;
        }
        std::memcpy(movieAudioBlocks[taken], block, zanMovieAudioStream::BLOCK_BYTES);
        taken++;
    }
    for (int i = 0; i < taken; i++) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        alBufferData(buffer, movieAudioFormat, movieAudioBlocks[i], zanMovieAudioStream::BLOCK_BYTES,
                     movieAudioSampleRate);
        alSourceQueueBuffers(source, 1, &buffer);
    }
    if (ended) {
        movieAudioSource->Stop();
        movieAudioSource->Free();
    }
    return taken;
}

void zanAudioOAL::MovieAudioThread() {
    // The platform sets the priority of the calling thread.
    zan::cThread->SetThreadPriority(nullptr, zanThread::PRIORITY_NORMAL);
    for (;;) {
        zan::cTimer->Sleep(MOVIE_THREAD_STEP_MS);
        zan::cThread->LockMutex(movieAudioMutex, false);
        if (shutdownMovieThread || movieAudioSource == nullptr) {
            break;
        }
        const ALuint name = movieAudioSource->GetSourceName();
        ALint processed = 0;
        alGetSourcei(name, AL_BUFFERS_PROCESSED, &processed);
        if (processed > 0) {
            const int refilled = RefillMovieAudioBuffers(name, processed);
            ALint state = AL_STOPPED;
            alGetSourcei(name, AL_SOURCE_STATE, &state);
            if (movieAudioSource->InUse() && state == AL_STOPPED) {
                // The queue ran dry, before this pass or while the stream was waited for. A
                // stopped source counts every buffer as processed, so it never reaches the
                // restart below; and playing it again starts at the head of its queue, where
                // buffers it has played may still sit ahead of the ones just filled.
                ALint queued = 0;
                alGetSourcei(name, AL_BUFFERS_QUEUED, &queued);
                RefillMovieAudioBuffers(name, queued - refilled);
                if (movieAudioSource->InUse()) {
                    alSourcePlay(name);
                }
            }
        } else {
            ALint queued = 0;
            ALint state = AL_STOPPED;
            alGetSourcei(name, AL_BUFFERS_QUEUED, &queued);
            alGetSourcei(name, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) {
                if (queued == MOVIE_AUDIO_BUFFERS) {
                    alSourcePlay(name);
                } else if ((state == AL_STOPPED || state == AL_INITIAL) && movieAudioSource->InUse()) {
                    // A source whose sound has finished is not primed again with silence.
                    for (const uint32_t buffer : movieAudioBuffers) {
                        bool finished = false;
                        QueueMovieAudioBlock(buffer, finished);
                    }
                }
            }
        }
        zan::cThread->UnlockMutex(movieAudioMutex);
    }
    zan::cThread->UnlockMutex(movieAudioMutex);
    zan::cTimer->Sleep(MOVIE_THREAD_END_MS);
}
