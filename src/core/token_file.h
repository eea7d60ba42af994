#pragma once
// The token file: space-separated tokens (each followed by exactly one space, no line breaks) with a
// 16-character signature computed over the whole file, so that a file edited by hand is recognised.
// The campaign profile is written and read with it; the profile decides where the signature stands.
//
// Writing collects the file in memory and, at Close, signs it and replaces the old file safely
// (temporary file and rename): a crash or a full disk never costs the player the previous profile.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/pak_file.h"

class SafeFileWriter;

// The hash behind the signature (an empty buffer hashes to 0). Part of the file format: changing it
// makes every existing profile fail its check.
uint32_t SignatureHash(const uint8_t* data, size_t size);

class CTokenFile {
public:
    static constexpr int kSignatureLength = 16;
    static constexpr size_t kMaxTokenLength = 127; // longer tokens are cut; the rest is consumed
    // The largest file the check reads whole. A profile is a few kilobytes; a far larger file is not
    // one, and reading it into memory could exhaust it.
    static constexpr long kMaxCheckedFileBytes = 1L << 20;

    // reading: opens path for reading; otherwise prepares to write path (the caller builds the path,
    // UserDataPath for the profile).
    CTokenFile(const std::filesystem::path& path, bool reading);
    ~CTokenFile();
    CTokenFile(const CTokenFile&) = delete;
    CTokenFile& operator=(const CTokenFile&) = delete;

    // True when the file could not be opened (reading) or its temporary not created (writing).
    bool Failed() const { return openFailed_; }
    bool IsReading() const { return reading_; }

    void WriteToken(std::string_view text);
    void WriteInt(int64_t value);
    // Remembers the current offset as the signature position and writes the placeholder.
    void WriteSignatureSlot();

    // The next token: bytes up to a space, a zero byte or the end (the space is consumed). Empty at
    // the end of the file.
    std::string ReadToken();
    // The next token as a decimal int (text that is not a number gives 0; out of range is held at the
    // int's limits).
    int ReadInt();
    // The next token as a whole decimal number within lo..hi. False, with out unchanged, when the
    // file has ended (token empty), the token is not such a number, or it lies outside; token
    // receives what was read, for the message.
    bool ReadIntInRange(int& out, long lo, long hi, std::string* token = nullptr);

    // Records the current offset as the signature position, reads one token and answers whether it
    // has 16 characters and equals ComputeSignature. Reading continues after the token.
    bool CheckSignature();

    // The 16-character signature of the whole file with the slot at the signature position masked.
    // Empty when there is no position, the file is too short to hold the slot there, or (reading) it
    // is larger than kMaxCheckedFileBytes.
    std::string ComputeSignature();

    // Writing: signs the file and replaces the old one; 0 on success, -1 (EOF) when the file could not
    // be written (the old file is then untouched). Reading: closes the stream, 0. Nothing open: 0.
    int Close();

    int32_t SignaturePosition() const { return signaturePosition_; }
    // True while writing when a write has failed (the close will then fail).
    bool WriteFailed() const { return writeFailed_; }

private:
    std::string ComputeSignatureOf(const std::string& bytes) const;

    bool reading_ = true;
    bool openFailed_ = false;
    PakHandle in_ = nullptr;
    std::unique_ptr<SafeFileWriter> out_;
    std::string written_;
    int32_t signaturePosition_ = -1;
    bool writeFailed_ = false;
    bool closed_ = false;
};
