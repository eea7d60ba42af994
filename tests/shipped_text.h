#pragma once
// The text of a file as the repository holds it, for tests that check what ships.
#include <fstream>
#include <sstream>
#include <string>

// The whole file at KELV_SOURCE_DIR/relative, or "" when it cannot be read.
inline std::string ShippedText(const std::string& relative) {
    std::ifstream in(std::string(KELV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The effect file the game ships.
inline std::string ShippedEffectText() { return ShippedText("data/files/Shaders.fx"); }
