/*
 * Turns news about a town into a stream line that opens with a clickable link, then hands it to
 * AddMessage. The pointer overload drops null and forwards to the reference overload, which
 * filters and formats.
 */
#include <string>

#include "economy/markup.h"
#include "economy/town.h"
#include "ui/message_stream.h"
#include "world/loc.h"
#include "world/game_type.h"

namespace {
constexpr int kCommandShowLocation = 67;
} // namespace

void AddLocationMessage(const CLoc& location, const std::string& text) {
    // Only towns have an owner; messages about other places never reach the player.
    if (location.TypeId() != SAVE_TOWN) return;
    // The cast is valid only because the TypeId test has already returned for anything that is not
    // a town.
    const Town& town = static_cast<const Town&>(location);
    if (town.Owner != HUMAN_PLAYER) return;
    std::string line = "</" + std::to_string(kCommandShowLocation) + "," +
                       std::to_string(town.cell) + ">" + town.Name + "<!>: ";
    // MessageIcon is read but not reset here, so whoever sets it also puts it back to -1.
    if (MessageIcon != -1) line += " " + IconTag(MessageIcon) + " ";
    line += text;
    AddMessage(line);
}

void AddLocationMessage(const CLoc* location, const std::string& text) {
    if (location) AddLocationMessage(*location, text);
}
