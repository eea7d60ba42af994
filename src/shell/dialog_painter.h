#pragma once
// The dialog kit's drawing through the game's immediate layer and font: fills and text placed in
// back-buffer pixels, converted to the UI's drawing units. Our font stands in for the dialogs'
// faces at their pixel heights.
#include "platform/app/dialog_kit.h"

class ImmediateDialogPainter : public DialogPainter {
public:
    explicit ImmediateDialogPainter(const CDialog& dialog) : m_dialog(dialog) {}
    void Fill(float x, float y, float w, float h, uint32_t argb) override;
    void Text(int font, const std::string& text, float x, float y, float w, float h, uint32_t argb,
              int align) override;
    float TextWidth(int font, const std::string& text) override;

private:
    float FontUnits(int font) const;
    const CDialog& m_dialog;
};
