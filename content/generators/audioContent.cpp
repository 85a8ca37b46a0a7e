// Makes the demo package's sounds and music from generated waveforms: RIFF/WAVE sound effects
// and Ogg Vorbis music encoded with libvorbisenc.
//
//     audioContent sounds <staging folder>
//     audioContent music <file.ogg> <seconds> <sample rate> <channels> <tune>
//
// "sounds" writes sounds/click.wav (8-bit mono), sounds/tone.wav (16-bit mono),
// sounds/voice.wav (16-bit stereo), its German recording localized/de/sounds/voice.wav
// (8-bit stereo), the ambience's gust of wind sounds/ambience/wind.wav (16-bit mono) and the
// player's body's jump, landing, splashes and climbing under sounds/player/ (16-bit mono).
// "music" writes one piece whose end joins its start, so that it loops without a click: tune 0
// is the demo's melody, tune 1 a plain 440 Hz tone. The build runs it; nothing it writes is
// committed. The same arguments always give the same bytes.
#include "generatedFile.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

void Put(std::vector<uint8_t> &bytes, uint32_t value, int count) {
    for (int i = 0; i < count; i++) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Frames of samples in -1..1, one vector per channel, as a PCM WAVE file.
std::vector<uint8_t> Wave(const std::vector<std::vector<float>> &channels, int rate, int bits) {
    const uint32_t frames = static_cast<uint32_t>(channels[0].size());
    const uint32_t count = static_cast<uint32_t>(channels.size());
    const uint32_t blockAlign = count * static_cast<uint32_t>(bits) / 8;
    const uint32_t dataBytes = frames * blockAlign;
    std::vector<uint8_t> bytes;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    Put(bytes, 36 + dataBytes, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(bytes, 16, 4);
    Put(bytes, 1, 2);
    Put(bytes, count, 2);
    Put(bytes, static_cast<uint32_t>(rate), 4);
    Put(bytes, static_cast<uint32_t>(rate) * blockAlign, 4);
    Put(bytes, blockAlign, 2);
    Put(bytes, static_cast<uint32_t>(bits), 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    Put(bytes, dataBytes, 4);
    for (uint32_t f = 0; f < frames; f++) {
        for (const std::vector<float> &channel : channels) {
            const double v = std::fmax(-1.0, std::fmin(1.0, channel[f]));
            if (bits == 8) {
                bytes.push_back(static_cast<uint8_t>(std::lround(128.0 + v * 127.0)));
            } else {
                Put(bytes, static_cast<uint32_t>(static_cast<int16_t>(std::lround(v * 32767.0))), 2);
            }
        }
    }
    return bytes;
}

// A short fade at both ends, so that no sound starts or stops with a click.
float Envelope(size_t i, size_t frames, size_t fade) {
    const double in = i < fade ? static_cast<double>(i) / fade : 1.0;
    const double out = frames - i < fade ? static_cast<double>(frames - i) / fade : 1.0;
    return static_cast<float>(in * out);
}

// A vowel-like buzz: harmonics of a gliding pitch under two formant peaks.
std::vector<float> Voice(int rate, double seconds, double pitch, double formant1, double formant2) {
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames);
    double phase = 0.0;
    for (size_t i = 0; i < frames; i++) {
        const double t = static_cast<double>(i) / rate;
        const double f0 = pitch * (1.0 + 0.08 * std::sin(2.0 * PI * 3.0 * t));
        phase += 2.0 * PI * f0 / rate;
        double v = 0.0;
        for (int h = 1; h <= 12; h++) {
            const double f = h * f0;
            const double gain = std::exp(-std::pow((f - formant1) / 250.0, 2.0)) +
                                0.6 * std::exp(-std::pow((f - formant2) / 350.0, 2.0)) + 0.05;
            v += gain * std::sin(h * phase) / h;
        }
        samples[i] = static_cast<float>(0.5 * v * Envelope(i, frames, rate / 50));
    }
    return samples;
}

// A gust of wind: noise through a low-pass filter whose cutoff and level swell and die away
// together, from a fixed seed.
std::vector<float> Wind(int rate, double seconds) {
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames);
    uint32_t seed = 424242;
    double low = 0.0;
    double lower = 0.0;
    for (size_t i = 0; i < frames; i++) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1 << 24) * 2.0 - 1.0;
        const double t = static_cast<double>(i) / frames;
        // One swell over the gust, with a slower flutter on top.
        const double swell = std::sin(PI * t) * (0.8 + 0.2 * std::sin(2.0 * PI * 3.0 * t));
        const double cutoff = 150.0 + 650.0 * swell;
        const double k = 1.0 - std::exp(-2.0 * PI * cutoff / rate);
        low += (noise - low) * k;
        lower += (low - lower) * k;
        samples[i] = static_cast<float>(lower * swell * Envelope(i, frames, rate / 20));
    }
    // The filtered noise is quiet: its loudest sample is brought to 0.7.
    float peak = 0.0f;
    for (float v : samples) {
        peak = std::fmax(peak, std::fabs(v));
    }
    if (peak > 0.0f) {
        for (float &v : samples) {
            v *= 0.7f / peak;
        }
    }
    return samples;
}

