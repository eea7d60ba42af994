#pragma once
// UBF text on disk: an object (a store, or the whole asset root) written to a file in the per-user
// folder's "UBF/" and read back. The file holds the object's own block: its class-name line, its
// statements and nested blocks indented by tabs, and a closing "}" line.
//
// Reading never trusts the file: it is bounded by its length, a NUL byte, a malformed number, an
// over-long name, a face naming a missing point, a missing closing line or text after it make the
// read fail with a message naming the file and the line, and every store whose block failed keeps
// what it held before.
#include <filesystem>
#include <string>
#include <string_view>

class CUberFile;

// The object's text as the file saver writes it.
std::string UbfText(CUberFile& object);
// Reads the object from text in the file's form; false with a message when the text is damaged.
bool ReadUbfText(std::string text, CUberFile& object, std::string* error);

// The path of an asset file of the per-user folder; empty for a name that is not a plain file name.
std::filesystem::path UbfFilePath(std::string_view name);
// Writes the object to UBF/<name> through the safe writer; false when it could not be written.
bool SaveUbfFile(std::string_view name, CUberFile& object);
// Reads UBF/<name> into the object; false (with a message on standard error) when the file is
// missing or damaged.
bool LoadUbfFile(std::string_view name, CUberFile& object);
