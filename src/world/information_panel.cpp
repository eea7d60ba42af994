/*
 * Passes the simulation's panel requests on to the one registered panel, whose borrowed pointer
 * must be set back to null before that panel is destroyed.
 */
#include "world/information_panel.h"

namespace {
InformationPanel* g_panel = nullptr;
} // namespace

void SetInformationPanel(InformationPanel* panel) { g_panel = panel; }
InformationPanel* GetInformationPanel() { return g_panel; }

bool IsInformationPanelOpen() { return g_panel && g_panel->IsPanelOpen(); }

PanelPage CurrentInformationPanelPage() {
    return g_panel ? g_panel->CurrentPanelPage() : PANEL_NONE;
}

void ShowInformationPanel(PanelPage page) {
    if (g_panel) g_panel->ShowPanel(page);
}

void CloseInformationPanel() {
    if (g_panel) g_panel->ClosePanel();
}