// The player's body: a thud of a body landing, and noise bursts for splashes and the scrape of a
// hand on a climbed wall. Each decays from its start; the seed makes each burst its own.
std::vector<float> Thud(int rate, double seconds, double pitch) {
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames);
    uint32_t seed = 777;
    double low = 0.0;
    for (size_t i = 0; i < frames; i++) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1 << 24) * 2.0 - 1.0;
        const double t = static_cast<double>(i) / rate;
        low += (noise - low) * 0.05;
        // The pitch falls as the thud dies away.
        const double tone = std::sin(2.0 * PI * pitch * t * (1.0 - 0.5 * t / seconds));
        samples[i] = static_cast<float>((0.7 * tone + 2.0 * low) * std::exp(-t * 12.0) *
                                        Envelope(i, frames, rate / 400));
    }
    return samples;
}

std::vector<float> Burst(int rate, double seconds, uint32_t seed, double cutoff, double decay) {
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames);
    const double k = 1.0 - std::exp(-2.0 * PI * cutoff / rate);
    double low = 0.0;
    for (size_t i = 0; i < frames; i++) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1 << 24) * 2.0 - 1.0;
        const double t = static_cast<double>(i) / rate;
        low += (noise - low) * k;
        // A splash or a scrape is brighter than its filtered part alone.
        samples[i] = static_cast<float>((0.6 * low + 0.25 * noise) * std::exp(-t * decay) *
                                        Envelope(i, frames, rate / 200));
    }
    return samples;
}

// A 16-bit mono sound: where it goes under the staging folder and its samples.
struct monoSound_t {
    const char *path;
    std::vector<float> samples;
};

bool WriteMonoSounds(const std::string &staging, int rate, const std::vector<monoSound_t> &sounds) {
    for (const monoSound_t &sound : sounds) {
        if (!WriteGeneratedFile("audioContent", staging + sound.path, Wave({sound.samples}, rate, 16))) {
            return false;
        }
    }
    return true;
}

bool WriteBodySounds(const std::string &staging, int rate) {
    return WriteMonoSounds(staging, rate,
                           {{"/sounds/player/jump.wav", Voice(rate, 0.25, 190.0, 650.0, 1100.0)},
                            {"/sounds/player/land.wav", Thud(rate, 0.35, 70.0)},
                            {"/sounds/player/splash1.wav", Burst(rate, 0.6, 9001, 2500.0, 5.0)},
                            {"/sounds/player/splash2.wav", Burst(rate, 0.4, 9002, 1800.0, 8.0)},
                            {"/sounds/player/splash3.wav", Burst(rate, 0.3, 9003, 3200.0, 10.0)},
                            {"/sounds/player/climb1.wav", Burst(rate, 0.2, 9101, 900.0, 18.0)},
                            {"/sounds/player/climb2.wav", Burst(rate, 0.2, 9102, 1100.0, 18.0)}});
}

// The sounds the game and the level name for their events: a shot, a footstep, a pickup's chime, a
// cry falling away, a warp's rush, a bird, gravel and a gate.
bool WriteEventSounds(const std::string &staging, int rate) {
    std::vector<float> chime(static_cast<size_t>(rate / 2));
    for (size_t i = 0; i < chime.size(); i++) {
        const double t = static_cast<double>(i) / rate;
        // Two notes a fifth apart, the higher one entering a tenth of a second later.
        const double high = t > 0.1 ? std::sin(2.0 * PI * 1320.0 * t) : 0.0;
        chime[i] = static_cast<float>((0.4 * std::sin(2.0 * PI * 880.0 * t) + 0.3 * high) *
                                      std::exp(-t * 6.0) * Envelope(i, chime.size(), rate / 400));
    }
    return WriteMonoSounds(staging, rate,
                           {{"/sounds/weapons/pistol.wav", Burst(rate, 0.3, 9201, 5000.0, 22.0)},
                            {"/sounds/player/step.wav", Burst(rate, 0.12, 9301, 700.0, 45.0)},
                            {"/sounds/player/fall.wav", Voice(rate, 1.2, 260.0, 750.0, 1150.0)},
                            {"/sounds/pickups/energy.wav", chime},
                            {"/sounds/warp.wav", Wind(rate, 1.0)},
                            {"/sounds/ambience/bird.wav", Voice(rate, 0.3, 1800.0, 2600.0, 4200.0)},
                            {"/sounds/ambience/gravel.wav", Burst(rate, 0.8, 9401, 1400.0, 4.0)},
                            {"/sounds/doors/gate.wav", Thud(rate, 0.9, 45.0)}});
}

