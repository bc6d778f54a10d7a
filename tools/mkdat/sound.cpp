// Sound effects from the recipes in data/sound/effects.txt, written as
// plain RIFF/WAVE files: format tag 1 (PCM), mono, 16-bit, 22050 Hz.
#include <math.h>
#include <string.h>

#include <fstream>

#include "../../engine/formats.h"
#include "mkdat.h"

namespace {

const int RATE = 22050;

// One voice line of a recipe; the defaults stand in for keys the line leaves out. f0 and f1 are
// the pitch in Hz at the start and end, attack is in ms, and vib_depth is a fraction of the pitch.
struct Voice {
    std::string wave;
    double f0 = 440, f1 = 440, ms = 100, gain = 0.5, attack = 2, vib_hz = 0, vib_depth = 0,
           duty = 0.5;
    double at = -1;  // ms; -1 = after the previous voice
    std::string env = "exp";
};

// Reads "440" as a steady pitch (both ends 440) or "880>220" as a glide. An empty string parses as
// 0, which build_effects then refuses because pitches must be above 0.
bool parse_range(const std::string& s, double* a, double* b) {
    size_t gt = s.find('>');
    char* end;
    *a = strtod(s.c_str(), &end);
    if (gt == std::string::npos) {
        *b = *a;
        return *end == 0;
    }
    *b = strtod(s.c_str() + gt + 1, &end);
    return *end == 0;
}

// Renders one voice into buf starting at sample `start`.
void render(const Voice& v, std::vector<double>& buf, size_t start, uint32_t seed) {
    // 100 ms gives 2205 samples. build_effects moves its cursor by the same truncated formula, so
    // keep the two alike or voices in sequence will gap or overlap.
    size_t n = (size_t)(v.ms * RATE / 1000);
    if (buf.size() < start + n) buf.resize(start + n, 0);
    double phase = 0, lp = 0;
    Rng rng(seed);
    for (size_t i = 0; i < n; i++) {
        double t = (double)i / n;  // 0..1 through the voice
        double sec = (double)i / RATE;
        // From 220 to 880 Hz the midpoint is 440, an octave from each end. The ratio needs both
        // pitches above 0, which build_effects checks before calling.
        double f = v.f0 * pow(v.f1 / v.f0, t);  // glide in pitch, not in Hz
        if (v.vib_hz > 0) f *= 1 + v.vib_depth * sin(2 * M_PI * v.vib_hz * sec);
        // Phase is summed sample by sample, so a changing pitch bends the wave without a jump.
        // Keeping it in 0..1 is what the wave formulas below rely on.
        phase += f / RATE;
        phase -= floor(phase);
        double s;
        if (v.wave == "sine")
            s = sin(2 * M_PI * phase);
        else if (v.wave == "square")
            s = phase < v.duty ? 0.8 : -0.8;
        else if (v.wave == "triangle")
            s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        else if (v.wave == "saw")
            s = 2 * phase - 1;
        else {  // noise through a one-pole low-pass at f
            double white = rng.unit() * 2 - 1;
            double a = 1 - exp(-2 * M_PI * f / RATE);
            // A low f filters out more of the noise, so the next line boosts it more: about 3.5
            // times at 500 Hz.
            lp += a * (white - lp);
            s = lp * (1.5 + 2000 / (f + 500));
        }
        double e;
        if (v.env == "flat")
            e = 1;
        else if (v.env == "lin")
            e = 1 - t;
        else
            e = exp(-4.5 * t);
        // With attack 0 the test below never holds, so there is no division by zero.
        double atk = v.attack / 1000.0;
        if (sec < atk) e *= sec / atk;
        double tail = (n - i) / (double)RATE;  // a 3-ms fade: no click at the end
        if (tail < 0.003) e *= tail / 0.003;
        // Added, not stored, so voices that overlap in time are mixed.
        buf[start + i] += s * e * v.gain;
    }
}

// level: the sound's gain in dB, applied to the layered voices before the
// soft limit (it sets how loud the effect sits against the level tune).
Bytes wav_bytes(const std::vector<double>& buf, double level) {
    // 20 dB multiplies by 10, 0 dB leaves the voices as they are.
    const double gain = pow(10, level / 20);
    uint32_t data = (uint32_t)buf.size() * 2;
    Bytes out(44 + data);
    uint8_t* p = out.data();
    memcpy(p, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 + data - 8.
    put_le_u32(p + 4, 36 + data);
    memcpy(p + 8, "WAVEfmt ", 8);
    put_le_u32(p + 16, 16);
    put_le_u16(p + 20, 1);  // PCM
    put_le_u16(p + 22, 1);  // mono
    put_le_u32(p + 24, RATE);
    put_le_u32(p + 28, RATE * 2);
    put_le_u16(p + 32, 2);
    put_le_u16(p + 34, 16);
    memcpy(p + 36, "data", 4);
    put_le_u32(p + 40, data);
    for (size_t i = 0; i < buf.size(); i++) {
        double s = tanh(buf[i] * gain * 1.1) * 0.92;  // soft limit: layered voices never clip
        // tanh stays within -1..1, so the sample stays within about 30146 and fits 16 bits; the
        // double cast keeps the bits of negative values.
        put_le_u16(p + 44 + 2 * i, (uint16_t)(int16_t)lround(s * 32767));
    }
    return out;
}

}  // namespace

// Reads the recipes line by line; a non-empty name means a sound is open. The first error stops
// the run, and sounds finished before it stay in out. A repeated name replaces the earlier sound.
bool build_effects(const std::string& path, std::map<std::string, Bytes>* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line, name;
    std::vector<double> buf;
    // The sample where the next voice without "at" begins.
    size_t cursor = 0;
    int n = 0;
    // Goes up by one per rendered voice through the whole file, so noise voices differ from one
    // another; inserting a voice changes the seeds of all later ones.
    uint32_t seed = 1;
    double level = 0;
    while (std::getline(in, line)) {
        n++;
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        auto bad = [&](const std::string& why) {
            *error = path + ":" + std::to_string(n) + ": " + why;
            return false;
        };
        if (w[0] == "sound") {
            if (w.size() < 2 || w.size() > 3 || !name.empty()) return bad("bad sound line");
            std::map<std::string, std::string> kv = keyvals(w, 2);
            char* end = NULL;
            level = kv.count("level") ? strtod(kv["level"].c_str(), &end) : 0;
            // The size test refuses any key other than level; end stays NULL when no level is
            // given.
            if (kv.size() != kv.count("level") || (end && *end) || level < -60 || level > 20)
                return bad("bad sound level");
            name = w[1];
            buf.clear();
            cursor = 0;
            continue;
        }
        if (name.empty()) return bad("voice outside a sound");
        if (w[0] == "end") {
            if (buf.empty()) return bad("empty sound");
            (*out)[name] = wav_bytes(buf, level);
            name.clear();
            continue;
        }
        std::map<std::string, std::string> kv = keyvals(w, 1);
        Voice v;
        v.wave = w[0];
        if (kv.count("ms")) v.ms = atof(kv["ms"].c_str());
        if (v.ms <= 0 || v.ms > 10000) return bad("bad length");
        if (v.wave == "rest") {
            cursor += (size_t)(v.ms * RATE / 1000);
            // Growing the buffer here makes a rest at the end count towards the length of the
            // sound.
            if (buf.size() < cursor) buf.resize(cursor, 0);
            continue;
        }
        if (v.wave != "sine" && v.wave != "square" && v.wave != "triangle" && v.wave != "saw" &&
            v.wave != "noise")
            return bad("unknown wave " + v.wave);
        if (kv.count("f") && !parse_range(kv["f"], &v.f0, &v.f1)) return bad("bad f");
        if (v.f0 <= 0 || v.f1 <= 0) return bad("bad f");
        if (kv.count("gain")) v.gain = atof(kv["gain"].c_str());
        if (kv.count("attack")) v.attack = atof(kv["attack"].c_str());
        if (kv.count("duty")) v.duty = atof(kv["duty"].c_str());
        if (kv.count("env")) v.env = kv["env"];
        if (kv.count("at")) v.at = atof(kv["at"].c_str());
        if (kv.count("vib")) {
            std::string s = kv["vib"];
            size_t c = s.find(':');
            if (c == std::string::npos) return bad("vib needs HZ:DEPTH");
            v.vib_hz = atof(s.substr(0, c).c_str());
            // "6:0.02" sways the pitch by 2 percent either way, six times a second.
            v.vib_depth = atof(s.substr(c + 1).c_str());
        }
        size_t start = v.at >= 0 ? (size_t)(v.at * RATE / 1000) : cursor;
        render(v, buf, start, seed++);
        // A voice with "at" is placed from the start of the sound and leaves the cursor alone, so
        // it can be layered over a sequence without delaying what follows.
        if (v.at < 0) cursor = start + (size_t)(v.ms * RATE / 1000);
    }
    if (!name.empty()) {
        *error = path + ": sound " + name + " has no end";
        return false;
    }
    return true;
}
