// Composes and renders the game's ten music tracks, "Sounds/1.ogg" to "Sounds/10.ogg": 44.1 kHz
// stereo Ogg Vorbis with fixed serial numbers. Each track is written by a seeded composer from one
// line of data/recipes/music/tracks.txt (scale, home note, tempo, length and mood), in the manner of
// music heard along a desert trade route: a drone, a plucked lute, a reed flute, a frame drum and
// finger cymbals, playing modal melodies over cyclic drum patterns.
//
// Tracks are independent, so they are made side by side on a few threads; each owns its own random
// generator and buffers, so the bytes do not depend on the thread count.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sound/ogg_encoder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;
constexpr float kQuality = 0.15f;       // vorbisenc VBR: small files, clean enough for music
constexpr int kSerialBase = 0x4B4D0000; // + track number

struct Recipe {
    int track = 0;
    uint32_t seed = 1;
    std::string mode;
    int tonic = 62;
    double tempo = 100;
    double seconds = 60;
    std::string mood;
};

// Our own small generator: the same sequence everywhere, kept apart from the game's.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double Unit() { return double(Next() >> 8) / double(1u << 24); } // 0 .. 1
    double Signed() { return Unit() * 2.0 - 1.0; }                   // -1 .. 1
    int Below(int n) { return n <= 1 ? 0 : int(Next() % uint32_t(n)); }
    bool Chance(double p) { return Unit() < p; }
};

