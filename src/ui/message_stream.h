#pragma once
// The on-screen message stream: the short notices at the bottom of the screen ("Game Saved",
// battle results, town events). Any subsystem posts a line with AddMessage; news about a town goes
// through AddLocationMessage, which puts a small link to the town (command 67, its cell) in front.
// The top bar draws the newest lines.
//
// Lines are kept oldest first. An equal line posted again moves to the end, new. Up to five lines
// stay until a sixth arrives; from then on the nine oldest age in real time and any later ones ten
// times slower, and a line older than five seconds goes. A line posted in the current frame may
// still be extended (AppendToLastMessage); the next Update ends that.

#include <string>
#include <vector>

class CLoc;

class CMessageStream {
public:
    struct Line {
        std::string text;
        float age = 0.0f;  // real seconds of ageing
        bool fresh = true; // posted since the last Update: may still be extended
    };
    static constexpr size_t kStillLines = 5;    // up to this many lines do not age
    static constexpr size_t kFullRateLines = 9; // the oldest lines that age at full rate
    static constexpr float kLifeSeconds = 5.0f;

    // Registers the process-wide stream; the list starts empty.
    CMessageStream();
    // Clears the global when it is this stream. Virtual: the application root deletes whatever
    // stands registered, a derived one included.
    virtual ~CMessageStream();
    CMessageStream(const CMessageStream&) = delete;
    CMessageStream& operator=(const CMessageStream&) = delete;

    // Once a frame: ends the frame's freshness, ages the lines by real (not game) seconds and
    // drops the old ones.
    void Update(float realSeconds);
    // Removes every line (a new or loaded game).
    void Clear();

    // Posts a line; an equal line already in the stream is removed first.
    void AddLine(const std::string& text);
    // Appends a blank and the text to the newest line when it was posted this frame.
    void AppendToLast(const std::string& text);

    const std::vector<Line>& Lines() const { return m_lines; }

private:
    std::vector<Line> m_lines;
};

// The current stream, or null before it is created and after it is deleted.
CMessageStream* GetMessageStream();

// Posts a line to the current stream (nothing when there is none).
void AddMessage(const std::string& text);

// Posts "</67,cell>" + name + "<!>: " + [" " + icon tag of MessageIcon + " "] + text: a small link
// that views the location, then the news. Only towns of the human player (player 0) post; news of
// other factions' towns and of other places never reaches the player.
void AddLocationMessage(const CLoc* location, const std::string& text);
void AddLocationMessage(const CLoc& location, const std::string& text);

// Appends a blank and the text to the newest line when it was posted this frame.
void AppendToLastMessage(const std::string& text);

// The icon shown before the next location message, -1 when none is pending.
extern int MessageIcon;
