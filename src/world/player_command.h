#pragma once
// Everything the player does to the world (build, upgrade, repair, demolish, set rates and
// reserves, borrow, buy camels, lend guards, found camps, raise a town, start an event...) is a
// PlayerCommand, and every command goes through Run:
//
//   1. Check looks at the game and changes nothing. It either lets the command run or refuses it
//      with a Refusal: a text the player can read, or a quiet refusal when there is simply nothing
//      to act on (no current town, no selected building...).
//   2. Execute changes the world. It runs only after Check passed, so it never has to undo.
//   3. What the command did (sounds, messages, floating texts, sparkles) is collected in an
//      Announcements list while it executes and handed to the interface after it returned; a
//      refusal is announced the same way (as a message unless the command says otherwise).
//
// The buttons, text links and hot keys reach the commands through Game::HandleCommand (which only
// decodes a command id and value into one of these), the map clicks through Game::OnMapClick;
// missions and tests construct and run them directly. A test can Check a command to read its
// refusal without touching anything, and read the announcements of a Run without an interface.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "world/world_types.h"

class Game;

// One thing the player is told after a command: a sound, a message, a rising text over the
// location view or the world map, or a sparkle.
struct Announcement {
    enum Kind { Sound, Message, FloatText, MapFloatText, Sparkle };
    Kind kind = Message;
    int id = 0; // the sound, the floating text's style or the particle emitter
    std::string text;
    float x = 0.0f, y = 0.0f, z = 0.0f; // where a text floats or a sparkle starts
    uint32_t colour = 0xFFFFFFFFu;      // the colour of a map text
    friend bool operator==(const Announcement&, const Announcement&) = default;
};

class Announcements {
public:
    void Sound(int sound);
    void Message(std::string text);
    // Over a point of the location view; style 0 incomes, 1 costs.
    void Float(float x, float y, float z, std::string text, int style);
    void FloatOnMap(WorldPos at, std::string text, uint32_t colour);
    // A particle burst at (x, y, z) heading up.
    void Sparkle(int emitter, float x, float y, float z);

    const std::vector<Announcement>& Items() const { return m_items; }
    bool Empty() const { return m_items.empty(); }
    // Hands everything, in order, to the interface: sounds are requested, messages posted,
    // texts floated and sparkles spawned. Whatever interface part is missing is skipped.
    void Publish() const;

private:
    std::vector<Announcement> m_items;
};

// Why a command did not run. An empty text is a quiet refusal: nothing to act on.
struct Refusal {
    std::string text;
};

class PlayerCommand {
public:
    virtual ~PlayerCommand() = default;
    // Looks, never changes: nothing when the command may run, else the refusal.
    virtual std::optional<Refusal> Check(const Game& game) const = 0;
    // Changes the world; called only after Check passed.
    virtual void Execute(Game& game, Announcements& out) = 0;
    // Tells the player why the command was refused (a quiet refusal says nothing). The default
    // posts the text as a message.
    virtual void AnnounceRefusal(const Refusal& refusal, Announcements& out) const;
};

struct CommandResult {
    bool done = false;
    std::string refusal; // the refusal's text when not done (empty: nothing to act on)
    Announcements said;  // what was announced (already published)
    explicit operator bool() const { return done; }
};

// Check, then Execute or AnnounceRefusal, then Publish what was said.
CommandResult Run(Game& game, PlayerCommand& command);
