/*
 * Keeps the notices in one vector, oldest first, and reaches it through a global pointer that the
 * constructor sets and the destructor clears. The free functions look the pointer up on each call
 * and do nothing when it is null. Update closes the window for AppendToLast before it ages and
 * removes lines.
 */
#include "ui/message_stream.h"

#include <algorithm>

namespace {
CMessageStream* g_messageStream = nullptr;
} // namespace

int MessageIcon = -1;

CMessageStream::CMessageStream() { g_messageStream = this; }

CMessageStream::~CMessageStream() {
    // A later stream may have registered since; deleting the older one must not unregister it.
    if (g_messageStream == this) g_messageStream = nullptr;
}

void CMessageStream::Update(float realSeconds) {
    for (Line& line : m_lines) line.fresh = false;
    if (m_lines.size() > kStillLines)
        for (size_t i = 0; i < m_lines.size(); ++i)
            m_lines[i].age += i < kFullRateLines ? realSeconds : realSeconds * 0.1f;
    std::erase_if(m_lines, [](const Line& line) { return line.age > kLifeSeconds; });
}

void CMessageStream::Clear() { m_lines.clear(); }

void CMessageStream::AddLine(const std::string& text) {
    // The repeated text comes back with age zero, so it gets its full life again.
    std::erase_if(m_lines, [&](const Line& line) { return line.text == text; });
    m_lines.push_back(Line{text, 0.0f, true});
}

void CMessageStream::AppendToLast(const std::string& text) {
    if (m_lines.empty() || !m_lines.back().fresh) return;
    m_lines.back().text += " ";
    m_lines.back().text += text;
}

CMessageStream* GetMessageStream() { return g_messageStream; }

void AddMessage(const std::string& text) {
    if (CMessageStream* stream = GetMessageStream()) stream->AddLine(text);
}

void AppendToLastMessage(const std::string& text) {
    if (CMessageStream* stream = GetMessageStream()) stream->AppendToLast(text);
}
