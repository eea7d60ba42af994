/*
 * Writes and reads a signed token stream through two separate paths. A writer gathers tokens in
 * written_, and Close fills in the signature and commits everything through the SafeFileWriter; a
 * reader pulls bytes from in_ as tokens are asked for. Both sides hash the whole file with the
 * slot masked. The reader must call CheckSignature at the same place in the token order where the
 * writer called WriteSignatureSlot, because the current offset becomes the slot position.
 */
#include "core/token_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/safe_write.h"
#include "core/text_format.h"

// The signature's constants are part of the profile format: profiles written by one build must pass
// the check of the next. A golden file in the tests holds them fixed.
namespace {

// Must stay kSignatureLength characters long: Close overwrites exactly that many at the slot, and
// everything after it has to keep its offset.
constexpr char kPlaceholder[] = "################";

// Byte i of the mask laid over the slot before hashing, so the hash ignores what the slot holds.
uint8_t SlotMaskByte(int i) { return uint8_t(0x5A + 37 * i); }

// The base and divisor together turn each remainder 0..25 into a letter from A to Z.
constexpr char kSignatureBase = 'A';
constexpr uint32_t kSignatureDivisor = 26;

// Used both to finish the hash and to stir it between signature characters, so a change here
// alters every signature twice over.
uint32_t Avalanche(uint32_t h) {
    h ^= h << 5;
    h += h >> 7;
    h ^= h << 3;
    h += h >> 17;
    h ^= h << 23;
    h += h >> 11;
    return h;
}

// Built byte by byte, so the result depends on neither the machine's byte order nor the alignment
// of p.
uint32_t Half(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }

} // namespace

uint32_t SignatureHash(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) return 0;
    uint32_t h = uint32_t(size);
    const size_t groups = size / 4;
    for (size_t i = 0; i < groups; ++i, data += 4) {
        h += Half(data);
        const uint32_t mixed = (Half(data + 2) << 13) ^ h;
        h = (h << 16) ^ mixed;
        h += h >> 9;
    }
    // The loop has moved data past the full groups, so it now points at the 1 to 3 bytes left
    // over.
    switch (size & 3) {
        case 3:
            h += Half(data);
            h ^= h << 16;
            h ^= uint32_t(data[2]) << 19;
            h += h >> 13;
            break;
        case 2:
            h += Half(data);
            h ^= h << 12;
            h += h >> 15;
            break;
        case 1:
            h += data[0];
            h ^= h << 9;
            h += h >> 3;
            break;
        default: break;
    }
    return Avalanche(h);
}

CTokenFile::CTokenFile(const std::filesystem::path& path, bool reading) : reading_(reading) {
    if (reading_) {
        in_ = PakOpenDisk(path.string(), "rb");
        openFailed_ = in_ == nullptr;
    } else {
        out_ = std::make_unique<SafeFileWriter>();
        // A writer that failed to open is dropped, which leaves Close nothing to commit.
        if (!out_->Open(path)) out_.reset();
        openFailed_ = out_ == nullptr;
    }
}

// A writer still open is signed and committed here, but the result is lost; callers that need it
// must call Close themselves.
CTokenFile::~CTokenFile() { Close(); }

void CTokenFile::WriteToken(std::string_view text) {
    if (reading_ || closed_ || openFailed_) return;
    written_.append(text);
    written_.push_back(' ');
}

void CTokenFile::WriteInt(int64_t value) { WriteToken(IntToText(value)); }

void CTokenFile::WriteSignatureSlot() {
    if (reading_ || closed_) return;
    // Taken before the placeholder is appended, so it is the offset of the slot's first character.
    signaturePosition_ = int32_t(written_.size());
    WriteToken(kPlaceholder);
}

std::string CTokenFile::ReadToken() {
    std::string token;
    if (in_ == nullptr) return token;
    for (;;) {
        const int c = PakGetc(in_);
        // Two spaces in a row also give an empty token, so an empty result alone does not prove
        // the end of the file.
        if (c < 0 || c == ' ' || c == 0) break;
        if (token.size() < kMaxTokenLength) token.push_back(char(c));
    }
    return token;
}