bool WriteSounds(const std::string &staging) {
    const int rate = 22050;
    // Click: 20 ms of decaying noise from a fixed seed.
    std::vector<float> click(static_cast<size_t>(rate / 50));
    uint32_t seed = 12345;
    for (size_t i = 0; i < click.size(); i++) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1 << 24) * 2.0 - 1.0;
        click[i] = static_cast<float>(0.8 * noise * std::exp(-static_cast<double>(i) / (rate / 400.0)));
    }
    // Tone: one second of 440 Hz.
    std::vector<float> tone(static_cast<size_t>(rate));
    for (size_t i = 0; i < tone.size(); i++) {
        tone[i] =
            static_cast<float>(0.6 * std::sin(2.0 * PI * 440.0 * i / rate) * Envelope(i, tone.size(), 200));
    }
    const std::vector<float> voice = Voice(rate, 1.5, 140.0, 700.0, 1200.0);
    const std::vector<float> voiceLeft(voice.begin(), voice.end());
    std::vector<float> voiceRight(voice.size());
    for (size_t i = 0; i < voice.size(); i++) {
        voiceRight[i] = 0.8f * voice[i];
    }
    const std::vector<float> german = Voice(rate, 1.5, 120.0, 500.0, 1700.0);
    return WriteGeneratedFile("audioContent", staging + "/sounds/click.wav", Wave({click}, rate, 8)) &&
           WriteGeneratedFile("audioContent", staging + "/sounds/tone.wav", Wave({tone}, rate, 16)) &&
           WriteGeneratedFile("audioContent", staging + "/sounds/voice.wav",
                              Wave({voiceLeft, voiceRight}, rate, 16)) &&
           WriteGeneratedFile("audioContent", staging + "/localized/de/sounds/voice.wav",
                              Wave({german, german}, rate, 8)) &&
           WriteGeneratedFile("audioContent", staging + "/sounds/ambience/wind.wav",
                              Wave({Wind(rate, 3.0)}, rate, 16)) &&
           WriteBodySounds(staging, rate) && WriteEventSounds(staging, rate);
}

// One sample of the demo melody at time t of a piece of the given length: four bars of plucked
// notes over a soft drone; every note ends inside the piece, so the end meets the start.
double Melody(double t, double length, int channel) {
    static const double notes[] = {220.0, 261.63, 329.63, 392.0,  329.63, 261.63, 293.66, 349.23,
                                   440.0, 349.23, 293.66, 246.94, 261.63, 329.63, 392.0,  523.25};
    const int count = static_cast<int>(sizeof(notes) / sizeof(notes[0]));
    const double step = length / count;
    const int index = static_cast<int>(t / step) % count;
    const double into = t - index * step;
    const double pluck =
        std::exp(-into * 4.0) * std::fmin(1.0, into * 200.0) * std::fmin(1.0, (step - into) * 200.0);
    const double pan = channel == 0 ? 1.0 - 0.5 * (index % 2) : 0.5 + 0.5 * (index % 2);
    // The drone completes whole cycles over the piece.
    const double drone = 0.12 * std::sin(2.0 * PI * std::round(110.0 * length) / length * t);
    return 0.45 * pan * pluck * std::sin(2.0 * PI * notes[index] * t) + drone;
}

bool WriteMusic(const std::string &path, double seconds, int rate, int channels, int tune) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0) {
        fprintf(stderr, "audioContent: the encoder refuses %d channels at %d Hz\n", channels, rate);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "zan audioContent");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7a616e); // a fixed serial number: the same bytes on every build

    std::vector<uint8_t> bytes;
    auto emit = [&bytes](const ogg_page &page) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        emit(page);
    }

    const long frames = static_cast<long>(seconds * rate);
    const long chunk = 1024;
    bool ended = false;
    for (long at = 0; !ended;) {
        const long count = frames - at < chunk ? frames - at : chunk;
        if (count > 0) {
            float **buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; i++) {
                const double t = static_cast<double>(at + i) / rate;
                for (int c = 0; c < channels; c++) {
                    buffer[c][i] = static_cast<float>(tune == 0 ? Melody(t, seconds, c)
                                                                : 0.5 * std::sin(2.0 * PI * 440.0 * t));
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    emit(page);
                    ended = ogg_page_eos(&page) != 0;
                }
            }
        }
        if (count <= 0 && !ended) {
            // Everything is written; the last page may still be held back.
            while (ogg_stream_flush(&stream, &page) != 0) {
                emit(page);
            }
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return WriteGeneratedFile("audioContent", path, bytes);
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && strcmp(argv[1], "sounds") == 0) {
        return WriteSounds(argv[2]) ? 0 : 1;
    }
    if (argc == 7 && strcmp(argv[1], "music") == 0) {
        return WriteMusic(argv[2], atof(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6])) ? 0 : 1;
    }
    fprintf(stderr, "usage: audioContent sounds <staging folder>\n"
                    "       audioContent music <file.ogg> <seconds> <sample rate> <channels> <tune>\n");
    return 2;
}
