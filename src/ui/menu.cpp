#include "ui/menu.h"

void Menu::OnCommand(int, int) {}

Menu* NewMenu(int page) { return new Menu(page); }

// Saving and loading through the menus come with the interface's own work.
void QuickSave() {}
void QuickLoad() {}
void AutosaveTick(float) {}

void DrawMenuBackdrop() {}
