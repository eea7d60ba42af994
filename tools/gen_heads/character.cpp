/*
 * Parses a line-based text file into character records: a bracketed name opens a record and the
 * "key = value" lines after it fill that record. The helpers report trouble only through the
 * stream's fail state, which one check after the key chain turns into a message with file and line
 * number. Parsing stops at the first bad line.
 */
#include <cstdio>
#include <fstream>
#include <sstream>

#include "character.h"

namespace heads {

namespace {

Colour ReadColour(std::istringstream& s) {
    double r = 0, g = 0, b = 0;
    s >> r >> g >> b;
    // Maps 0..255 to 0..1, so 51 becomes 0.2; alpha is fixed at 1. A missing number leaves the
    // stream failed for the caller's check.
    return {r / 255.0, g / 255.0, b / 255.0, 1.0};
}

// A second number after the first is optional: the stream stays good without it.
void ReadOptional(std::istream& s, double& v) {
    // A bad first number must stay an error, so this returns before the clear below could hide it.
    if (s.fail()) return;
    std::string rest;
    if (!(s >> rest)) {
        s.clear();
        return;
    }
    std::istringstream number(rest);
    // A second word that is present but not a number is an error: "0.5 x" fails, while "0.5" alone
    // passes and leaves v as it was.
    if (!(number >> v)) s.setstate(std::ios::failbit);
}

} // namespace

// Appends to out without clearing it; on failure the records read so far, including a half-filled
// one, remain there.
bool ReadCharacters(const std::filesystem::path& file, std::vector<Character>& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A hash starts a comment anywhere in the line, so no value can contain one.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream s(line);
        std::string key;
        if (!(s >> key)) continue;
        // The key is a single word, so a name with a space inside the brackets does not match here
        // and is rejected below.
        if (key.front() == '[' && key.back() == ']') {
            out.push_back({});
            out.back().name = key.substr(1, key.size() - 2);
            continue;
        }
        std::string eq;
        // The equals sign must stand alone between spaces: "age = 30" is accepted, "age=30" is
        // not.
        if (out.empty() || !(s >> eq) || eq != "=") {
            std::fprintf(stderr, "gen_heads: %s:%d: expected \"[Name]\" or \"key = value\"\n",
                         file.string().c_str(), number);
            return false;
        }
        Character& c = out.back();
        if (key == "age")
            s >> c.age;
        else if (key == "woman") {
            std::string v;
            s >> v;
            // Any word other than "yes" means false; no word at all fails the stream.
            c.woman = v == "yes";
        } else if (key == "skin")
            c.skin = ReadColour(s);
        else if (key == "eyes")
            c.eyes = ReadColour(s);
        else if (key == "face")
            s >> c.faceWidth >> c.faceLength >> c.jaw;
        else if (key == "nose")
            ReadOptional(s >> c.nose, c.hook);
        else if (key == "brow")
            ReadOptional(s >> c.brow, c.slant);
        else if (key == "mouth")
            s >> c.mouthWidth >> c.lips >> c.smile;
        else if (key == "eyeshape")
            s >> c.eyeSize >> c.eyeTilt;
        else if (key == "cheeks")
            s >> c.cheeks;
        else if (key == "chin")
            s >> c.chin;
        else if (key == "lean")
            s >> c.lean;
        else if (key == "hair") {
            s >> c.hairStyle;
            c.hair = ReadColour(s);
        } else if (key == "beard") {
            s >> c.beardStyle;
            c.beard = ReadColour(s);
        } else if (key == "hat") {
            s >> c.hat;
            c.hatColour = ReadColour(s);
            c.hatAccent = ReadColour(s);
        } else if (key == "dress") {
            s >> c.dress;
            c.dressColour = ReadColour(s);
            c.dressAccent = ReadColour(s);
        } else if (key == "marks") {
            // Words are appended, so a second marks line adds to the first.
            std::string m;
            while (s >> m) c.marks.push_back(m);
            s.clear(); // the list ends at the line's end
        } else if (key == "sun")
            s >> c.sun;
        else if (key == "zoom")
            s >> c.zoom;
        else {
            std::fprintf(stderr, "gen_heads: %s:%d: unknown key \"%s\"\n", file.string().c_str(),
                         number, key.c_str());
            return false;
        }
        // Sees only failed reads; extra words after a complete value are ignored.
        if (s.fail()) {
            std::fprintf(stderr, "gen_heads: %s:%d: bad value for \"%s\"\n", file.string().c_str(),
                         number, key.c_str());
            return false;
        }
    }
    return !out.empty();
}

} // namespace heads