const std::map<std::string, std::vector<int>> kModes = {
    {"hijaz", {0, 1, 4, 5, 7, 8, 10}},      {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
    {"dorian", {0, 2, 3, 5, 7, 9, 10}},     {"aeolian", {0, 2, 3, 5, 7, 8, 10}},
    {"mixolydian", {0, 2, 4, 5, 7, 9, 10}}, {"harmonic", {0, 1, 4, 5, 7, 8, 11}},
    {"locrian", {0, 1, 3, 5, 6, 8, 10}},
};

// How a mood is arranged.
struct Mood {
    double drums;       // drum level, 0 none
    bool sparseDrums;   // only the first stroke of each bar
    double density;     // how busy the melody is (0..1)
    double brightness;  // tone of lute and flute (0..1)
    const char* rhythm; // drum cycle in eighths: D low stroke, T high stroke, . rest
    double contour;     // melodic drift: below 0 falls, above 0 rises
    double rests;       // chance of a rest in a melody
    bool cymbals;
    bool ostinato; // the lute repeats a figure instead of doubling the melody
    double droneLevel;
    double detune; // beating of the drone, Hz
    double peak;   // loudest moment, of full scale: sad and dark pieces sit lower
};

const std::map<std::string, Mood> kMoods = {
    {"triumph", {1.0, false, 0.60, 0.85, "D.T.D.T.", 0.30, 0.04, true, false, 0.55, 0.15, 0.85}},
    {"lament", {0.35, true, 0.22, 0.30, "D...T...", -0.45, 0.14, false, false, 0.75, 0.25, 0.60}},
    {"unrest", {1.0, false, 0.70, 0.70, "DT.TD.T.", 0.00, 0.06, false, true, 0.50, 0.60, 0.80}},
    {"dread", {0.45, true, 0.14, 0.20, "D.......", -0.25, 0.35, false, false, 0.90, 0.90, 0.55}},
    {"farewell", {0.35, false, 0.38, 0.50, "D..T.T", -0.10, 0.10, false, false, 0.65, 0.20, 0.70}},
    {"battle", {1.0, false, 0.62, 0.75, "DT.DD.T.", 0.10, 0.05, true, true, 0.50, 0.40, 0.85}},
    {"travel", {0.70, false, 0.50, 0.60, "DT.TD.T.", 0.05, 0.08, false, false, 0.55, 0.20, 0.75}},
    {"festive", {1.0, false, 0.66, 0.80, "DD.TD.T.", 0.20, 0.04, true, false, 0.45, 0.15, 0.82}},
    {"calm", {0.40, false, 0.34, 0.45, "D..T.T", 0.00, 0.12, false, false, 0.65, 0.15, 0.65}},
    {"caravan", {0.75, false, 0.46, 0.60, "D.T.DT.", 0.00, 0.08, false, true, 0.55, 0.30, 0.75}},
};

enum class Instrument { Lute, Bass, Flute, Dum, Tek, Zill };

struct Note {
    Instrument instrument;
    double start;     // seconds
    double length;    // seconds the note is held (plucks and strokes ring on by themselves)
    double pitch;     // MIDI note number (fractions allowed)
    double velocity;  // 0..1
    double pan;       // -1 left .. 1 right
    double glideFrom; // flute: the pitch it slides from (0 none)
};

double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// ---- composition -------------------------------------------------------------------------------

struct Composer {
    const Recipe& recipe;
    const Mood& mood;
    const std::vector<int>& scale;
    Rng rng;
    std::vector<Note> notes;
    double eighth;
    int barEighths;
    double bar;

    Composer(const Recipe& r, const Mood& m, const std::vector<int>& s)
        : recipe(r),
          mood(m),
          scale(s),
          rng(r.seed),
          eighth(30.0 / r.tempo),
          barEighths(int(std::string(m.rhythm).size())),
          bar(eighth * barEighths) {}

    // MIDI pitch of a scale degree (0 the home note, 7 an octave up, negative below).
    double Pitch(int degree, int octaveShift = 0) const {
        const int n = int(scale.size());
        const int octave = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
        const int step = degree - octave * n;
        return recipe.tonic + 12 * (octave + octaveShift) + scale[size_t(step)];
    }

    double Humanise() { return rng.Signed() * 0.006; }

    // A phrase: (length in eighths, degree or INT32_MIN for a rest) filling `eighths`.
    struct Step {
        int eighths;
        int degree;
    };
    static constexpr int kRest = -1000;

    std::vector<Step> Motif(int eighths, int startDegree, int low, int high) {
        // Rhythmic cells from slow to busy; density picks among them.
        static const std::vector<std::vector<int>> cells = {{4},       {3, 1},    {2, 2},
                                                            {2, 1, 1}, {1, 1, 2}, {1, 1, 1, 1}};
        std::vector<Step> out;
        int degree = startDegree;
        int filled = 0;
        while (filled < eighths) {
            const int maxCell = 1 + int(mood.density * double(cells.size() - 1) + rng.Unit() * 2.0);
            std::vector<int> cell =
                cells[size_t(rng.Below(std::min<int>(maxCell, int(cells.size()))))];
            if (mood.density < 0.3 && rng.Chance(0.5))
                cell = {int(4 + rng.Below(2) * 2)}; // long held notes for the slow moods
            for (int len : cell) {
                len = std::min(len, eighths - filled);
                if (len <= 0) break;
                if (filled > 0 && rng.Chance(mood.rests)) {
                    out.push_back({len, kRest});
                } else {
                    out.push_back({len, degree});
                    // Mostly steps, some leaps; the contour leans the walk up or down.
                    static const int moves[] = {-2, -1, -1, 0, 1, 1, 2, -3, 3};
                    int move = moves[rng.Below(rng.Chance(0.85) ? 7 : 9)];
                    if (rng.Chance(std::abs(mood.contour) * 0.5))
                        move = mood.contour < 0 ? -std::abs(move) : std::abs(move);
                    degree = std::clamp(degree + move, low, high);
                }
                filled += len;
            }
        }
        return out;
    }

    // Ends a phrase on `degree`, held.
    static void Cadence(std::vector<Step>& phrase, int degree) {
        for (auto it = phrase.rbegin(); it != phrase.rend(); ++it) {
            if (it->degree != kRest) {
                it->degree = degree;
                return;
            }
        }
    }

    static std::vector<Step> Vary(std::vector<Step> phrase, int shift, int low, int high) {
        for (Step& s : phrase)
            if (s.degree != kRest) s.degree = std::clamp(s.degree + shift, low, high);
        return phrase;
    }

    // Places a phrase for the flute (and, doubling it below, the lute) from `start`.
    void PlayPhrase(const std::vector<Step>& phrase, double start, bool luteDoubles,
                    double velocity) {
        double t = start;
        double previous = 0;
        for (const Step& s : phrase) {
            const double len = s.eighths * eighth;
            if (s.degree != kRest) {
                const double pitch = Pitch(s.degree, 1);
                notes.push_back({Instrument::Flute, t + Humanise(), len * 0.95, pitch,
                                 velocity * (0.85 + 0.15 * rng.Unit()), 0.25, previous});
                previous = pitch;
                if (luteDoubles) {
                    // The lute follows the melody an octave lower, re-striking long notes.
                    const int strikes = std::max(1, s.eighths / 2);
                    for (int k = 0; k < strikes; ++k)
                        notes.push_back({Instrument::Lute, t + k * len / strikes + Humanise(),
                                         len / strikes, Pitch(s.degree, 0),
                                         velocity * (k == 0 ? 0.8 : 0.55), -0.35, 0});
                }
            } else {
                previous = 0;
            }
            t += len;
        }
    }

    // A one-bar lute figure repeated under the melody.
    void Ostinato(double start, int bars, const std::vector<int>& figure) {
        for (int b = 0; b < bars; ++b)
            for (int i = 0; i < barEighths; ++i) {
                const int degree = figure[size_t(i) % figure.size()];
                if (degree == kRest) continue;
                notes.push_back({Instrument::Lute, start + b * bar + i * eighth + Humanise(),
                                 eighth, Pitch(degree, 0),
                                 (i == 0 ? 0.75 : 0.55) + 0.1 * rng.Unit(), -0.4, 0});
            }
    }

    void Drums(double start, int bars, double level) {
        if (mood.drums <= 0) return;
        const std::string pattern = mood.rhythm;
        for (int b = 0; b < bars; ++b) {
            const bool fill = (b % 4 == 3) && !mood.sparseDrums && level > 0.6;
            for (int i = 0; i < barEighths; ++i) {
                const double t = start + b * bar + i * eighth + Humanise() * 0.5;
                char c = pattern[size_t(i)];
                if (mood.sparseDrums && i > 0)
                    c = (mood.drums > 0.4 && b % 2 == 1 && c == 'T') ? 'T' : '.';
                if (fill && i >= barEighths / 2 && c == '.') c = 'T';
                const double v = mood.drums * level * (0.8 + 0.2 * rng.Unit());
                if (c == 'D') {
                    notes.push_back({Instrument::Dum, t, 0.3, 0, v, 0.0, 0});
                    notes.push_back({Instrument::Bass, t, bar * 0.5, Pitch(b % 8 == 7 ? 4 : 0, -1),
                                     v * 0.5, 0.1, 0});
                } else if (c == 'T') {
                    notes.push_back({Instrument::Tek, t, 0.1, 0, v * (i % 2 ? 0.6 : 0.8), 0.15, 0});
                }
                if (fill && i % 2 == 1) // a quiet ghost stroke between
                    notes.push_back(
                        {Instrument::Tek, t + eighth * 0.5, 0.05, 0, v * 0.35, 0.15, 0});
            }
            if (mood.cymbals && b % 2 == 0)
                notes.push_back({Instrument::Zill, start + b * bar, 0.5, 0, 0.5 * level, 0.5, 0});
        }
    }

    // The opening: the flute improvises over the drone alone, freely timed.
    double Taqsim(double start, double seconds) {
        double t = start + 0.8;
        int degree = rng.Chance(0.5) ? 4 : 0;
        double previous = 0;
        while (t < start + seconds - 1.5) {
            const double len = (0.5 + rng.Unit() * 1.4) * (1.2 - mood.density * 0.6);
            const double pitch = Pitch(degree, 1);
            notes.push_back(
                {Instrument::Flute, t, len, pitch, 0.55 + 0.2 * rng.Unit(), 0.2, previous});
            previous = pitch;
            t += len + (rng.Chance(0.3) ? 0.3 + rng.Unit() * 0.6 : 0.05);
            if (rng.Chance(0.3)) previous = 0;
            degree = std::clamp(degree + (rng.Chance(0.5) ? 1 : -1) * (1 + rng.Below(2)), -1, 6);
        }
        notes.push_back({Instrument::Flute, t, 1.4, Pitch(0, 1), 0.6, 0.2, previous});
        return start + seconds;
    }

    void Compose() {
        const double introSeconds = std::min(10.0, recipe.seconds * 0.14);
        const double outroSeconds = 6.0;
        double t = Taqsim(0.0, introSeconds);
        const int bodyBars = std::max(8, int((recipe.seconds - introSeconds - outroSeconds) / bar));
        const int phraseBars = 2;
        const int e = phraseBars * barEighths;

        // Two melodies: A around the home note, B in the upper tetrachord.
        std::vector<Step> a = Motif(e, rng.Chance(0.5) ? 0 : 2, -2, 7);
        std::vector<Step> a2 = Vary(a, rng.Chance(0.5) ? 1 : 2, -2, 8);
        std::vector<Step> aEnd = Motif(e, 2, -2, 6);
        Cadence(a2, 4);
        Cadence(aEnd, 0);
        std::vector<Step> b = Motif(e, 4, 2, 10);
        std::vector<Step> b2 = Motif(e, 5, 1, 9);
        Cadence(b2, 4);
        const std::vector<std::vector<Step>> sectionA = {a, a2, a, aEnd};
        const std::vector<std::vector<Step>> sectionB = {b, b2, b, aEnd};

        std::vector<int> figure;
        for (int i = 0; i < barEighths; ++i)
            figure.push_back(
                i == 0 ? 0 : (i % 3 == 1 ? 1 : (i % 3 == 2 ? kRest : (rng.Chance(0.5) ? -1 : 2))));

        int bars = 0;
        int section = 0;
        while (bars + phraseBars <= bodyBars) {
            const auto& phrases = section % 2 == 0 ? sectionA : sectionB;
            const double level = section == 0 ? 0.8 : 1.0;
            for (size_t p = 0; p < phrases.size() && bars + phraseBars <= bodyBars; ++p) {
                const double at = t + bars * bar;
                // The first pass of each section lets the lute double the flute; later the lute
                // keeps its figure (where the mood has one) or rests every other phrase.
                const bool luteDoubles = !mood.ostinato && (section == 0 || p % 2 == 0);
                PlayPhrase(phrases[p], at, luteDoubles, 0.7 + 0.1 * level);
                if (mood.ostinato) Ostinato(at, phraseBars, figure);
                Drums(at, phraseBars, level);
                bars += phraseBars;
            }
            ++section;
        }
        t += bars * bar;
        // The close: one last stroke, the home note held over the drone.
        notes.push_back({Instrument::Dum, t, 0.3, 0, mood.drums * 0.9, 0.0, 0});
        notes.push_back({Instrument::Bass, t, 3.0, Pitch(0, -1), 0.6, 0.1, 0});
        notes.push_back({Instrument::Lute, t, 3.0, Pitch(0, 0), 0.7, -0.35, 0});
        notes.push_back({Instrument::Lute, t + 0.04, 3.0, Pitch(4, 0), 0.5, -0.35, 0});
        notes.push_back({Instrument::Flute, t, 3.5, Pitch(0, 1), 0.65, 0.25, 0});
        if (mood.cymbals) notes.push_back({Instrument::Zill, t, 0.5, 0, 0.6, 0.5, 0});
    }
};

// ---- sound -------------------------------------------------------------------------------------------

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t Frames() const { return left.size(); }
    void Add(size_t i, double v, const struct Pan& pan);
};

