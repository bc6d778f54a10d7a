/*
 * Makes Ogg Vorbis streams of sine tones, takes them apart and reassembles them page by page, and
 * decodes them again for comparison. The bytes from encode_tone() are whole pages, so
 * split_pages() and join_pages() can drop, repeat or reorder them before decode_reference() plays
 * the result through the MemSource callbacks. tone_power() then tells how strongly a frequency is
 * present in decoded samples.
 */
#include "vorbis_fixture.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// An ogg_page points into libogg's own buffers, which later calls reuse, so its bytes are copied
// out at once.
void append_page(Bytes& out, const ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
}

struct MemSource {
    const Bytes* data;
    size_t pos;
};

// Counts whole items as fread does: with 10 bytes left, size 4 and count 5, it copies 8 bytes and
// returns 2. A size of zero returns 0 instead of dividing by it.
size_t mem_read(void* ptr, size_t size, size_t count, void* src) {
    MemSource* m = static_cast<MemSource*>(src);
    size_t left = m->data->size() - m->pos;
    size_t n = size ? std::min(count, left / size) : 0;
    std::memcpy(ptr, m->data->data() + m->pos, n * size);
    m->pos += n * size;
    return n;
}

// A target outside the data returns -1 and leaves pos alone. The end itself is allowed, so pos
// never passes the size and the subtraction in mem_read cannot wrap.
int mem_seek(void* src, ogg_int64_t off, int whence) {
    MemSource* m = static_cast<MemSource*>(src);
    long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->data->size();
    long long t = base + off;
    if (t < 0 || t > static_cast<long long>(m->data->size())) return -1;
    m->pos = static_cast<size_t>(t);
    return 0;
}

long mem_tell(void* src) {
    return static_cast<long>(static_cast<MemSource*>(src)->pos);
}

}  // namespace

Bytes encode_tone(const ToneParams& tone) {
    Bytes out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, tone.channels, tone.rate, tone.quality) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(tone.serial));

    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    // Flushing closes the header pages, because Vorbis in Ogg requires audio to start on a fresh
    // page.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) append_page(out, og);

    // One second at 44100 Hz is fed as 43 blocks of 1024 samples and a last one of 68.
    const long total = static_cast<long>(tone.seconds * tone.rate);
    const long chunk = 1024;
    long done = 0;
    int packets = 0;
    bool eos = false;
    while (!eos) {
        long n = std::min(chunk, total - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (int c = 0; c < tone.channels; ++c) {
                // There are two frequencies, so a third or later channel repeats the second.
                double f = tone.freq[c < 2 ? c : 1];
                // The phase runs on from done, so the sine has no jump between blocks.
                for (long i = 0; i < n; ++i)
                    buf[c][i] = tone.amplitude *
                                static_cast<float>(std::sin(2 * M_PI * f * (done + i) / tone.rate));
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Zero samples mean end of input. The encoder then marks its last packet, and the page
            // carrying that mark ends the outer loop.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                ++packets;
                // With packets_per_page at 4, audio packets 4, 8, 12 and so on each force a page
                // out; at 0 libogg decides when a page is full. Header packets are not counted.
                bool flush = tone.packets_per_page > 0 && packets % tone.packets_per_page == 0;
                while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
                    append_page(out, og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // The block and the DSP state depend on vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Stops at the first result other than a whole page, so a cut-off page at the end is dropped, and
// so is whatever follows a gap.
std::vector<Bytes> split_pages(const Bytes& data) {
    std::vector<Bytes> pages;
    ogg_sync_state oy;
    ogg_sync_init(&oy);
    char* buf = ogg_sync_buffer(&oy, static_cast<long>(data.size()));
    std::memcpy(buf, data.data(), data.size());
    ogg_sync_wrote(&oy, static_cast<long>(data.size()));
    ogg_page og;
    while (ogg_sync_pageout(&oy, &og) == 1) {
        Bytes page;
        append_page(page, og);
        pages.push_back(page);
    }
    ogg_sync_clear(&oy);
    return pages;
}

Bytes join_pages(const std::vector<Bytes>& pages) {
    Bytes out;
    for (const Bytes& p : pages) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes bogus_stream_start(uint32_t serial) {
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));
    unsigned char junk[30] = {0x01, 'v', 'o', 'r', 'b', 'i', 's', 0xFF, 0xFF, 0xFF, 0xFF};
    ogg_packet op = {};
    op.packet = junk;
    op.bytes = sizeof junk;
    op.b_o_s = 1;
    ogg_stream_packetin(&os, &op);
    Bytes out;
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) append_page(out, og);
    ogg_stream_clear(&os);
    return out;
}

// A file that cannot be opened gives the same empty result as an empty one.
Bytes read_file(const std::string& path) {
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

Decoded decode_reference(const Bytes& data) {
    Decoded d;
    MemSource src{&data, 0};
    OggVorbis_File vf;
    // The null entry is the close callback: src lives on this stack frame and needs no closing.
    ov_callbacks cb = {mem_read, mem_seek, nullptr, mem_tell};
    if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) {
        d.error = -1;
        return d;
    }
    // Taken once, right after opening, so in a chained stream these describe the first link.
    vorbis_info* vi = ov_info(&vf, -1);
    d.channels = vi->channels;
    d.rate = vi->rate;
    char buf[4096];
    int section;
    for (;;) {
        long n = ov_read(&vf, buf, sizeof buf, 0, 2, 0, &section);
        // A hole is a gap that vorbisfile can decode past, so it is counted and reading goes on;
        // other negative results end the loop.
        if (n == OV_HOLE) {
            ++d.holes;
            continue;
        }
        if (n < 0) {
            d.error = static_cast<int>(n);
            break;
        }
        if (n == 0) break;
        d.pcm.insert(d.pcm.end(), buf, buf + n);
    }
    ov_clear(&vf);
    return d;
}

// frames must be at least 2, since the window divides by frames - 1. The frequency need not fall
// on a whole bin.
double tone_power(const uint8_t* pcm, long frames, int stride_bytes, double freq, double rate) {
    double w = 2 * M_PI * freq / rate;
    double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (long i = 0; i < frames; ++i) {
        const uint8_t* p = pcm + i * stride_bytes;
        // Moves unsigned samples to -1..1: bytes 00 80 are 32768 and give 0, bytes 00 00 give -1.
        double x = (static_cast<int>(p[0] | (p[1] << 8)) - 32768) / 32768.0;
        // Hann window: keeps the leakage of a tone between bins small.
        x *= 0.5 - 0.5 * std::cos(2 * M_PI * i / (frames - 1));
        double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Dividing by frames squared makes the result independent of length. A tone of amplitude A
    // comes out near A * A / 16 because of the window, so 0.5 gives about 0.0156.
    double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return power / (static_cast<double>(frames) * frames);
}
