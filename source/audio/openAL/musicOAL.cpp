#include "audio/openAL/musicOAL.h"

#include "audio/audio.h"
#include "core/cmd.h"
#include "core/cvar.h"
#include "framework/diskFile.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "system/thread.h"
#include "system/timer.h"

#include <unistd.h>

#include <AL/al.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

zanMusicOAL musicLocal;

void FCmd_testmusic() {
    if (zan::cCommands->GetArgc() != 2) {
        zan::cLog->Printf("testmusic <file>\n");
        return;
    }
    musicLocal.Play(zan::cCommands->GetArgv(1), true);
}
zanCommandItem cmd_testmusic("testmusic", FCmd_testmusic);

} // namespace

zanMusic *zan::cMusic = nullptr;

zanMusicOAL &zanMusicOAL::Get() {
    return musicLocal;
}

const ov_callbacks zanMusicOAL::MemoryVorbisCallbacks = {MemoryVorbisRead, MemoryVorbisSeek,
                                                         MemoryVorbisClose, MemoryVorbisTell};

void zanMusicOAL::Init() {
    alGenBuffers(NUM_BUFFERS, buffers);
    alGenSources(1, &sourceName);
    alSourcei(sourceName, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(sourceName, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(sourceName, AL_POSITION, 0.0f, 0.0f, 0.0f);
    initialized = true;
}

void zanMusicOAL::Shutdown() {
    if (!initialized) {
        return;
    }
    Stop();
    alDeleteSources(1, &sourceName);
    alDeleteBuffers(NUM_BUFFERS, buffers);
    initialized = false;
    sourceName = 0;
    memset(buffers, 0, sizeof(buffers));
}

bool zanMusicOAL::Play(const char *name, bool loopPiece) {
    if (!initialized || name == nullptr) {
        return false;
    }
    if (active) {
        Stop();
    }
    // Names come from the console, scripts and data: none may reach outside the base folder.
    zanStr path;
    if (!zanStr::FormatCheckedPath(name, path)) {
        zan::cLog->Warning("zanMusicOAL::Play: '%s' is outside the base folder\n", name);
        return false;
    }
    // Opened without waiting on a FIFO, and only once its real path is known to be inside:
    // the name check above cannot see where a link in the base folder leads. A missing name
    // has no real path and fails the open below instead.
    if (access(path.c_str(), F_OK) == 0 && !zanDiskFile::IsInsideBase(path.c_str())) {
        zan::cLog->Warning("zanMusicOAL::Play: '%s' is outside the base folder\n", name);
        return false;
    }
    FILE *file = zanDiskFile::OpenRegularFile(path.c_str());
    // A failed open leaves the file to the caller; once open, ov_clear closes it.
    if (file == nullptr || ov_open(file, &vorbisFile, nullptr, 0) != 0) {
        if (file != nullptr) {
            fclose(file);
        }
        zan::cLog->Warning("File '%s' isn't ogg vorbis or is corrupt\n", path.c_str());
        return false;
    }
    return PrepPlayback(loopPiece, nullptr);
}

bool zanMusicOAL::Play(unsigned char *data, size_t size, bool loopPiece) {
    if (data == nullptr || !initialized) {
        return false;
    }
    if (active) {
        Stop();
    }
    memoryStream_s *stream = new memoryStream_s{data, size, 0};
    if (ov_open_callbacks(stream, &vorbisFile, nullptr, 0, MemoryVorbisCallbacks) != 0) {
        // A failed open does not close its source: the block stays the caller's.
        delete stream;
        zan::cLog->Warning("Data isn't ogg vorbis or is corrupt\n");
        return false;
    }
    return PrepPlayback(loopPiece, stream);
}

bool zanMusicOAL::PrepPlayback(bool loopPiece, memoryStream_s *memory) {
    loop = loopPiece;
    SetVolume(zanAudio::cvarMusicVolume.GetFloat());
    stopStream = false;
    thread = zan::cThread->CreateThread("vorbis_thread", this, ThreadEntry);
    if (thread == nullptr) {
        // The stream owns a block only once it plays: on a failure the caller keeps it, so the
        // close below must not free it.
        if (memory != nullptr) {
            memory->data = nullptr;
        }
        // Closed now rather than left open until a later Play, which would not close it.
        ov_clear(&vorbisFile);
        zan::cLog->Warning("zanMusicOAL::Play - Unable to create thread\n");
        return false;
    }
    active = true;
    return true;
}

void zanMusicOAL::Stop() {
    if (!initialized || !active) {
        return;
    }
    stopStream = true;
    zan::cThread->WaitThread(thread, nullptr);
    thread = nullptr;
    alSourceStop(sourceName);
    alSourcei(sourceName, AL_BUFFER, 0);
    ov_clear(&vorbisFile);
    active = false;
}

void zanMusicOAL::Pause() {
    if (initialized) {
        alSourcePause(sourceName);
    }
}

void zanMusicOAL::Resume() {
    if (!initialized) {
        return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) {
        alSourcePlay(sourceName);
    }
}

bool zanMusicOAL::Playing() {
    if (!initialized) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

bool zanMusicOAL::Paused() {
    if (!initialized) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    return state == AL_PAUSED;
}

void zanMusicOAL::SetVolume(float gain) {
    if (!initialized) {
        return;
    }
    alSourcef(sourceName, AL_GAIN, gain);
    currentVolume = gain;
}

int zanMusicOAL::ThreadEntry(void *player) {
    static_cast<zanMusicOAL *>(player)->VorbisThread();
    return 0;
}

void zanMusicOAL::VorbisThread() {
    // Nothing here prints: printing belongs to the main thread.
    const std::unique_ptr<char[]> block(new char[BUFFER_BYTES]);
    const vorbis_info *info = ov_info(&vorbisFile, -1);
    sampleRate = info != nullptr ? info->rate : 0;
    channels = info != nullptr ? info->channels : 0;

    for (int i = 0; i < NUM_BUFFERS && !stopStream; i++) {
        QueueBuffer(buffers[i], block.get(), BUFFER_BYTES);
    }
    // Also after an early end, so that a short piece still plays.
    alSourcePlay(sourceName);

    while (!stopStream) {
        ALint processed = 0;
        alGetSourcei(sourceName, AL_BUFFERS_PROCESSED, &processed);
        const bool anyFree = processed > 0;
        for (; processed > 0 && !stopStream; processed--) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(sourceName, 1, &buffer);
            QueueBuffer(buffer, block.get(), BUFFER_BYTES);
        }
        ALint state = AL_STOPPED;
        alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            // The decoder fell behind and the queue ran dry.
            alSourcePlay(sourceName);
        }
        if (!anyFree && !stopStream) {
            zan::cTimer->Sleep(IDLE_SLEEP_MS);
        }
    }
}

void zanMusicOAL::QueueBuffer(uint32_t buffer, char *block, size_t size) {
    size_t filled = 0;
    // A looping piece whose start yields nothing again would refill for ever.
    bool readSinceStart = true;
    while (filled < size && !stopStream) {
        int section = 0;
        const long got =
            ov_read(&vorbisFile, block + filled, static_cast<int>(size - filled), 0, 2, 1, &section);
        if (got > 0) {
            filled += static_cast<size_t>(got);
            readSinceStart = true;
            continue;
        }
        // The end of the piece, or a decoding error, which ends it the same way.
        if (loop && readSinceStart && ov_pcm_seek(&vorbisFile, 0) == 0) {
            readSinceStart = false;
            continue;
        }
        stopStream = true;
    }
    const ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(buffer, format, block, static_cast<ALsizei>(filled), static_cast<ALsizei>(sampleRate));
    alSourceQueueBuffers(sourceName, 1, &buffer);
}

size_t zanMusicOAL::MemoryVorbisRead(void *destination, size_t size, size_t count, void *stream) {
    memoryStream_s *memory = static_cast<memoryStream_s *>(stream);
    const uint64_t wanted = static_cast<uint64_t>(size) * count;
    const uint64_t left = memory->size - memory->position;
    const uint64_t copied = wanted < left ? wanted : left;
    memcpy(destination, memory->data + memory->position, static_cast<size_t>(copied));
    memory->position += copied;
    return static_cast<size_t>(copied);
}

int zanMusicOAL::MemoryVorbisSeek(void *stream, ogg_int64_t offset, int whence) {
    memoryStream_s *memory = static_cast<memoryStream_s *>(stream);
    int64_t target = 0;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<int64_t>(memory->position) + offset;
        break;
    case SEEK_END:
        target = static_cast<int64_t>(memory->size) + offset;
        break;
    default:
        return -1;
    }
    if (target < 0 || static_cast<uint64_t>(target) > memory->size) {
        return -1;
    }
    memory->position = static_cast<uint64_t>(target);
    return static_cast<int>(target);
}

int zanMusicOAL::MemoryVorbisClose(void *stream) {
    memoryStream_s *memory = static_cast<memoryStream_s *>(stream);
    delete[] memory->data;
    delete memory;
    return 0;
}

long zanMusicOAL::MemoryVorbisTell(void *stream) {
    return static_cast<long>(static_cast<memoryStream_s *>(stream)->position);
}