// Constant-power gains for a position from -1 (left) to 1 (right).
struct Pan {
    float left, right;
    explicit Pan(double pan)
        : left(float(std::cos((pan + 1.0) * kPi / 4.0))),
          right(float(std::sin((pan + 1.0) * kPi / 4.0))) {}
};

void Stereo::Add(size_t i, double v, const Pan& pan) {
    if (i >= left.size()) return;
    left[i] += float(v) * pan.left;
    right[i] += float(v) * pan.right;
}

// One cycle of a waveform with the given harmonic levels, read with linear interpolation.
struct Table {
    static constexpr int kSize = 2048;
    std::array<float, kSize + 1> data{};
    explicit Table(const std::vector<double>& harmonics) {
        for (int i = 0; i <= kSize; ++i) {
            double s = 0;
            for (size_t h = 0; h < harmonics.size(); ++h)
                s += harmonics[h] * std::sin(2.0 * kPi * double(h + 1) * i / kSize);
            data[size_t(i)] = float(s);
        }
    }
    float At(double phase) const // phase in cycles, 0..1
    {
        const double x = phase * kSize;
        const int i = int(x);
        const double f = x - i;
        return float(data[size_t(i)] * (1.0 - f) + data[size_t(i) + 1] * f);
    }
};

// A plucked string: a noise burst circulating in a tuned, damped delay line.
void Pluck(Stereo& out, const Note& n, double brightness, Rng& rng, double ring) {
    const double f = Hz(n.pitch);
    const double period = kRate / f;
    const int delay = std::max(2, int(period - 0.5));
    const double frac = period - delay - 0.5; // the rest is taken up by an all-pass
    const double c = (1.0 - frac) / (1.0 + frac);
    std::vector<double> line(size_t(delay), 0.0);
    // Excite with noise smoothed by brightness: dull plucks lose their upper partials at once.
    double smooth = 0;
    const double keep = 0.15 + 0.8 * brightness;
    for (double& s : line) {
        smooth += keep * (rng.Signed() - smooth);
        s = smooth;
    }
    // Loss per round trip for a ring time of `ring` seconds (to -60 dB).
    const double loss = std::pow(0.001, 1.0 / (ring * f));
    const size_t start = size_t(n.start * kRate);
    const size_t frames = size_t((n.length + ring) * kRate);
    const size_t release = size_t(n.length * kRate) + size_t(ring * kRate * 0.6);
    double prev = 0, apIn = 0, apOut = 0;
    size_t pos = 0;
    const Pan pan(n.pan);
    for (size_t i = 0; i < frames && start + i < out.Frames(); ++i) {
        const double x = line[pos];
        // Two-point average (the string's damping) then the fractional all-pass.
        const double avg = 0.5 * (x + prev);
        prev = x;
        const double ap = c * avg + apIn - c * apOut;
        apIn = avg;
        apOut = ap;
        line[pos] = ap * loss;
        pos = pos + 1 == line.size() ? 0 : pos + 1;
        double env = 1.0;
        if (i > release) env = std::max(0.0, 1.0 - double(i - release) / (0.05 * kRate));
        if (env <= 0.0) break;
        out.Add(start + i, x * n.velocity * env, pan);
    }
}

