#include "world/word_library.h"

namespace {
WordLibrary* g_words = nullptr;
}

WordLibrary::WordLibrary() { g_words = this; }
WordLibrary::~WordLibrary() {
    if (g_words == this) g_words = nullptr;
}
WordLibrary* WordLibrary::Get() { return g_words; }
