#pragma once
// The on-screen message stream: any subsystem posts short text lines here.
// The drawing of the stream belongs to the interface; this keeps the lines.

#include <string>
#include <vector>

class CLoc;

class CMessageStream {
public:
    struct Line {
        std::string text;
        float age = 0.0f; // real seconds since the line was posted
    };

    // Registers the process-wide stream; the list starts empty.
    CMessageStream();
    // Clears the global when it is this stream. Virtual: the application root deletes whatever
    // stands registered, a derived one included.
    virtual ~CMessageStream();
    CMessageStream(const CMessageStream&) = delete;
    CMessageStream& operator=(const CMessageStream&) = delete;

    // Ages the lines by real (not game) seconds.
    void Update(float realSeconds);
    // Removes every line (a new or loaded game).
    void Clear();

    // Posts a line; an equal line already in the stream is removed first.
    void Add(const std::string& text);
    // Appends a blank and the text to the newest line while it is new.
    void AppendToLast(const std::string& text);

    const std::vector<Line>& Lines() const { return m_lines; }

private:
    std::vector<Line> m_lines;
};

// The current stream, or null before it is created and after it is deleted.
CMessageStream* GetMessageStream();

// Posts a line to the current stream (nothing when there is none).
void AddMessage(const std::string& text);

// Posts "<link to the location>" + "<!>: " + [icon tag of MessageIcon + " "] + text;
// only for locations owned by the human player (player 0).
void AddLocationMessage(const CLoc* location, const std::string& text);
void AddLocationMessage(const CLoc& location, const std::string& text);

// Appends a blank and the text to the newest line while it is new.
void AppendToLastMessage(const std::string& text);

// The icon shown before the next location message, -1 when none is pending.
extern int MessageIcon;
