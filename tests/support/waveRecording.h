// What openal-soft's wave-file device wrote: its 16-bit stereo samples, read back so that a test
// can measure the sound level over stretches of the recording. The device is chosen through the
// environment before the sound back end starts:
//
//     zanTest::WaveDevice device(folder, 22050);     // ALSOFT_DRIVERS=wave, a [wave] file
//     zanTest::StartAudio(); ... zan::cAudio->Shutdown();
//     const zanTest::recording_s mix = zanTest::ReadRecording(device.Output());
//     EXPECT_GT(mix.Level(0.5, 1.0), 1000.0);
//
// Times are positions in the recording (sample frames / rate), not wall time: the device writes
// at the pace of its mixer, so they hold on a loaded machine too.
#pragma once

#include "support/testFolder.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace zanTest {

struct recording_s {
    int rate = 0;
    std::vector<int16_t> samples; // interleaved left, right

    // The root-mean-square level between two times, in seconds from the start; -1 when the
    // recording holds nothing there.
    double Level(double from, double to) const {
        const size_t first = static_cast<size_t>(std::max(0.0, from) * rate) * 2;
        const size_t last = std::min(samples.size(), static_cast<size_t>(std::max(0.0, to) * rate) * 2);
        double sum = 0.0;
        for (size_t i = first; i < last; i++) {
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : -1.0;
    }
    double Seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / 2 / rate : 0.0; }
    // The level of the loudest window.
    double Loudest(double window = 0.01) const {
        const size_t windows = static_cast<size_t>(Seconds() / window);
        double loudest = 0.0;
        for (size_t i = 0; i < windows; i++) {
            loudest = std::max(loudest,
                               Level(static_cast<double>(i) * window, static_cast<double>(i + 1) * window));
        }
        return loudest;
    }
    // The recording without its gaps: stretches of at least the given number of frames where
    // both channels stay within the dither of silence, as while a source had run dry. Windows
    // measured on it no longer depend on where a slow machine happened to pause the sound.
    recording_s WithoutGaps(size_t gapFrames = 64, int silence = 4) const {
        recording_s kept;
        kept.rate = rate;
        const size_t frames = samples.size() / 2;
        auto quiet = [&](size_t frame) {
            return std::abs(samples[frame * 2]) <= silence && std::abs(samples[frame * 2 + 1]) <= silence;
        };
        for (size_t frame = 0; frame < frames;) {
            size_t end = frame;
            while (end < frames && quiet(end)) {
                end++;
            }
            if (end - frame < gapFrames) {
                end = std::max(end, frame + 1);
                kept.samples.insert(kept.samples.end(),
                                    samples.begin() + static_cast<std::ptrdiff_t>(frame * 2),
                                    samples.begin() + static_cast<std::ptrdiff_t>(end * 2));
            }
            frame = end;
        }
        return kept;
    }
    // How long the recording is louder than the level, counted in windows of the given length
    // wherever they fall: gaps of silence between the sounding stretches are not counted.
    double SoundingSeconds(double level, double window = 0.01) const {
        const size_t windows = static_cast<size_t>(Seconds() / window);
        size_t sounding = 0;
        for (size_t i = 0; i < windows; i++) {
            sounding +=
                Level(static_cast<double>(i) * window, static_cast<double>(i + 1) * window) > level ? 1 : 0;
        }
        return static_cast<double>(sounding) * window;
    }
};

// The time the current OpenAL context's device has mixed since it opened: for the wave-file
// device, the position its recording has reached. A test that times its steps by it (and sets
// the game's clock from it) stays in step with the file when a loaded machine makes the mixer
// fall behind the wall clock. Valid() is false without a context or the device-clock extension.
class DeviceClock {
  public:
    DeviceClock() {
        ALCcontext *context = alcGetCurrentContext();
        device = context != nullptr ? alcGetContextsDevice(context) : nullptr;
        if (device != nullptr && alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) {
            getInteger64 =
                reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
        }
    }
    bool Valid() const { return getInteger64 != nullptr; }
    double Seconds() const {
        ALCint64SOFT nanoseconds = 0;
        getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
        return static_cast<double>(nanoseconds) / 1e9;
    }
    // Until the device has mixed the seconds more.
    void Wait(double seconds) const {
        const double until = Seconds() + seconds;
        while (Seconds() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

  private:
    ALCdevice *device = nullptr;
    LPALCGETINTEGER64VSOFT getInteger64 = nullptr;
};

inline recording_s ReadRecording(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    recording_s recording;
    auto half = [&bytes](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                           << 8);
    };
    auto word = [&bytes](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string tag = bytes.substr(at, 4);
        const uint32_t size = word(at + 4);
        if (tag == "fmt " && at + 16 <= bytes.size()) {
            recording.rate = static_cast<int>(word(at + 12));
        }
        if (tag == "data") {
            // A file the device is still writing has a placeholder for the size: what is there
            // so far, in whole left-right pairs, counts.
            const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 4 * 2;
            recording.samples.resize(count);
            for (size_t i = 0; i < count; i++) {
                recording.samples[i] = static_cast<int16_t>(half(at + 8 + i * 2));
            }
            break;
        }
        at += 8 + size;
    }
    return recording;
}

// An openal-soft configuration, written into the folder, whose wave-file device writes 16-bit
// stereo at the rate into output; the configuration's path, for ALSOFT_CONF with
// ALSOFT_DRIVERS=wave (also of a program a test starts).
inline std::string WriteWaveDeviceConfig(const zanTestFolder &folder, int rate, const std::string &output) {
    return folder.Write("alsoft.conf", "[general]\nchannels = stereo\nsample-type = int16\nfrequency = " +
                                           std::to_string(rate) + "\n[wave]\nfile = " + output + "\n");
}

// Points this program's openal-soft at that device, writing into "mix.wav" of the folder, until
// the object goes; the back end must be started after it is made.
class WaveDevice {
  public:
    WaveDevice(const zanTestFolder &folder, int rate)
        : output(folder / "mix.wav"), config(WriteWaveDeviceConfig(folder, rate, output)) {
        Save("ALSOFT_DRIVERS", drivers);
        Save("ALSOFT_CONF", conf);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", config.c_str(), 1);
    }
    ~WaveDevice() {
        Restore("ALSOFT_DRIVERS", drivers);
        Restore("ALSOFT_CONF", conf);
    }
    WaveDevice(const WaveDevice &) = delete;
    WaveDevice &operator=(const WaveDevice &) = delete;

    const std::string &Output() const { return output; }

  private:
    struct saved_s {
        bool set = false;
        std::string value;
    };
    static void Save(const char *name, saved_s &saved) {
        const char *value = getenv(name);
        saved.set = value != nullptr;
        saved.value = value != nullptr ? value : "";
    }
    static void Restore(const char *name, const saved_s &saved) {
        if (saved.set) {
            setenv(name, saved.value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::string output;
    std::string config;
    saved_s drivers;
    saved_s conf;
};

} // namespace zanTest
