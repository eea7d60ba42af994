/*
 * Moves one object between memory and a file in the per-user folder. Saving builds the whole text
 * in memory and hands it to the safe writer; loading checks the name and size, reads the file
 * whole and passes it to ReadUbfText. That function reads strictly and commits only after the text
 * behind the block was checked too. Failures end as a false result, with a line on standard error
 * from the file functions.
 */
#include "assets/ubf_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "assets/ubf.h"
#include "core/safe_write.h"
#include "core/user_path.h"

namespace {
// Far beyond any asset of ours; a larger file is refused before it is read.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Consumes the rest of the text up to the first line with visible content, so it can run only once
// the block is read.
bool OnlyBlankLinesLeft(UbfTextReader& reader) {
    while (char* line = reader.ReadLine())
        for (const char* c = line; *c; ++c)
            if (*c != ' ' && *c != '\t') return false;
    return true;
}
} // namespace

std::string UbfText(CUberFile& object) {
    std::string text;
    UbfTextWriter writer(
        [&text](std::string_view line, int depth) {
            // The block lines arrive at the depth of the enclosing object and the statements one
            // deeper: the root's name gets no tab, its statements one.
            text.append(size_t(depth), '\t');
            text.append(line);
            text += '\n';
        },
        true);
    writer.WriteObject(object);
    return text;
}

bool ReadUbfText(std::string text, CUberFile& object, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // The reader takes a NUL as the end of the text, so anything behind one would go unnoticed.
    if (text.find('\0') != std::string::npos) return fail("the text holds a NUL byte");
    // The reader writes NULs into the text, which is why this function takes its own copy.
    UbfTextReader reader(text.data(), true);
    char* first = reader.ReadLine();
    if (!first || !UbfStartsWith(first, object.GetClassName()))
        return fail(std::string("line 1: not a ") + object.GetClassName() + " block");
    reader.ReadObject(object);
    if (!reader.Failed() && !OnlyBlankLinesLeft(reader))
        reader.Report("text after the closing line");
    // Finish chooses between commit and abort by Failed, so the report on trailing text has to
    // come before it.
    reader.Finish();
    if (reader.Failed()) return fail(reader.Error());
    return true;
}

std::filesystem::path UbfFilePath(std::string_view name) {
    const std::filesystem::path file(name);
    // Accepts "world.ubf" but not "maps/world.ubf", so the result stays directly inside the UBF
    // folder.
    if (name.empty() || file.has_parent_path() || file.is_absolute() || name == "." || name == "..")
        return {};
    return UserDataPath("UBF/" + std::string(name));
}

bool SaveUbfFile(std::string_view name, CUberFile& object) {
    const std::filesystem::path path = UbfFilePath(name);
    if (path.empty()) {
        std::fprintf(stderr, "Asset file name \"%.*s\" refused\n", int(name.size()), name.data());
        return false;
    }
    if (!WriteFileSafely(path, UbfText(object))) {
        std::fprintf(stderr, "Could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool LoadUbfFile(std::string_view name, CUberFile& object) {
    const std::filesystem::path path = UbfFilePath(name);
    if (path.empty()) {
        std::fprintf(stderr, "Asset file name \"%.*s\" refused\n", int(name.size()), name.data());
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return false;
    }
    // Checked before the file is read into memory; the limit is 64 * 1048576 = 67108864 bytes.
    if (size > kMaxFileBytes) {
        std::fprintf(stderr, "%s: too large for an asset file\n", path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without end of file, and is caught
    // here.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return false;
    }
    std::string error;
    if (!ReadUbfText(std::move(text), object, &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
