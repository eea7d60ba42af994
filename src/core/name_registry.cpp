/*
 * Keeps the texts in one ordered map keyed by hash, so references returned by Name stay valid
 * while more texts are interned.
 */
#include "core/name_registry.h"

CStringRegistry::CStringRegistry() { names_.emplace(0u, std::string()); }

uint32_t CStringRegistry::Intern(std::string_view text) {
    const uint32_t h = NameHash(text);
    names_.try_emplace(h, text);
    return h;
}

const std::string& CStringRegistry::Name(uint32_t hash) const {
    static const std::string kEmpty;
    auto it = names_.find(hash);
    return it == names_.end() ? kEmpty : it->second;
}

CStringRegistry& GetStringRegistry() {
    static CStringRegistry registry;
    return registry;
}
