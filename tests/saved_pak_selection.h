#pragma once
// Remembers which pack the file layer reads and its loc/ override folder, and puts both back when
// it ends, so a test that points the layer elsewhere leaves it as it found it. A layer that read
// no pack is left reading none.
#include <string>

#include "core/pak_file.h"

class SavedPakSelection {
public:
    SavedPakSelection() : pack_(GetPakFile().Path()), loc_(PakLocFolder()) {}
    ~SavedPakSelection() {
        if (pack_.empty())
            GetPakFile().Clear();
        else
            GetPakFile().ReadIndex(pack_);
        PakSetLocFolder(loc_);
    }
    SavedPakSelection(const SavedPakSelection&) = delete;
    SavedPakSelection& operator=(const SavedPakSelection&) = delete;

private:
    std::string pack_;
    std::string loc_;
};
