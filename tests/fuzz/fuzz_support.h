#pragma once
// Helpers shared by the fuzz programs: readers that take a file name get the input as a file, and
// readers that need a device get the recording device.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class Game;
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

// The game as the player runs it: the game's own tables (data/tables), the interface, the
// per-user folder in this run's scratch folder, and a mission started as a new game. Made on the
// first call, for the whole run.
Game& MissionGame();
// Gives a campaign profile the signature its bytes need, so that changed bytes reach the reader
// behind the check (a profile without a signature slot is left as it is).
std::vector<uint8_t> SignedProfile(const uint8_t* data, size_t size);

} // namespace fuzz
