// The level tune: the score in data/music/niv1.txt played by four small
// instruments (lead, arpeggio, bass, drums) at 44.1 kHz stereo, and
// encoded with libvorbisenc into one Ogg Vorbis stream.
#include <math.h>
#include <string.h>
#include <vorbis/vorbisenc.h>

#include <fstream>

#include "mkdat.h"

namespace {

// Turns a text score into a finished Ogg Vorbis stream in memory. build_music first reads all
// patterns and the song order, then computes the length and lets the play functions add their
// samples into one shared Mix, and at last levels the sum and hands it to encode_vorbis. Time is
// counted in steps, a quarter of a beat each, and becomes samples just when a note is played. The
// drums draw noise from one generator with a fixed seed, so the order of the hits is part of the
// result.
const int RATE = 44100;

// step and len count steps; the step is relative to the pattern until build_music shifts it to its
// place in the song.
struct Note {
    int step, len;
    double freq;
};
struct Pattern {
    // -1 means no track has been read yet; the first one sets the length that the others must
    // match.
    int steps = -1;
    std::map<std::string, std::vector<Note>> notes;  // lead, arp, bass
    std::string drums;
};

// Takes a capital letter, an optional # and one octave digit from 0 to 8, with nothing after it.
// "A4" gives semi = 9 and midi = 12 * 5 + 9 = 69, which is 440 Hz; each semitone up multiplies by
// the twelfth root of 2.
bool note_freq(const std::string& s, double* f) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
    int semi = semis[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#') semi++, i++;
    if (i >= s.size() || s[i] < '0' || s[i] > '8' || i + 1 != s.size()) return false;
    int midi = 12 * (s[i] - '0' + 1) + semi;
    *f = 440.0 * pow(2.0, (midi - 69) / 12.0);
    return true;
}

// Reads name:length words and lays them end to end; "-" is a rest, and "|" is a bar line that
// takes no time. "C4:4 -:2 E4:2" gives notes at steps 0 and 6 and a total of 8. Notes are appended
// to *out, so a second line for the same instrument in a pattern sounds together with the first.
bool parse_track(const std::vector<std::string>& w, std::vector<Note>* out, int* steps) {
    int at = 0;
    for (size_t i = 1; i < w.size(); i++) {
        if (w[i] == "|") continue;
        size_t c = w[i].find(':');
        if (c == std::string::npos) return false;
        int len = atoi(w[i].c_str() + c + 1);
        if (len < 1 || len > 64) return false;
        std::string name = w[i].substr(0, c);
        if (name != "-") {
            double f;
            if (!note_freq(name, &f)) return false;
            out->push_back(Note{at, len, f});
        }
        at += len;
    }
    *steps = at;
    return true;
}

struct Mix {
    std::vector<float> l, r;
    void add(size_t i, double s, double pan) {  // pan -1 left .. 1 right
        // Samples past the end are dropped, so echoes and drum tails may run over the end of the
        // song without a check by the caller.
        if (i >= l.size()) return;
        l[i] += (float)(s * (1 - pan) * 0.5);
        r[i] += (float)(s * (1 + pan) * 0.5);
    }
};

// A pulse wave with its two edges smoothed (polyBLEP), so high notes do not alias.
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

void play_lead(Mix& m, const Note& n, double step_sec) {
    size_t start = (size_t)(n.step * step_sec * RATE);
    size_t len = (size_t)(n.len * step_sec * RATE * 0.95);
    double ph = 0;
    // The note itself lasts 95 percent of its length, followed by a fade of 2205 samples (50 ms)
    // that may overlap the next note.
    for (size_t i = 0; i < len + RATE / 20; i++) {
        double t = (double)i / RATE;
        double vib = t > 0.15 ? 1 + 0.004 * sin(2 * M_PI * 5.5 * t) : 1;
        double dt = n.freq * vib / RATE;
        ph += dt;
        ph -= floor(ph);
        double duty = 0.25;
        // The rising edge is at phase 0 and the falling one at phase 0.25. The second correction
        // is subtracted and uses a phase shifted so that it is 0 at the falling edge.
        double s = (ph < duty ? 1.0 : -1.0) + blep(ph, dt) - blep(fmod(ph + 1 - duty, 1.0), dt);
        double env = t < 0.005 ? t / 0.005 : 0.55 + 0.45 * exp(-(t - 0.005) / 0.08);
        if (i >= len) env *= 1 - (double)(i - len) / (RATE / 20);
        double v = s * env * 0.16;
        m.add(start + i, v, -0.25);
        // an echo three steps later, quieter and to the other side
        m.add(start + i + (size_t)(3 * step_sec * RATE), v * 0.3, 0.5);
    }
}

void play_arp(Mix& m, const Note& n, double step_sec) {
    size_t start = (size_t)(n.step * step_sec * RATE);
    size_t len = (size_t)(n.len * step_sec * RATE);
    double ph = 0;
    for (size_t i = 0; i < len; i++) {
        double t = (double)i / RATE;
        ph += n.freq / RATE;
        ph -= floor(ph);
        // A triangle wave: it climbs from -1 to 1 in the first half and returns in the second. It
        // has no jumps, so it needs no edge correction.
        double s = ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph;
        double env = (t < 0.003 ? t / 0.003 : exp(-t / 0.09)) * (1 - (double)i / len * 0.3);
        m.add(start + i, s * env * 0.10, 0.35);
    }
}

void play_bass(Mix& m, const Note& n, double step_sec) {
    size_t start = (size_t)(n.step * step_sec * RATE);
    size_t len = (size_t)(n.len * step_sec * RATE * 0.9);
    double ph = 0, lp = 0;
    for (size_t i = 0; i < len; i++) {
        double t = (double)i / RATE;
        ph += n.freq / RATE;
        ph -= floor(ph);
        double saw = 2 * ph - 1;
        double cutoff = 300 + 1400 * exp(-t / 0.06);  // a little pluck
        // A one-pole low-pass filter whose cutoff falls from 1700 Hz towards 300 Hz, so the factor
        // goes from about 0.21 to 0.04 and the note starts bright and turns dull. lp carries over
        // from sample to sample.
        lp += (1 - exp(-2 * M_PI * cutoff / RATE)) * (saw - lp);
        double s = lp * 0.8 + sin(2 * M_PI * ph) * 0.5;
        double env = t < 0.004 ? t / 0.004 : 0.75 + 0.25 * exp(-t / 0.1);
        // Fades the last 10 ms to avoid a click at the cut. len - i is at least 1 inside the loop,
        // so the unsigned subtraction cannot wrap.
        double tail = (double)(len - i) / RATE;
        if (tail < 0.01) env *= tail / 0.01;
        m.add(start + i, s * env * 0.22, 0);
    }
}

// The tests are separate and not exclusive: 'x' passes the first and the last, so it plays a kick
// and a closed hat together.
void play_drum(Mix& m, char d, size_t start, Rng& rng) {
    if (d == 'k' || d == 'x') {
        double ph = 0;
        for (size_t i = 0; i < (size_t)(0.25 * RATE); i++) {
            double t = (double)i / RATE;
            // The pitch drops from 155 Hz to 45 Hz. Adding up the phase, instead of computing it
            // from t, keeps the wave unbroken while the frequency changes.
            double f = 45 + 110 * exp(-t / 0.03);
            ph += f / RATE;
            m.add(start + i, sin(2 * M_PI * ph) * exp(-t / 0.09) * 0.42, 0);
        }
    }
    if (d == 's') {
        double hp = 0, prev = 0, ph = 0;
        for (size_t i = 0; i < (size_t)(0.2 * RATE); i++) {
            double t = (double)i / RATE;
            double white = rng.unit() * 2 - 1;
            hp = 0.7 * (hp + white - prev);
            prev = white;
            ph += 190.0 / RATE;
            double s = hp * exp(-t / 0.06) * 0.22 + sin(2 * M_PI * ph) * exp(-t / 0.03) * 0.18;
            m.add(start + i, s, 0.05);
        }
    }
    if (d == 'h' || d == 'x' || d == 'o') {
        double decay = d == 'o' ? 0.12 : 0.025;
        double prev = 0;
        // Runs for five decay times, when the level is below 1 percent: 0.6 s for the open hat and
        // 0.125 s for the closed one. The difference of neighbouring noise samples keeps mostly
        // the high frequencies.
        for (size_t i = 0; i < (size_t)(decay * 5 * RATE); i++) {
            double t = (double)i / RATE;
            double white = rng.unit() * 2 - 1;
            double s = (white - prev) * 0.5;
            prev = white;
            m.add(start + i, s * exp(-t / decay) * 0.09, 0.3);
        }
    }
}

// Appends the whole stream to *out and does not clear it first. The samples go in as floats, with
// l and r of equal length.
bool encode_vorbis(const Mix& m, Bytes* out, std::string* error) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, RATE, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        *error = "vorbis encoder refused the settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "El bosque de Fell");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4645);  // a fixed serial: the same bytes every build
    ogg_packet hdr, hdr_comm, hdr_code;
    vorbis_analysis_headerout(&vd, &vc, &hdr, &hdr_comm, &hdr_code);
    // The three header packets must come first and in this order. Flushing the pages before any
    // audio makes the sound start on a fresh page, as Ogg Vorbis requires.
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &hdr_comm);
    ogg_stream_packetin(&os, &hdr_code);
    ogg_page og;
    auto put_page = [&]() {
        out->insert(out->end(), og.header, og.header + og.header_len);
        out->insert(out->end(), og.body, og.body + og.body_len);
    };
    while (ogg_stream_flush(&os, &og)) put_page();
    size_t total = m.l.size(), pos = 0;
    bool eos = false;
    while (!eos) {
        size_t chunk = std::min<size_t>(4096, total - pos);
        if (chunk == 0) {
            // Writing 0 samples tells the encoder that the input has ended. It then marks its last
            // packet, and the page that carries this mark ends the outer loop.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, (int)chunk);
            memcpy(buf[0], m.l.data() + pos, chunk * sizeof(float));
            memcpy(buf[1], m.r.data() + pos, chunk * sizeof(float));
            vorbis_analysis_wrote(&vd, (int)chunk);
            pos += chunk;
        }
        // One chunk may complete no block or several, so each stage is drained before more samples
        // go in: blocks, then packets, then pages.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put_page();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // vi goes last, because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

}  // namespace

