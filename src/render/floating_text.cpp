#include "render/floating_text.h"

#include <algorithm>

namespace {
CFloatingText* g_floatingText = nullptr;

void Age(std::vector<FloatingTextEntry>& list, float seconds) {
    for (FloatingTextEntry& entry : list) entry.age += seconds;
    list.erase(std::remove_if(
                   list.begin(), list.end(),
                   [](const FloatingTextEntry& e) { return e.age > CFloatingText::kLifeSeconds; }),
               list.end());
}
} // namespace

CFloatingText::CFloatingText() { g_floatingText = this; }

CFloatingText::~CFloatingText() {
    if (g_floatingText == this) g_floatingText = nullptr;
}

void CFloatingText::Update(float realSeconds) {
    Age(location, realSeconds);
    Age(map, realSeconds);
}

void CFloatingText::Clear() {
    location.clear();
    map.clear();
}

CFloatingText* GetFloatingText() { return g_floatingText; }

void AddFloatingText(float x, float y, float z, const std::string& text, int style) {
    if (CFloatingText* ft = GetFloatingText())
        ft->location.push_back(FloatingTextEntry{x, y, z, text, style, 0xFFFFFFFFu, 0.0f});
}

void AddMapFloatingText(float x, float y, const std::string& text, unsigned colour) {
    if (CFloatingText* ft = GetFloatingText())
        ft->map.push_back(FloatingTextEntry{x, y, 0.0f, text, 0, colour, 0.0f});
}
