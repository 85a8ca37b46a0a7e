// The movie decoder: turns an Ogg file with a Theora picture stream and a Vorbis sound stream
// into two queues, decoded pictures and decoded sound packets, on a worker thread of its own.
// The caller only takes finished items from the queues and frees each one it takes:
//
//     movieDecoder_t *decoder = THEORAPLAY_startDecodeFile( "movies/intro.ogv", 3, MOVIE_FORMAT_RGB );
//     while ( THEORAPLAY_isDecoding( decoder ) ) {
//         if ( const movieFrame_t *frame = THEORAPLAY_getVideo( decoder ) ) { ...; THEORAPLAY_freeVideo(
//         frame ); } if ( const movieSoundPacket_t *sound = THEORAPLAY_getAudio( decoder ) ) { ...;
//         THEORAPLAY_freeAudio( sound ); }
//     }
//     THEORAPLAY_stopDecode( decoder );
//
// The worker keeps at most maxFrames decoded pictures ahead (it waits while that many are
// queued) and decodes sound as fast as the file delivers it. One mutex guards both queues and
// what the queries read; the stop request is an atomic flag the worker polls. The worker never
// prints: errors are kept in the decoder and read with THEORAPLAY_decodingError. Memory comes
// from the general heap.
#pragma once

#include <cstddef>
#include <cstdint>

// Picture formats of THEORAPLAY_startDecode.
enum movieFormat_e : int {
    MOVIE_FORMAT_YV12 = 0, // planes Y, V (Cr), U (Cb)
    MOVIE_FORMAT_IYUV = 1, // planes Y, U (Cb), V (Cr)
    MOVIE_FORMAT_RGB = 2,  // packed R, G, B bytes
    MOVIE_FORMAT_RGBA = 3, // packed R, G, B, 255
};

// The input: read answers the bytes read, 0 at the end, -1 on an error; close releases the
// input (the record included). The decoder owns the input from the start call on.
struct movieIo_t {
    long (*read)(movieIo_t *io, void *buffer, long length);
    void (*close)(movieIo_t *io);
    void *userData;
};

struct movieFrame_t {
    uint32_t playMs; // presentation time: the Theora granule time x 1000, truncated
    double fps;      // 0 when the stream gives no frame rate
    uint32_t width;  // the visible picture, not the coded frame
    uint32_t height;
    int format;
    uint8_t *pixels; // owned; for the packed formats row r starts at r x width x bytes per pixel
    movieFrame_t *next;
};

struct movieSoundPacket_t {
    uint32_t playMs; // start time: sample frames decoded before this packet / rate x 1000
    int channels;
    int rate;
    int frames;
    float *samples; // frames x channels, interleaved, owned
    movieSoundPacket_t *next;
};

struct movieDecoder_t;

// Pictures larger than this either way are refused: sizes of the picture buffers stay far from
// any overflow, and a crafted file cannot ask for a huge allocation.
constexpr uint32_t MOVIE_MAX_DIMENSION = 16384;

// Opens path for reading and starts decoding it; null when it cannot be opened, is no regular
// file (a FIFO or a device is refused without waiting) or cannot be started.
movieDecoder_t *THEORAPLAY_startDecodeFile(const char *path, unsigned int maxFrames, int format);
// Starts the worker on the input; null for a format outside 0 to 3 or when the mutex or thread
// cannot be made. The input is closed on every failure.
movieDecoder_t *THEORAPLAY_startDecode(movieIo_t *io, unsigned int maxFrames, int format);
// Stops and joins the worker and frees the decoder with everything still queued. Null does
// nothing.
void THEORAPLAY_stopDecode(movieDecoder_t *decoder);

// Queries; each answers 0 for a null decoder.
int THEORAPLAY_isDecoding(movieDecoder_t *decoder);
int THEORAPLAY_decodingError(movieDecoder_t *decoder);
int THEORAPLAY_isInitialized(movieDecoder_t *decoder);
int THEORAPLAY_hasVideoStream(movieDecoder_t *decoder);
int THEORAPLAY_hasAudioStream(movieDecoder_t *decoder);
unsigned int THEORAPLAY_availableVideo(movieDecoder_t *decoder);
// How long the queued sound packets play, in milliseconds (each packet's length truncated).
unsigned int THEORAPLAY_availableAudio(movieDecoder_t *decoder);

// The oldest queued item, unlinked; null when none is queued. The decoder must be valid.
const movieFrame_t *THEORAPLAY_getVideo(movieDecoder_t *decoder);
const movieSoundPacket_t *THEORAPLAY_getAudio(movieDecoder_t *decoder);
// Null does nothing.
void THEORAPLAY_freeVideo(const movieFrame_t *frame);
void THEORAPLAY_freeAudio(const movieSoundPacket_t *packet);

// The picture conversion of the packed formats, for the benchmark and the tests: the 4:2:0
// picture of w x h at (x, y) of the planes Y, Cb, Cr (each with its stride) into out, w x h x
// bytesPerPixel bytes (3, or 4 with alpha 255), with the BT.601 relations.
void MovieConvert420ToRGB(const uint8_t *const planes[3], const int strides[3], int x, int y, int w, int h,
                          int bytesPerPixel, uint8_t *out);
