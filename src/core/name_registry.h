#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Table keys, column names and text cells are reduced to 32-bit hashes so a table lookup compares
// integers; the registry keeps the text behind each hash so it can be shown again.

// h = h * 65599 + c over the bytes, each taken as a signed char, modulo 2^32. Case-sensitive.
constexpr uint32_t NameHash(std::string_view text) {
    uint32_t h = 0;
    for (char c : text)
        h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h;
}

class CStringRegistry {
public:
    CStringRegistry(); // starts with the empty text under hash 0

    // Enters the text under its hash unless that hash already has a text (the first one stays).
    uint32_t Intern(std::string_view text);
    // The text entered under the hash; the empty text for a hash never entered. Asking never
    // enters anything, so a text interned later under that hash is still found.
    const std::string& Name(uint32_t hash) const;
    bool Contains(uint32_t hash) const { return names_.count(hash) != 0; }
    size_t Size() const { return names_.size(); }

private:
    std::map<uint32_t, std::string> names_;
};

// The process-wide registry. It outlives the table library (which interns while it loads).
CStringRegistry& GetStringRegistry();
