/*
 * Turns keyword text into objects and back. ReadObject feeds a block's lines to the object's
 * ParseLine, which may call ReadObject again for a nested block, so one cursor and one line count
 * serve every depth. A strict reader collects the objects that keep undo data and leaves their
 * fate to Finish, which must run after the last check of the text. WriteObject mirrors the nesting
 * through the writer's depth.
 */
#include "assets/ubf.h"

#include <algorithm>
#include <cstring>

#include "core/text_format.h"

bool CUberFile::ParseLine(UbfTextReader&, char*) { return false; }

void CUberFile::Write(UbfTextWriter&) {}

// The name ends at the first blank or tab, so "Name Rock big" gives "Rock", and a bare "Name"
// gives "NoName". A name of 300 characters is reported; a lenient reader keeps its first 255.
bool CNamedObject::ParseLine(UbfTextReader& reader, char* line) {
    if (line[0] != 'N' || !UbfStartsWith(line, "Name")) return false;
    const char* rest = line + 4;
    if (*rest != '\0' && *rest != ' ' && *rest != '\t') return false; // "Names..." is another word
    while (*rest == ' ' || *rest == '\t') ++rest;
    size_t length = 0;
    while (rest[length] != '\0' && rest[length] != ' ' && rest[length] != '\t') ++length;
    if (length == 0) {
        Name = "NoName";
    } else {
        if (length > kMaxNameLength) {
            reader.Report("name longer than " + std::to_string(kMaxNameLength) + " characters");
            length = kMaxNameLength;
        }
        Name.assign(rest, length);
    }
    return true;
}

void CNamedObject::EndParse() {
    if (Name.empty()) Name = "Unnamed";
}

void CNamedObject::Write(UbfTextWriter& writer) { writer.Line(UbfStatement("Name", Name)); }

char* UbfTextReader::ReadLine() {
    if (*m_cursor == '\0') return nullptr;
    while (*m_cursor == '\t') ++m_cursor;
    char* line = m_cursor;
    ++m_line;
    while (*m_cursor != '\0' && *m_cursor != '\n') {
        // The CR becomes the line's end, but the cursor still runs on to the LF, so CR LF counts
        // as one line.
        if (*m_cursor == '\r') *m_cursor = '\0';
        ++m_cursor;
    }
    if (*m_cursor == '\n') *m_cursor++ = '\0';
    return line;
}

void UbfTextReader::ReadObject(CUberFile& object) {
    object.BeginParse();
    // An object is listed once even when its block occurs twice, so Finish settles it once.
    if (object.KeepsUndo() && m_strict &&
        std::find(m_undoable.begin(), m_undoable.end(), &object) == m_undoable.end())
        m_undoable.push_back(&object);
    bool closed = false;
    while (!Failed()) {
        char* line = ReadLine();
        if (!line) break;
        if (line[0] == '}') {
            closed = true;
            break;
        }
        object.ParseLine(*this, line);
    }
    if (!closed && !Failed()) {
        m_missedClose = true;
        if (m_strict)
            Report(std::string("the block of ") + object.GetClassName() + " has no closing line");
    }
    if (!Failed()) object.EndParse();
    // A lenient reader lists nothing for Finish, so the object's undo data is settled here.
    if (!m_strict) object.CommitParse();
}

UbfTextReader::~UbfTextReader() {
    if (!m_undoable.empty()) {
        // The report makes Failed true, so the Finish that follows aborts instead of committing;
        // an earlier error is kept.
        Report("the read was not finished");
        Finish();
    }
}

void UbfTextReader::Finish() {
    // Latest first, so a store read twice ends as it was before the first time.
    for (auto it = m_undoable.rbegin(); it != m_undoable.rend(); ++it) {
        if (Failed())
            (*it)->AbortParse();
        else
            (*it)->CommitParse();
    }
    m_undoable.clear();
}

void UbfTextReader::Report(const std::string& what) {
    if (m_strict && m_error.empty()) m_error = "line " + std::to_string(m_line) + ": " + what;
}

void UbfTextWriter::WriteObject(CUberFile& object) {
    if (m_blockLines) Line(object.GetClassName());
    ++m_depth;
    object.Write(*this);
    --m_depth;
    if (m_blockLines) Line("}");
}

void UbfTextWriter::Line(std::string_view text) {
    if (m_sink) m_sink(text, m_depth);
}

bool UbfStartsWith(const char* line, std::string_view prefix) {
    // strncmp stops at the line's NUL, so a line shorter than the prefix is simply no match. A
    // longer word with the same beginning does match.
    return std::strncmp(line, prefix.data(), prefix.size()) == 0;
}

std::string UbfStatement(std::string_view keyword, std::string_view value) {
    std::string s(keyword);
    s += ' ';
    s += value;
    return s;
}
