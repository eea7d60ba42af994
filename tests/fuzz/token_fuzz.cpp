// The token file (the campaign profile's format): tokens, numbers and the signature check.
#include "core/token_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzz::WriteInput("profile.prf", data, size);
    CTokenFile file(path, true);
    if (file.Failed()) return 0;
    file.ReadToken();
    file.CheckSignature();
    // Every read consumes at least one byte until the end gives empty tokens.
    for (size_t i = 0; i <= size; ++i) {
        if (i % 2)
            file.ReadInt();
        else if (file.ReadToken().empty() && i > size / 2)
            break;
    }
    file.Close();
    return 0;
}
