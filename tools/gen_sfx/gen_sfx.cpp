// Synthesises the game's seventeen sound effects into "SFX/<name>.wav": mono, 16-bit, 22050 Hz,
// each in a plain 44-byte RIFF header. Every sound is built from sines, noise and simple filters
// with fixed seeds, so the output is the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Wave = std::vector<double>;

Wave Silence(double seconds) { return Wave(size_t(seconds * kRate), 0.0); }

// A small generator of our own for noise: the same bytes on every machine and library.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    double Next() // -1 .. 1
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

// State-variable filter in trapezoidal form: low-pass and band-pass from one cutoff and Q, stable at
// any cutoff and when the cutoff moves from sample to sample.
struct Svf {
    double ic1 = 0, ic2 = 0, low = 0, band = 0;
    void Run(double in, double cutoff, double q) {
        const double g = std::tan(std::numbers::pi * std::min(cutoff, kRate * 0.45) / kRate);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = in - ic2;
        band = a1 * ic1 + a2 * v3;
        low = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * band - ic1;
        ic2 = 2.0 * low - ic2;
    }
    double Band(double in, double cutoff, double q) {
        Run(in, cutoff, q);
        return band;
    }
    double Low(double in, double cutoff, double q) {
        Run(in, cutoff, q);
        return low;
    }
};

double Env(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Adds a struck bell: a fundamental with inharmonic partials, each dying at its own rate.
void Bell(Wave& w, double start, double freq, double gain, double decay) {
    static const double ratios[] = {1.0, 2.76, 5.40, 8.93};
    static const double levels[] = {1.0, 0.45, 0.22, 0.10};
    const size_t from = size_t(start * kRate);
    for (size_t i = from; i < w.size(); ++i) {
        const double t = double(i - from) / kRate;
        double s = 0;
        for (int p = 0; p < 4; ++p)
            s += levels[p] * std::sin(kTwoPi * freq * ratios[p] * t) *
                 std::exp(-t * (1.0 + p) / decay);
        w[i] += gain * s * std::min(1.0, t / 0.002);
    }
}

// A sine whose frequency glides exponentially from f0 to f1.
void Glide(Wave& w, double start, double length, double f0, double f1, double gain, double attack,
           double decay) {
    const size_t from = size_t(start * kRate);
    const size_t n = size_t(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < n && from + i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double f = f0 * std::pow(f1 / f0, t / length);
        phase += kTwoPi * f / kRate;
        w[from + i] +=
            gain * Env(t, attack, decay) * (std::sin(phase) + 0.25 * std::sin(2 * phase));
    }
}

// Fits the sound into the range with a little headroom, smooths its ends and converts it.
std::vector<int16_t> Finish(Wave w, double peak = 0.85) {
    const size_t fadeIn = std::min<size_t>(w.size() / 4, kRate / 1000); // 1 ms: keeps sharp attacks
    const size_t fadeOut = std::min<size_t>(w.size() / 4, kRate / 200); // 5 ms
    for (size_t i = 0; i < fadeIn; ++i) w[i] *= double(i) / double(fadeIn);
    for (size_t i = 0; i < fadeOut; ++i) w[w.size() - 1 - i] *= double(i) / double(fadeOut);
    double top = 1e-9;
    for (double s : w) top = std::max(top, std::abs(s));
    std::vector<int16_t> out(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(w[i] * peak / top, -1.0, 1.0) * 32767.0));
    return out;
}

// ---- the effects -------------------------------------------------------------------------------

Wave CursorOver() // a faint, very short tick for the pointer passing over a control
{
    Wave w = Silence(0.035);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        w[i] = std::sin(kTwoPi * 2400.0 * t) * std::exp(-t / 0.006);
    }
    return w;
}

Wave PressDuh() // a soft, low press
{
    Wave w = Silence(0.09);
    Noise n(3);
    Svf f;
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        phase += kTwoPi * (210.0 - 700.0 * t) / kRate;
        w[i] = 0.8 * std::sin(phase) * Env(t, 0.002, 0.025) +
               0.25 * f.Low(n.Next(), 1500, 0.7) * std::exp(-t / 0.004);
    }
    return w;
}

Wave Click() // the crisp click of a command
{
    Wave w = Silence(0.05);
    Noise n(4);
    Svf f;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        w[i] = 0.7 * f.Band(n.Next(), 3200, 2.0) * std::exp(-t / 0.003) +
               0.5 * std::sin(kTwoPi * 1250.0 * t) * std::exp(-t / 0.010);
    }
    return w;
}