// A reed flute: a few harmonics, breath, a vibrato that grows as the note is held, and a slide
// from the previous note.
void Blow(Stereo& out, const Note& n, const Table& tone, double brightness, Rng& rng) {
    const size_t start = size_t(std::max(0.0, n.start) * kRate);
    const size_t held = size_t(n.length * kRate);
    const size_t release = size_t(0.12 * kRate);
    const double target = Hz(n.pitch);
    const double from = n.glideFrom > 0 ? Hz(n.glideFrom) : target;
    double phase = 0, breath = 0, breathLow = 0;
    const Pan pan(n.pan);
    for (size_t i = 0; i < held + release && start + i < out.Frames(); ++i) {
        const double t = double(i) / kRate;
        const double slide = std::min(1.0, t / 0.06);
        double f = from + (target - from) * (slide * slide * (3.0 - 2.0 * slide));
        f *= 1.0 +
             0.005 * std::min(1.0, std::max(0.0, t - 0.25) / 0.5) * std::sin(2.0 * kPi * 5.2 * t);
        phase += f / kRate;
        phase -= std::floor(phase);
        double env = std::min(1.0, t / 0.05);
        if (i > held) env *= 1.0 - double(i - held) / double(release);
        // Breath: noise, high-passed by removing its slow part.
        const double noise = rng.Signed();
        breathLow += 0.2 * (noise - breathLow);
        breath = noise - breathLow;
        const double v = tone.At(phase) + breath * (0.05 + 0.05 * brightness) * (1.3 - env * 0.5);
        out.Add(start + i, v * env * n.velocity * 0.32, pan);
    }
}

