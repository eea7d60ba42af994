#include "ui/message_stream.h"

#include <algorithm>

namespace {
CMessageStream* g_messageStream = nullptr;
// A line older than this no longer takes appended text.
constexpr float kNewLineSeconds = 1.0f;
} // namespace

int MessageIcon = -1;

CMessageStream::CMessageStream() { g_messageStream = this; }

CMessageStream::~CMessageStream() {
    if (g_messageStream == this) g_messageStream = nullptr;
}

void CMessageStream::Update(float realSeconds) {
    for (Line& line : m_lines) line.age += realSeconds;
}

void CMessageStream::Clear() { m_lines.clear(); }

void CMessageStream::Add(const std::string& text) {
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [&](const Line& line) { return line.text == text; }),
                  m_lines.end());
    m_lines.push_back(Line{text, 0.0f});
}

void CMessageStream::AppendToLast(const std::string& text) {
    if (m_lines.empty() || m_lines.back().age >= kNewLineSeconds) return;
    m_lines.back().text += " ";
    m_lines.back().text += text;
}

CMessageStream* GetMessageStream() { return g_messageStream; }

void AddMessage(const std::string& text) {
    if (CMessageStream* stream = GetMessageStream()) stream->Add(text);
}

void AppendToLastMessage(const std::string& text) {
    if (CMessageStream* stream = GetMessageStream()) stream->AppendToLast(text);
}
