// Ogg Vorbis data made in the tests with libvorbisenc, and page surgery on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct ToneParams {
    int channels = 1;
    int rate = 44100;
    double seconds = 1.0;
    double freq[2] = {440.0, 660.0};  // per channel
    float amplitude = 0.5f;
    float quality = 0.3f;
    int packets_per_page = 0;  // > 0: flush a page after that many packets
    uint32_t serial = 1234;
};

Bytes encode_tone(const ToneParams& tone);

// The Ogg pages of data, each whole (header and body), in order.
std::vector<Bytes> split_pages(const Bytes& data);
Bytes join_pages(const std::vector<Bytes>& pages);

// One page holding a beginning-of-stream packet that is not a Vorbis header.
Bytes bogus_stream_start(uint32_t serial);

Bytes read_file(const std::string& path);

// Decodes data straight with vorbisfile from memory (16-bit unsigned LE, as the
// players ask for). holes: number of OV_HOLE seen; error: first other error.
struct Decoded {
    Bytes pcm;
    int channels = 0;
    long rate = 0;
    int holes = 0;
    int error = 0;
};
Decoded decode_reference(const Bytes& data);

// Power of a frequency in 16-bit unsigned samples of one channel (Goertzel),
// normalised per sample; offset/stride pick the channel of interleaved frames.
double tone_power(const uint8_t* pcm, long frames, int stride_bytes, double freq, double rate);