// The frame drum: a deep stroke with a falling pitch, or a dry rim stroke.
void Strike(Stereo& out, const Note& n, Rng& rng) {
    const size_t start = size_t(std::max(0.0, n.start) * kRate);
    const Pan pan(n.pan);
    if (n.instrument == Instrument::Dum) {
        double phase = 0;
        for (size_t i = 0; i < size_t(0.6 * kRate) && start + i < out.Frames(); ++i) {
            const double t = double(i) / kRate;
            phase += (70.0 + 60.0 * std::exp(-t / 0.03)) / kRate;
            const double v = std::sin(2.0 * kPi * phase) * std::exp(-t / 0.18) +
                             0.3 * rng.Signed() * std::exp(-t / 0.004);
            out.Add(start + i, v * n.velocity * 0.9, pan);
        }
    } else if (n.instrument == Instrument::Tek) {
        double low = 0, band = 0;
        const double g = std::tan(kPi * 2800.0 / kRate), k = 1.0 / 1.5;
        for (size_t i = 0; i < size_t(0.12 * kRate) && start + i < out.Frames(); ++i) {
            const double t = double(i) / kRate;
            // Band-passed noise (trapezoidal state-variable filter).
            const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
            const double v3 = rng.Signed() - low;
            const double nb = a1 * band + a2 * v3;
            const double nl = low + a2 * band + a3 * v3;
            band = 2.0 * nb - band;
            low = 2.0 * nl - low;
            const double v = nb * 2.0 * std::exp(-t / 0.025) +
                             0.4 * std::sin(2.0 * kPi * 410.0 * t) * std::exp(-t / 0.02);
            out.Add(start + i, v * n.velocity * 0.6, pan);
        }
    } else { // finger cymbals: a bright inharmonic ring
        static const double ratios[] = {1.0, 1.51, 2.37, 3.11};
        for (size_t i = 0; i < size_t(1.5 * kRate) && start + i < out.Frames(); ++i) {
            const double t = double(i) / kRate;
            double v = 0;
            for (int p = 0; p < 4; ++p)
                v += std::sin(2.0 * kPi * 2630.0 * ratios[p] * t) * std::exp(-t * (2.0 + p) / 0.9) /
                     (1 + p);
            out.Add(start + i, v * n.velocity * 0.12, pan);
        }
    }
}