int CTokenFile::ReadInt() {
    const std::string token = ReadToken();
    errno = 0;
    const long v = std::strtol(token.c_str(), nullptr, 10);
    // strtol holds an overflowing number at the ends of long, so these two tests cover that case
    // as well.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

bool CTokenFile::ReadIntInRange(int& out, long lo, long hi, std::string* token) {
    const std::string text = ReadToken();
    if (token) *token = text;
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The end test rejects "12x" and a lone "-", and errno catches numbers too large for long.
    if (*end != '\0' || errno != 0 || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

bool CTokenFile::CheckSignature() {
    if (in_ == nullptr) return false;
    // Must come before ReadToken, which moves the offset past the slot.
    signaturePosition_ = int32_t(PakTell(in_));
    const std::string token = ReadToken();
    if (token.size() != size_t(kSignatureLength)) return false;
    const std::string expected = ComputeSignature();
    return !expected.empty() && token == expected;
}

std::string CTokenFile::ComputeSignatureOf(const std::string& bytes) const {
    // Covers both a position never set and a slot reaching past the end, so the masking below
    // stays within the string.
    if (signaturePosition_ < 0 || size_t(signaturePosition_) + kSignatureLength > bytes.size())
        return {};
    std::string masked = bytes;
    for (int i = 0; i < kSignatureLength; ++i)
        masked[size_t(signaturePosition_) + i] = char(SlotMaskByte(i));
    uint32_t h = SignatureHash(reinterpret_cast<const uint8_t*>(masked.data()), masked.size());
    std::string signature;
    for (int i = 0; i < kSignatureLength; ++i) {
        // Takes the lowest base-26 digit: h = 53 gives remainder 1, so "B", and the quotient 2 is
        // mixed for the next character.
        signature.push_back(char(kSignatureBase + h % kSignatureDivisor));
        h = Avalanche(h / kSignatureDivisor);
    }
    return signature;
}

std::string CTokenFile::ComputeSignature() {
    if (!reading_) return ComputeSignatureOf(written_);
    if (in_ == nullptr) return {};
    const long here = PakTell(in_);
    std::string bytes;
    if (PakSeek(in_, 0, SEEK_END) == 0) {
        const long size = PakTell(in_);
        // Here bytes stays empty, so the slot cannot fit, the signature comes back empty and
        // CheckSignature fails.
        if (size > kMaxCheckedFileBytes) {
            std::fprintf(stderr, "Token file of %ld bytes is too large to check\n", size);
        } else if (size > 0 && PakSeek(in_, 0, SEEK_SET) == 0) {
            bytes.resize(size_t(size));
            if (PakRead(bytes.data(), 1, bytes.size(), in_) != bytes.size()) bytes.clear();
        }
    }
    // Puts the stream back where it was, so token reading goes on after the slot.
    PakSeek(in_, here, SEEK_SET);
    return ComputeSignatureOf(bytes);
}

int CTokenFile::Close() {
    if (closed_) return 0;
    // Set first, so a second call, the destructor's included, does nothing.
    closed_ = true;
    if (reading_) {
        if (in_ == nullptr) return 0;
        PakClose(in_);
        in_ = nullptr;
        return 0;
    }
    if (out_ == nullptr) return 0;
    if (signaturePosition_ >= 0) {
        // The placeholder is still in the slot, but masking hides it, so a reader hashing the
        // finished file gets the same value.
        const std::string signature = ComputeSignatureOf(written_);
        written_.replace(size_t(signaturePosition_), kSignatureLength, signature);
    }
    // A failed Write skips the Commit.
    bool ok = out_->Write(written_) && out_->Commit();
    out_.reset();
    writeFailed_ = !ok;
    return ok ? 0 : EOF;
}