Wave Clock() // a wooden clock tick
{
    Wave w = Silence(0.08);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        w[i] = std::sin(kTwoPi * 1850.0 * t) * std::exp(-t / 0.012) +
               0.6 * std::sin(kTwoPi * 2930.0 * t) * std::exp(-t / 0.006) +
               0.3 * std::sin(kTwoPi * 720.0 * t) * std::exp(-t / 0.02);
    }
    return w;
}

Wave ChangeView() // a whoosh from one view to the other
{
    Wave w = Silence(0.5);
    Noise n(6);
    Svf f;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double x = t / 0.5;
        const double centre =
            300.0 * std::pow(12.0, std::sin(std::numbers::pi * x)); // up and back down
        const double env = std::pow(std::sin(std::numbers::pi * std::min(1.0, x * 1.15)), 2.0);
        w[i] = f.Band(n.Next(), centre, 1.6) * env;
    }
    return w;
}

Wave SpeedDown() {
    Wave w = Silence(0.3);
    Glide(w, 0.0, 0.13, 880.0, 660.0, 0.6, 0.004, 0.08);
    Glide(w, 0.12, 0.18, 660.0, 440.0, 0.6, 0.004, 0.09);
    return w;
}

Wave SpeedUp() {
    Wave w = Silence(0.3);
    Glide(w, 0.0, 0.13, 440.0, 660.0, 0.6, 0.004, 0.08);
    Glide(w, 0.12, 0.18, 660.0, 880.0, 0.6, 0.004, 0.09);
    return w;
}

Wave Ting() // a goal reached: one clear bell
{
    Wave w = Silence(1.0);
    Bell(w, 0.0, 1318.5, 1.0, 0.35);
    return w;
}

Wave Tinkle() // a group of goals: small bells running up a pentatonic figure
{
    Wave w = Silence(1.1);
    const double notes[] = {1046.5, 1174.7, 1568.0, 1760.0, 2093.0};
    for (int i = 0; i < 5; ++i) Bell(w, 0.07 * i, notes[i], 0.6, 0.22);
    return w;
}

// 1 inside [0, length] with 5 ms and 10 ms ramps at its ends, 0 outside.
double Pulse(double t, double length) {
    if (t < 0.0 || t > length) return 0.0;
    return std::min({1.0, t / 0.005, (length - t) / 0.01});
}

Wave Error1() // a short double buzz
{
    Wave w = Silence(0.36);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double env = Pulse(t, 0.13) + Pulse(t - 0.18, 0.15);
        if (env <= 0.0) continue;
        double s = 0;
        for (int h = 1; h <= 9; h += 2) // odd harmonics: a hollow, reedy buzz
            s += std::sin(kTwoPi * 155.0 * h * t) / h + 0.5 * std::sin(kTwoPi * 158.0 * h * t) / h;
        w[i] = s * env;
    }
    return w;
}

Wave Clonk() // something wooden and heavy set down
{
    Wave w = Silence(0.3);
    Noise n(12);
    Svf f;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        w[i] = std::sin(kTwoPi * 196.0 * t) * std::exp(-t / 0.06) +
               0.6 * std::sin(kTwoPi * 463.0 * t) * std::exp(-t / 0.035) +
               0.4 * std::sin(kTwoPi * 1020.0 * t) * std::exp(-t / 0.012) +
               0.5 * f.Low(n.Next(), 2500, 0.8) * std::exp(-t / 0.005);
    }
    return w;
}

Wave Explode() // a building brought down: a blast, a rumble and falling debris
{
    Wave w = Silence(1.8);
    Noise n(13), debris(113);
    Svf blast, rumble, grit;
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        phase += kTwoPi * (55.0 - 20.0 * std::min(t, 1.0)) / kRate;
        const double noise = n.Next();
        double s =
            1.2 * blast.Low(noise, 1800.0 * std::exp(-t / 0.25) + 120.0, 0.8) * Env(t, 0.004, 0.35);
        s += 0.9 * rumble.Low(noise, 140.0, 1.2) * Env(t, 0.02, 0.6);
        s += 0.5 * std::sin(phase) * Env(t, 0.005, 0.4);
        // Crackle of debris: sparse clicks, thinning out as it settles.
        const double click =
            debris.Next() > 0.993 + 0.006 * std::min(1.0, t / 1.5) ? debris.Next() : 0.0;
        s += 4.0 * grit.Band(click, 3000, 3.0) * std::exp(-t / 0.7);
        w[i] = std::tanh(s * 1.3);
    }
    return w;
}