// The drone: home note and fifth below the melody, each from two slightly detuned voices that beat
// slowly, swelling and fading with the piece.
void Drone(Stereo& out, const Recipe& r, const Mood& m, const Table& reed) {
    const double level = 0.11 * m.droneLevel;
    const double pitches[] = {double(r.tonic - 12), double(r.tonic - 5)};
    const double levels[] = {1.0, 0.55};
    double phases[2][2] = {{0, 0.3}, {0.6, 0.1}};
    double smooth[2] = {0, 0};
    const Pan pans[2] = {Pan(-0.3), Pan(0.3)};
    double increments[2][2];
    for (int v = 0; v < 2; ++v)
        for (int d = 0; d < 2; ++d)
            increments[v][d] = (Hz(pitches[v]) + (d ? m.detune : -m.detune) * 0.5) / kRate;
    double swell = 1.0;
    for (size_t i = 0; i < out.Frames(); ++i) {
        if (i % 256 == 0) // the swell is slow: a step every few milliseconds is smooth enough
            swell = 0.75 + 0.25 * std::sin(2.0 * kPi * (double(i) / kRate) / 11.0);
        for (int v = 0; v < 2; ++v) {
            double s = 0;
            for (int d = 0; d < 2; ++d) {
                double& phase = phases[v][d];
                phase += increments[v][d];
                if (phase >= 1.0) phase -= 1.0;
                s += reed.At(phase);
            }
            smooth[v] += 0.25 * (s - smooth[v]); // takes the edge off the reed
            out.Add(i, smooth[v] * levels[v] * level * swell, pans[v]);
        }
    }
}

// A small room: parallel damped combs and series all-passes per channel, slightly different on
// each side so the sound opens out.
void Reverb(Stereo& out, double wet) {
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0;
        float Run(float in) {
            const float y = line[pos];
            store = y * 0.7f + store * 0.3f;
            line[pos] = in + store * 0.8f;
            pos = pos + 1 == line.size() ? 0 : pos + 1;
            return y;
        }
    };
    struct AllPass {
        std::vector<float> line;
        size_t pos = 0;
        float Run(float in) {
            const float b = line[pos];
            line[pos] = in + b * 0.5f;
            pos = pos + 1 == line.size() ? 0 : pos + 1;
            return b - in;
        }
    };
    const int combLengths[] = {1116, 1188, 1277, 1356};
    const int allPassLengths[] = {556, 441};
    for (int side = 0; side < 2; ++side) {
        std::vector<float>& ch = side ? out.right : out.left;
        std::vector<Comb> combs;
        for (int l : combLengths)
            combs.push_back({std::vector<float>(size_t(l + side * 23), 0.0f)});
        std::vector<AllPass> passes;
        for (int l : allPassLengths)
            passes.push_back({std::vector<float>(size_t(l + side * 23), 0.0f)});
        for (float& s : ch) {
            const float in = s * 0.015f;
            float r = 0;
            for (Comb& c : combs) r += c.Run(in);
            for (AllPass& p : passes) r = p.Run(r);
            s += float(wet) * r;
        }
    }
}

