#pragma once
// Place names and quotes read from the word lists; filled in by the word-library work.

#include <string>
#include <vector>

class WordLibrary {
public:
    WordLibrary();  // registers the global
    ~WordLibrary(); // clears it
    WordLibrary(const WordLibrary&) = delete;
    WordLibrary& operator=(const WordLibrary&) = delete;

    static WordLibrary* Get();

    std::vector<std::string> quotes;
};