Wave Upgrade() // a rising chime of three bells
{
    Wave w = Silence(1.4);
    Bell(w, 0.00, 784.0, 0.7, 0.45);
    Bell(w, 0.12, 987.8, 0.7, 0.45);
    Bell(w, 0.24, 1174.7, 0.8, 0.6);
    Bell(w, 0.24, 1568.0, 0.3, 0.5);
    return w;
}

// A page turning: a dry swish of paper with a little flutter.
Wave Page(uint32_t seed, double length, double centre, double flutter) {
    Wave w = Silence(length);
    Noise n(seed);
    Svf f, g;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double x = t / length;
        const double env = std::pow(std::sin(std::numbers::pi * x), 1.5) *
                           (0.75 + 0.25 * std::sin(kTwoPi * flutter * t));
        const double c = centre * (0.7 + 0.6 * x);
        w[i] = (f.Band(n.Next(), c, 0.9) + 0.4 * g.Band(n.Next(), c * 2.5, 1.5)) * env;
    }
    return w;
}

Wave BattleLostHorn() // a long, low horn falling a minor third
{
    Wave w = Silence(2.4);
    Svf tone;
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double f = (t < 1.0 ? 146.8 : 123.5) *
                         (1.0 + 0.006 * std::sin(kTwoPi * 5.0 * t) * std::min(1.0, t / 0.5));
        phase += kTwoPi * f / kRate;
        double s = 0;
        for (int h = 1; h <= 10; ++h) // a brassy ladder of harmonics, darkened below
            s += std::sin(h * phase) / h;
        double env = std::min(1.0, t / 0.12);
        if (t > 0.92 && t < 1.06)
            env *= 0.55 + 0.45 * std::abs(t - 0.99) / 0.07; // the breath between the two notes
        env *= t > 1.9 ? std::max(0.0, 1.0 - (t - 1.9) / 0.5) : 1.0;
        w[i] = tone.Low(s, 900.0 + 500.0 * env, 0.9) * env;
    }
    return w;
}

Wave FireBurst() // flames catching: a roar with crackles
{
    Wave w = Silence(1.3);
    Noise n(19), pops(191);
    Svf roar, crack;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        double s =
            roar.Low(n.Next(), 500.0 + 900.0 * std::exp(-t / 0.3), 0.9) * Env(t, 0.06, 0.55) * 1.6;
        const double kick = pops.Next() > 0.997 ? pops.Next() * 6.0 : 0.0;
        s += crack.Band(kick, 2600.0, 4.0) * std::exp(-t / 0.9);
        w[i] = std::tanh(s);
    }
    return w;
}

// ---- output ----------------------------------------------------------------------------------------

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

bool WriteWav(const fs::path& path, const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> file;
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    Put32(file, 36 + dataBytes);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(file, 16);
    Put16(file, 1); // PCM
    Put16(file, 1); // mono
    Put32(file, kRate);
    Put32(file, kRate * 2);
    Put16(file, 2);
    Put16(file, 16);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    Put32(file, dataBytes);
    for (int16_t s : samples) Put16(file, uint16_t(s));
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_sfx <data dir> <stage dir>\n");
        return 2;
    }
    const fs::path stage = argv[2];
    struct Effect {
        const char* name;
        std::function<Wave()> make;
        double peak;
    };
    const Effect effects[] = {
        {"CursorOver", CursorOver, 0.6},
        {"S_Duh", PressDuh, 0.8},
        {"Click", Click, 0.8},
        {"Clock", Clock, 0.8},
        {"ChangeView", ChangeView, 0.7},
        {"SpeedDown", SpeedDown, 0.7},
        {"SpeedUp", SpeedUp, 0.7},
        {"Ting", Ting, 0.8},
        {"Tinkle", Tinkle, 0.7},
        {"Error1", Error1, 0.5},
        {"Clonk", Clonk, 0.8},
        {"Explode", Explode, 0.9},
        {"Upgrade", Upgrade, 0.8},
        {"page1", [] { return Page(151, 0.34, 1800.0, 23.0); }, 0.6},
        {"page2", [] { return Page(152, 0.28, 2300.0, 31.0); }, 0.6},
        {"Ravuze", BattleLostHorn, 0.85},
        {"FireBurst", FireBurst, 0.85},
    };
    int failures = 0;
    for (const Effect& e : effects) {
        const fs::path path = stage / "SFX" / (std::string(e.name) + ".wav");
        if (!WriteWav(path, Finish(e.make(), e.peak))) {
            std::fprintf(stderr, "gen_sfx: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