std::vector<int16_t> Render(const Recipe& r, const Mood& m, const std::vector<Note>& notes) {
    Stereo out(size_t(r.seconds * kRate));
    Rng rng(r.seed ^ 0x5eed5eedu);
    const Table reed({1.0, 0.5, 0.33, 0.25, 0.2, 0.16, 0.12, 0.1});
    const Table flute({1.0, 0.18 + 0.2 * m.brightness, 0.1 + 0.1 * m.brightness, 0.04});
    Drone(out, r, m, reed);
    for (const Note& n : notes) {
        switch (n.instrument) {
            case Instrument::Lute: Pluck(out, n, m.brightness, rng, 1.2); break;
            case Instrument::Bass: Pluck(out, n, m.brightness * 0.4, rng, 1.8); break;
            case Instrument::Flute: Blow(out, n, flute, m.brightness, rng); break;
            default: Strike(out, n, rng); break;
        }
    }
    Reverb(out, 0.9);

    // Fade in and out, then bring the loudest moment to just under full scale.
    const size_t frames = out.Frames();
    const size_t fadeIn = size_t(0.3 * kRate), fadeOut = size_t(4.0 * kRate);
    for (size_t i = 0; i < frames; ++i) {
        double g = 1.0;
        if (i < fadeIn) g = double(i) / fadeIn;
        if (frames - i < fadeOut) g = std::min(g, double(frames - i) / fadeOut);
        out.left[i] *= float(g);
        out.right[i] *= float(g);
    }
    float peak = 1e-6f;
    for (size_t i = 0; i < frames; ++i)
        peak = std::max({peak, std::abs(out.left[i]), std::abs(out.right[i])});
    const float scale = float(m.peak) / peak;
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        pcm[2 * i] = int16_t(std::lround(std::clamp(out.left[i] * scale, -1.0f, 1.0f) * 32767.0f));
        pcm[2 * i + 1] =
            int16_t(std::lround(std::clamp(out.right[i] * scale, -1.0f, 1.0f) * 32767.0f));
    }
    return pcm;
}

bool ReadRecipes(const fs::path& path, std::vector<Recipe>& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "gen_music: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::istringstream fields(line);
        Recipe r;
        if (!(fields >> r.track >> r.seed >> r.mode >> r.tonic >> r.tempo >> r.seconds >> r.mood) ||
            r.track < 1 || r.track > 10 || !kModes.count(r.mode) || !kMoods.count(r.mood) ||
            r.tonic < 36 || r.tonic > 84 || r.tempo < 30 || r.tempo > 200 || r.seconds < 20 ||
            r.seconds > 180) {
            std::fprintf(stderr, "gen_music: %s:%d: bad track line\n", path.c_str(), lineNo);
            return false;
        }
        out.push_back(r);
    }
    return true;
}

std::vector<uint8_t> MakeTrack(const Recipe& r) {
    const Mood& mood = kMoods.at(r.mood);
    Composer composer(r, mood, kModes.at(r.mode));
    composer.Compose();
    const std::vector<int16_t> pcm = Render(r, mood, composer.notes);
    return EncodeOggVorbis(pcm.data(), pcm.size() / 2, 2, kRate, kQuality, kSerialBase + r.track);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_music <data dir> <stage dir>\n");
        return 2;
    }
    std::vector<Recipe> recipes;
    if (!ReadRecipes(fs::path(argv[1]) / "recipes" / "music" / "tracks.txt", recipes)) return 1;

    std::vector<std::vector<uint8_t>> files(recipes.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < recipes.size(); i = next++) files[i] = MakeTrack(recipes[i]);
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();

    const fs::path dir = fs::path(argv[2]) / "Sounds";
    std::error_code ec;
    fs::create_directories(dir, ec);
    int failures = 0;
    for (size_t i = 0; i < recipes.size(); ++i) {
        const fs::path path = dir / (std::to_string(recipes[i].track) + ".ogg");
        std::FILE* f = files[i].empty() ? nullptr : std::fopen(path.c_str(), "wb");
        const bool ok = f && std::fwrite(files[i].data(), 1, files[i].size(), f) == files[i].size();
        if (f && std::fclose(f) != 0) ++failures;
        if (!ok) {
            std::fprintf(stderr, "gen_music: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
