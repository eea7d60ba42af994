#pragma once
// A speaker of the briefings as data/recipes/heads/characters.txt describes them, and the small
// shape and noise helpers the figure and the painter share. Lengths are in units of a 256-unit
// square (the picture's side), y down.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../picture_canvas.h"

namespace heads {

using picture::Colour;
using picture::Mix;
using picture::Scale;

struct Character {
    std::string name;
    double age = 0.4; // 0 young, 1 old: lines, greying, a receding hairline
    bool woman = false;
    Colour skin{0.72, 0.50, 0.36}, eyes{0.30, 0.20, 0.12};
    double faceWidth = 1, faceLength = 1, jaw = 0.8, nose = 1, brow = 1;
    double hook = 0;  // the nose's bridge: above 0 hooked, below 0 snub
    double slant = 0; // the brows' inner ends: above 0 drawn down (stern), below 0 raised
    double mouthWidth = 1, lips = 1, smile = 0; // smile: above 0 the corners rise, below 0 fall
    double eyeSize = 1, eyeTilt = 0;            // tilt: above 0 the outer corners rise
    double cheeks = 1;                          // how far the cheekbones stand out
    double chin = 1;                            // the chin's width: below 1 pointed, above 1 square
    double lean = 1;                 // below 1 a gaunt face with hollow cheeks, above 1 a full one
    std::string hairStyle = "short"; // bald, fringe, short, cropped, long, bun, braid
    Colour hair{0.20, 0.13, 0.08};
    std::string beardStyle = "none"; // none, stubble, moustache, goatee, short, full, long
    Colour beard{0.20, 0.13, 0.08};
    std::string hat = "none"; // none, turban, helmet, hood, scarf, widehat, furhat, cap, tallcap,
                              // beret, headcloth, skullcap, veil
    Colour hatColour{0.5, 0.4, 0.3}, hatAccent{0.8, 0.6, 0.3};
    std::string dress = "robe"; // robe, coat, armour, fur, apron, gown
    Colour dressColour{0.5, 0.3, 0.2}, dressAccent{0.8, 0.6, 0.3};
    std::vector<std::string> marks; // spectacles, eyepatch, scar, earrings, chain, goggles,
                                    // jewel, epaulettes, soot, plume, whiskers
    double sun = 0.25;              // where the sun sets behind the figure, 0 left .. 1 right
    double zoom = 1.25; // how close the figure is shown: 1.25 fills a briefing's half of the screen
    bool Has(const std::string& m) const {
        return std::find(marks.begin(), marks.end(), m) != marks.end();
    }
};

// Blocks of "key = values" lines, each opened by "[Name]"; '#' starts a comment. False, with the
// line and the reason on stderr, on anything it does not understand.
bool ReadCharacters(const std::filesystem::path& file, std::vector<Character>& out);

inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline double Smooth(double a, double b, double v) {
    const double t = Clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// 1 inside the ellipse, 0 outside, with a soft rim `soft` units wide.
inline double Ellipse(double x, double y, double cx, double cy, double rx, double ry,
                      double soft = 0.7) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    const double d = std::sqrt(dx * dx + dy * dy);
    return Clamp01((1.0 - d) * std::min(rx, ry) / soft + 0.5);
}

// The height of an ellipsoid's front over the point: `depth` in the middle, 0 at the rim.
inline double Dome(double x, double y, double cx, double cy, double rx, double ry, double depth) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return depth * std::sqrt(std::max(0.0, 1.0 - dx * dx - dy * dy));
}

// A bell: 1 at the centre, falling off with the two spreads.
inline double Bell(double x, double y, double cx, double cy, double sx, double sy) {
    const double dx = (x - cx) / sx, dy = (y - cy) / sy;
    return std::exp(-(dx * dx + dy * dy));
}

// Distance from the segment a-b, and where along it (0..1) the nearest point lies.
inline double Segment(double x, double y, double ax, double ay, double bx, double by,
                      double* along = nullptr) {
    const double vx = bx - ax, vy = by - ay;
    const double t = Clamp01(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy));
    if (along) *along = t;
    return std::hypot(x - ax - t * vx, y - ay - t * vy);
}

// A soft line of width w from a to b.
inline double Stroke(double x, double y, double ax, double ay, double bx, double by, double w) {
    return Clamp01((w * 0.5 - Segment(x, y, ax, ay, bx, by)) / 0.7 + 0.5);
}

// Smooth value noise, 0..1.
inline double Noise(double x, double y, uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = picture::Hash(x0, y0, seed), b = picture::Hash(x0 + 1, y0, seed),
                 c = picture::Hash(x0, y0 + 1, seed), d = picture::Hash(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Two octaves of noise, 0..1.
inline double Noise2(double x, double y, uint32_t seed) {
    return (2.0 * Noise(x, y, seed) + Noise(2.03 * x + 7.1, 2.03 * y + 3.3, seed + 1)) / 3.0;
}

// Greyed towards white by `amount` (hair and beards with age).
inline Colour Grey(const Colour& c, double amount) {
    const double v = (c.r + c.g + c.b) / 3.0;
    return Mix(c, Colour{0.74 + 0.12 * v, 0.73 + 0.12 * v, 0.72 + 0.12 * v}, amount);
}

} // namespace heads
