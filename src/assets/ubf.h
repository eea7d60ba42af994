#pragma once
// The asset store's keyword text ("UBF"), and the objects that read and write it.
//
// Text format
//   One statement per line; lines end with LF, CR LF or NUL. Leading tabs are indentation and are
//   skipped; everything after a CR is ignored. A block starts with a line that begins with the class
//   name of the object it creates (the enclosing object tests the prefix) and ends with the first
//   following line that begins with "}". Blocks nest: a store's block holds its objects' blocks.
//   A statement begins with a keyword; numbers are read scanf-style and written with ShortFloatText.
//
// Reading
//   UbfTextReader cuts lines out of a writable NUL-terminated buffer in place. ReadObject hands every
//   line of a block to the object's ParseLine until the closing "}" (or the end of the text).
//   Objects tell the reader about values they could not use (Report); a lenient reader ignores the
//   reports, a strict one (the file loader of ubf_file.h) remembers the first and stops reading;
//   Finish then puts back what every store read so far held before (AbortParse), so a damaged text
//   changes no store, or keeps the new contents (CommitParse) when the text was sound.
//
// Writing
//   UbfTextWriter::WriteObject raises the depth, calls the object's Write and lowers the depth. The
//   plain writer emits no block lines and discards its output; a writer given a sink and block lines
//   (the file saver) emits the class-name line before and "}" after every object, indented by depth,
//   so what it writes reads back into equal objects.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class UbfTextReader;
class UbfTextWriter;

// Base of every object of the asset store.
class CUberFile {
public:
    virtual ~CUberFile() = default;
    // The class name that opens the object's block.
    virtual const char* GetClassName() const = 0;
    // Called before the block's lines.
    virtual void BeginParse() {}
    // One line of the block; true when it was understood.
    virtual bool ParseLine(UbfTextReader& reader, char* line);
    // Called after the block's closing line.
    virtual void EndParse() {}

    // Objects that keep what they held before BeginParse (the stores) can have a strict read undone:
    // the reader calls CommitParse or AbortParse on each of them once the whole text was judged.
    virtual bool KeepsUndo() const { return false; }
    virtual void CommitParse() {}
    virtual void AbortParse() {}
    // Emits the object's statements.
    virtual void Write(UbfTextWriter& writer);
};

// An object with a name: "Name %s".
class CNamedObject : public CUberFile {
public:
    static constexpr size_t kMaxNameLength = 255;

    bool ParseLine(UbfTextReader& reader, char* line) override;
    // An empty name becomes "Unnamed".
    void EndParse() override;
    void Write(UbfTextWriter& writer) override;

    std::string Name; // saved
};

class UbfTextReader {
public:
    // text must stay valid and writable while reading; it is cut into lines in place. The reader
    // never moves past the terminating NUL.
    explicit UbfTextReader(char* text, bool strict = false) : m_cursor(text), m_strict(strict) {}
    // A strict reader that was not finished undoes what it read.
    ~UbfTextReader();
    UbfTextReader(const UbfTextReader&) = delete;
    UbfTextReader& operator=(const UbfTextReader&) = delete;

    // The next line without its leading tabs, or null when the text is exhausted.
    char* ReadLine();
    // Reads the block of an object whose class-name line the caller has consumed.
    void ReadObject(CUberFile& object);

    // A value of the current line the object could not use. Strict readers keep the first report.
    void Report(const std::string& what);
    // Ends a strict read: the stores keep what they read, or after a failure what they held.
    void Finish();
    bool Strict() const { return m_strict; }
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    int LineNumber() const { return m_line; }
    // True once a block ended at the end of the text instead of at its closing line.
    bool MissedClosingLine() const { return m_missedClose; }

private:
    char* m_cursor;
    bool m_strict;
    int m_line = 0;
    bool m_missedClose = false;
    std::string m_error;
    std::vector<CUberFile*> m_undoable; // not owned: stores read by a strict reader, in order
};

class UbfTextWriter {
public:
    using LineSink = std::function<void(std::string_view line, int depth)>;

    // The plain writer: no block lines, every line discarded.
    UbfTextWriter() = default;
    // A writer whose lines go to sink; blockLines adds the class-name and closing lines.
    UbfTextWriter(LineSink sink, bool blockLines)
        : m_sink(std::move(sink)), m_blockLines(blockLines) {}

    void WriteObject(CUberFile& object);
    // One statement at the current depth.
    void Line(std::string_view text);
    int Depth() const { return m_depth; }

private:
    LineSink m_sink;
    bool m_blockLines = false;
    int m_depth = 0;
};

// True when line begins with prefix (the stores' block test).
bool UbfStartsWith(const char* line, std::string_view prefix);
// "keyword value" joined with a blank, the shape of most statements.
std::string UbfStatement(std::string_view keyword, std::string_view value);
