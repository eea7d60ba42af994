#pragma once
// Helpers shared by the fuzz programs: readers that take a file name get the input as a file, and
// readers that need a device get the recording device.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class RecordingDevice;

namespace fuzz {

// This process's own scratch folder, made on first use and removed at exit.
const std::filesystem::path& ScratchFolder();
// Writes the input to <scratch>/<name> (sub-folders made as needed) and returns the path.
std::filesystem::path WriteInput(const std::string& name, const uint8_t* data, size_t size);
// The bytes as a vector and as text.
inline std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) {
    return std::vector<uint8_t>(data, data + size);
}
inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
// One recording device for the whole run.
RecordingDevice& Device();

} // namespace fuzz
