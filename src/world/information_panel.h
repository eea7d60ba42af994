#pragma once
// The information panel as the simulation sees it: whether it is open, and the pages the simulation
// opens or closes itself (a diplomacy dialog's page, the panel of the previous game after a load).
// The simulation knows nothing of the interface: the HUD registers itself here while it exists, so
// without an interface (tools, most tests) no panel is open and the requests change nothing.

#include "ui/panel_type.h"

class InformationPanel {
public:
    virtual bool IsPanelOpen() const = 0;
    // The page the panel was last asked to show; PANEL_NONE once it was closed.
    virtual PanelPage CurrentPanelPage() const = 0;
    // Shows page (PANEL_NONE closes); the result is the interface's own (see HUD::ShowPanel).
    virtual bool ShowPanel(PanelPage page) = 0;
    // Closes the panel as its close button does; whether it was open.
    virtual bool ClosePanel() = 0;

protected:
    virtual ~InformationPanel() = default;
};

// The registered panel, or null; SetInformationPanel(nullptr) forgets it.
void SetInformationPanel(InformationPanel* panel);
InformationPanel* GetInformationPanel();

// The questions with no interface answered as "no panel".
bool IsInformationPanelOpen();
PanelPage CurrentInformationPanelPage();
void ShowInformationPanel(PanelPage page);
void CloseInformationPanel();
