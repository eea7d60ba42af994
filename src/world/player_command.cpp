// Running a player command: check, execute or refuse, then tell the interface.

#include "world/player_command.h"

#include "render/floating_text.h"
#include "render/particles.h"
#include "sound/ui_sound.h"
#include "ui/message_stream.h"

// Only queues the sound; nothing is heard until Publish. Fields a kind does not use keep their
// defaults, which matters because two announcements are compared field by field.
void Announcements::Sound(int sound) {
    Announcement a;
    a.kind = Announcement::Sound;
    a.id = sound;
    m_items.push_back(a);
}

void Announcements::Message(std::string text) {
    Announcement a;
    a.kind = Announcement::Message;
    a.text = std::move(text);
    m_items.push_back(a);
}

void Announcements::Float(float x, float y, float z, std::string text, int style) {
    Announcement a;
    a.kind = Announcement::FloatText;
    a.id = style;
    a.text = std::move(text);
    a.x = x;
    a.y = y;
    a.z = z;
    m_items.push_back(a);
}

// Map texts have no height or style, so z and id stay 0; the colour is used by this kind alone.
void Announcements::FloatOnMap(WorldPos at, std::string text, uint32_t colour) {
    Announcement a;
    a.kind = Announcement::MapFloatText;
    a.text = std::move(text);
    a.x = at.x;
    a.y = at.y;
    a.colour = colour;
    m_items.push_back(a);
}

void Announcements::Sparkle(int emitter, float x, float y, float z) {
    Announcement a;
    a.kind = Announcement::Sparkle;
    a.id = emitter;
    a.x = x;
    a.y = y;
    a.z = z;
    m_items.push_back(a);
}

// The list is left as it was, so a caller can still read it afterwards, but a second call would
// announce everything again. A new kind needs its own case here, or it is dropped without a sign.
void Announcements::Publish() const {
    for (const Announcement& a : m_items) {
        switch (a.kind) {
            case Announcement::Sound: RequestUISound(static_cast<SoundId>(a.id)); break;
            case Announcement::Message: AddMessage(a.text); break;
            case Announcement::FloatText: AddFloatingText(a.x, a.y, a.z, a.text, a.id); break;
            case Announcement::MapFloatText: AddMapFloatingText(a.x, a.y, a.text, a.colour); break;
            case Announcement::Sparkle:
                if (CParticleSystem* particles = CParticleSystem::Get())
                    particles->Spawn(a.id, ParticleVec{a.x, a.y, a.z},
                                     ParticleVec{0.0f, 0.0f, 1.0f});
                break;
        }
    }
}

void PlayerCommand::AnnounceRefusal(const Refusal& refusal, Announcements& out) const {
    // A quiet refusal adds nothing to the list, yet Run still reports the command as not done.
    if (!refusal.text.empty()) out.Message(refusal.text);
}

CommandResult Run(Game& game, PlayerCommand& command) {
    CommandResult result;
    if (std::optional<Refusal> refusal = command.Check(game)) {
        command.AnnounceRefusal(*refusal, result.said);
        // The text is moved out only after AnnounceRefusal has read it; the other order would make
        // the refusal quiet.
        result.refusal = std::move(refusal->text);
    } else {
        command.Execute(game, result.said);
        result.done = true;
    }
    result.said.Publish();
    return result;
}
