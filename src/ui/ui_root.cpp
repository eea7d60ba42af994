#include "ui/ui_root.h"

#include "ui/hud.h"

namespace {
UIRoot* g_uiRoot = nullptr;
int g_requestedUISound = -1;
} // namespace

float UIFontHeight = 22.0f;

UIRoot::UIRoot() : m_root(new UIRect()) { g_uiRoot = this; }

UIRoot::~UIRoot() { Destroy(); }

void UIRoot::Destroy() {
    if (g_uiRoot == this) g_uiRoot = nullptr;
    delete m_root;
    m_root = nullptr;
}

// The widgets arrive with the interface's own work; until then presses,
// releases and moves find no widget to take them.
void UIRoot::OnMouseDown(int, int, int) {}
void UIRoot::OnMouseUp(int, int, int) {}
void UIRoot::OnMouseMove(int, int) {}

void UIRoot::Update() { g_requestedUISound = -1; }

void UIRoot::Draw() {
    if (m_root) m_root->Draw(m_root->x, m_root->y);
}

UIRoot* GetUIRoot() { return g_uiRoot; }

void RequestUISound(int id) {
    if (id > g_requestedUISound) g_requestedUISound = id;
}

int RequestedUISound() { return g_requestedUISound; }

void CancelUISound() { g_requestedUISound = -1; }

void SetHoverItem(int, int, int) {}
