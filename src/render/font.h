#pragma once
// The text renderer: measures, draws and word-wraps UTF-8 strings that carry inline markup.
//
//   <i1> <i0>        italic on / off           <#RGB> <#ARGB>  push the colour, set it; <#> pops it
//   <@N>             font symbol N             <&N>            icon N at 22 pixels (0xA3 instead of & : 32 pixels)
//   <!C,V>...<!>     text link (UICommand)     </C,V>...</>    small text link
//   <?C,V>...<?>     hover area (tooltip)      <|V>            gauge filled to V percent
//   <r>              the rest of the column up to the next tab or line break is right-aligned at the pen
//
// Coordinates are UI units: origin at the screen centre, y up, the screen 2 units high. A text size
// is the glyph size in those units.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/ui_command.h"

class CFontFace;
class TextHotspots;

class Font {
public:
    using LineCallback =
        std::function<void(const std::string& line, double x, double y, double size)>;

    // Process-wide text state, shared by every call.
    static int TextureId; // slot of the font texture; nothing is drawn while -1
    static bool Italic;
    static bool SnapVertical;
    static float LineSpacing; // line step of wrapped text as a fraction of the size
    static float* BoundsRect; // while set, drawing only grows this rectangle (x0, y0, x1, y1)
    // While set, drawing records every text link and hover area here, with its rectangle, and
    // frames a link white when the list's pointer is inside it.
    static TextHotspots* Hotspots;

    static constexpr int kColourStackDepth = 17;

    // The two faces: the first serves sizes of 20 to 24 pixels and all measuring, the second every other size.
    static void SetFaces(const CFontFace* normal0, const CFontFace* normal1);
    // The first face (measuring, 22-pixel text and the frame symbols), empty before SetFaces.
    static const CFontFace& PrimaryFace();
    static void setfont(int textureSlot) { TextureId = textureSlot; }

    // Width in em (multiply by the size for UI units).
    static double Measure(std::string_view text);
    static void DrawString(std::string_view text, double x, double y, double size, uint32_t colour);
    static void DrawAt(std::string_view text, double x, double y, double size) {
        DrawString(text, x, y, size, kKeepColour);
    }
    static void DrawCentred(std::string_view text, double x, double y, double size);
    static void DrawCentredColour(std::string_view text, double x, double y, double size,
                                  uint32_t colour);
    static void DrawRight(std::string_view text, double x, double y, double size);

    static void LayoutWrapped(std::string_view text, double x, double y, double size, double width,
                              const LineCallback& lineCallback);
    static int DrawWrapped(std::string_view text, double x, double y, double size, double width);
    static int PrintWrapped(std::string_view text, double x, double y, double size, double width) {
        return DrawWrapped(text, x, y, size, width);
    }
    static void DrawWrappedLine(const std::string& line, double x, double y, double size);

    // Applies one tag body (the text between < and >) at the pen.
    static void InterpretTag(std::string_view body, double& x, double& y, double size,
                             const CFontFace& face, bool drawing, std::string_view rest);

    static void PushColour();
    static void PopColour();
    static int ColourStackSize();
    static void ResetState(); // back to start-up values (tests)

    static constexpr uint32_t kKeepColour = 0xFFFFFFFFu;

private:
    static const CFontFace& FaceForSize(double size);
};
