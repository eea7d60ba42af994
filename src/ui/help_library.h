#pragma once
// The play guide as the help page shows it: topics read from "readme.dat".

class HelpLibrary {
public:
    // Registers the global; the topics are read by the help page's own work.
    HelpLibrary();
    ~HelpLibrary();
    HelpLibrary(const HelpLibrary&) = delete;
    HelpLibrary& operator=(const HelpLibrary&) = delete;

    // Selects a play-guide topic in the help page.
    void ShowTopic(int topic);

    int shownTopic = -1;
};

HelpLibrary* GetHelpLibrary();
