#include "ui/help_library.h"

namespace {
HelpLibrary* g_helpLibrary = nullptr;
} // namespace

HelpLibrary::HelpLibrary() { g_helpLibrary = this; }

HelpLibrary::~HelpLibrary() {
    if (g_helpLibrary == this) g_helpLibrary = nullptr;
}

void HelpLibrary::ShowTopic(int topic) { shownTopic = topic; }

HelpLibrary* GetHelpLibrary() { return g_helpLibrary; }
