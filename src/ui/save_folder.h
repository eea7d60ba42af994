#pragma once
// The per-user "Save" folder in the desktop's file browser.

// Opens the folder (creating it when missing); false when no browser could be started.
bool OpenSaveFolder();