bool build_music(const std::string& path, Bytes* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::map<std::string, Pattern> patterns;
    std::vector<std::string> song;
    double tempo = 0;
    std::string line, current;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        auto bad = [&](const std::string& why) {
            *error = path + ":" + std::to_string(n) + ": " + why;
            return false;
        };
        if (w[0] == "tempo" && w.size() == 2) {
            tempo = atof(w[1].c_str());
        } else if (w[0] == "pattern" && w.size() == 2) {
            current = w[1];
            patterns[current] = Pattern();
        } else if (w[0] == "end") {
            // With no current pattern, a track line falls through to the error at the bottom, so
            // notes cannot land outside a pattern.
            current.clear();
        } else if (w[0] == "song") {
            // The names are looked up after the whole file is read, so the song line may come
            // before its patterns.
            song.assign(w.begin() + 1, w.end());
        } else if (!current.empty() && (w[0] == "lead" || w[0] == "arp" || w[0] == "bass")) {
            Pattern& p = patterns[current];
            int steps;
            if (!parse_track(w, &p.notes[w[0]], &steps)) return bad("bad note");
            if (p.steps >= 0 && steps != p.steps) return bad(w[0] + " does not fill the pattern");
            p.steps = steps;
        } else if (!current.empty() && w[0] == "drums") {
            Pattern& p = patterns[current];
            std::string d;
            // Each character is one step, and bar lines and the gaps between words do not count:
            // "k.h. | s.h." is 8 steps.
            for (size_t i = 1; i < w.size(); i++)
                for (char c : w[i])
                    if (c != '|') d += c;
            if (d.find_first_not_of(".kshox") != std::string::npos) return bad("bad drum");
            if (p.steps >= 0 && (int)d.size() != p.steps) return bad("drums do not fill the pattern");
            p.steps = (int)d.size();
            p.drums = d;
        } else {
            return bad("cannot read '" + line + "'");
        }
    }
    // Tempo starts at 0, so a file without a tempo line fails here as well.
    if (tempo < 40 || tempo > 300 || song.empty()) {
        *error = path + ": needs a tempo and a song";
        return false;
    }
    // Four steps to a beat: at tempo 120 a step is 0.125 s, so 64 steps make 8 s or 352800 frames.
    double step_sec = 60.0 / tempo / 4;
    int total_steps = 0;
    for (const std::string& s : song) {
        if (!patterns.count(s) || patterns[s].steps <= 0) {
            *error = path + ": unknown or empty pattern " + s;
            return false;
        }
        total_steps += patterns[s].steps;
    }
    Mix m;
    size_t frames = (size_t)(total_steps * step_sec * RATE);
    m.l.assign(frames, 0);
    m.r.assign(frames, 0);
    Rng rng(77);
    int at = 0;
    for (const std::string& s : song) {
        const Pattern& p = patterns[s];
        for (const auto& track : p.notes)
            for (Note nt : track.second) {
                // nt is a copy, so the pattern keeps its own steps and can appear in the song
                // again.
                nt.step += at;
                if (track.first == "lead") play_lead(m, nt, step_sec);
                else if (track.first == "arp") play_arp(m, nt, step_sec);
                else play_bass(m, nt, step_sec);
            }
        for (size_t i = 0; i < p.drums.size(); i++)
            if (p.drums[i] != '.') play_drum(m, p.drums[i], (size_t)((at + (int)i) * step_sec * RATE), rng);
        at += p.steps;
    }
    // Gentle limiting, then a short fade at both ends so the loop's gap is clean.
    float peak = 0;
    for (size_t i = 0; i < frames; i++) peak = std::max(peak, std::max(fabsf(m.l[i]), fabsf(m.r[i])));
    // Brings the loudest sample to 0.85; the fallback of 1 avoids dividing by zero when the song
    // is silent.
    double gain = peak > 0 ? 0.85 / peak : 1;
    for (size_t i = 0; i < frames; i++) {
        // Rises from 0 to 1 over the first 441 samples and falls back to 0 at the last one. The
        // tanh bends loud samples more than quiet ones: a peak of 0.85 comes out at about 0.83.
        double f = std::min(1.0, std::min((double)i, (double)(frames - 1 - i)) / (0.01 * RATE));
        m.l[i] = (float)(tanh(m.l[i] * gain * 1.2) / tanh(1.2) * f * 0.9);
        m.r[i] = (float)(tanh(m.r[i] * gain * 1.2) / tanh(1.2) * f * 0.9);
    }
    out->clear();
    return encode_vorbis(m, out, error);
}
