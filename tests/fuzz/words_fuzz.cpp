// Word lists: the bytes as both the place-names file and the quotes file, then a pick for every
// key read and for one that is not there.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "world/word_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WordLibrary* words = new WordLibrary();
    const std::string text = fuzz::Text(data, size);
    words->ReadPlaceNames(text);
    words->ReadQuotes(text);
    std::vector<std::string> keys;
    for (const auto& [key, names] : words->lists) keys.push_back(key);
    for (const std::string& key : keys) words->NextWord(key);
    words->NextWord("no such faction");
    return 0;
}
