#include "render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/utf8.h"
#include "render/font_face.h"
#include "render/icon_atlas.h"
#include "render/immediate_draw.h"
#include "render/text_hotspots.h"
#include "core/ui_screen.h"

int Font::TextureId = -1;
bool Font::Italic = false;
bool Font::SnapVertical = true;
float Font::LineSpacing = 0.75f;
float* Font::BoundsRect = nullptr;
TextHotspots* Font::Hotspots = nullptr;

namespace {

const CFontFace* g_faces[2] = {nullptr, nullptr};
const CFontFace& EmptyFace() {
    static const CFontFace empty;
    return empty;
}

uint32_t g_colourStack[Font::kColourStackDepth];
int g_colourTop = 0;
int g_drawDepth = 0;

// The text link and the hover area being laid out; they persist from one tag to the next.
UICommand g_link{};
float g_linkRect[4] = {0, 0, 0, 0};
bool g_linkHasRect = false;
TooltipSubject g_hover;
float g_hoverRect[4] = {0, 0, 0, 0};

double ScreenW() { return UIVirtualSize.x; }
double ScreenH() { return UIVirtualSize.y; }

// Whole-pixel snapping. The divisor H + 0.5 (not H) is what keeps glyph edges on pixel centres once
// the half-pixel shift of the device is applied.
double SnapX(double x) {
    const double w = ScreenW(), h = ScreenH();
    return 2.0 * std::trunc(w / 2 + x * h / 2 + 0.5) / (h + 0.5) - w / h;
}

double SnapY(double y) {
    if (!Font::SnapVertical) return y;
    const double h = ScreenH();
    return 2.0 * std::trunc(h / 2 + y * h / 2 + 0.5) / (h + 0.5) - 1.0;
}

bool MouseInside(const float* r) {
    return Font::Hotspots && Font::Hotspots->PointerInside(r[0], r[1], r[2], r[3]);
}

void GrowBounds(double x0, double y0, double x1, double y1) {
    float* r = Font::BoundsRect;
    if (r[0] == r[2]) {
        r[0] = float(x0), r[1] = float(y0), r[2] = float(x1), r[3] = float(y1);
        return;
    }
    r[0] = std::min(r[0], float(x0));
    r[1] = std::min(r[1], float(y0));
    r[2] = std::max(r[2], float(x1));
    r[3] = std::max(r[3], float(y1));
}

void Quad(double left, double bottom, double right, double top, double u0, double v0, double u1,
          double v1, double slant = 0) {
    ImmediateDraw::TexCoord2(float(u0), float(v1));
    ImmediateDraw::Vertex2(float(left), float(bottom));
    ImmediateDraw::TexCoord2(float(u1), float(v1));
    ImmediateDraw::Vertex2(float(right), float(bottom));
    ImmediateDraw::TexCoord2(float(u1), float(v0));
    ImmediateDraw::Vertex2(float(right + slant), float(top));
    ImmediateDraw::TexCoord2(float(u0), float(v0));
    ImmediateDraw::Vertex2(float(left + slant), float(top));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// "%d,%d" over a tag body after its first byte: how many numbers were read.
int ReadPair(std::string_view body, int& a, int& b) {
    std::string s(body.substr(1));
    return std::sscanf(s.c_str(), "%d,%d", &a, &b);
}

int ReadInt(std::string_view digits) {
    std::string s(digits);
    int n = 0;
    if (std::sscanf(s.c_str(), "%d", &n) != 1) return 0;
    return n;
}

// Where a tag that opens at text[i] ends ('>'), or npos.
size_t TagEnd(std::string_view text, size_t i) { return text.find('>', i + 1); }

// The run after "<r>": up to the next tab, line break, backspace or the end.
size_t RunLength(std::string_view rest) {
    size_t n = 0;
    while (n < rest.size() && rest[n] != '\t' && rest[n] != '\r' && rest[n] != '\n' &&
           rest[n] != 0x08)
        ++n;
    return n;
}

// Decodes one character at text[i], advancing i. The view need not end in a zero byte, so the
// character is copied into a terminated scratch buffer first.
uint32_t NextChar(std::string_view text, size_t& i) {
    char scratch[5] = {0, 0, 0, 0, 0};
    const size_t n = std::min<size_t>(4, text.size() - i);
    std::memcpy(scratch, text.data() + i, n);
    const char* p = scratch;
    const uint32_t c = Utf8NextChar(p);
    i += std::max<size_t>(1, static_cast<size_t>(p - scratch));
    return c;
}

// The one walk over a markup text that drawing, measuring and wrapping share. It splits the text
// into items: a character (one UTF-8 code point), a tab, a backspace, a tag ("<" body ">", with the
// text after it), a "<" that no ">" follows, and the run a "<r>" tag right-aligns (up to the next
// tab, line break, backspace or the end). Each caller gives the items its own meaning; the wrapper
// may jump ahead with Seek.
class MarkupCursor {
public:
    enum Kind { Char, Tab, Backspace, LoneBracket, Tag, RightRun };
    struct Item {
        Kind kind = Char;
        size_t at = 0;               // byte index where the item starts
        uint32_t code = 0;           // Char: the code point
        std::string_view body, rest; // Tag: the body and the text after ">"; RightRun: the run
    };

    explicit MarkupCursor(std::string_view text) : text_(text) {}

    bool Next(Item& item) {
        item = Item{};
        item.at = i_;
        if (pendingRun_) {
            pendingRun_ = false;
            item.kind = RightRun;
            item.body = text_.substr(i_, RunLength(text_.substr(i_)));
            i_ += item.body.size();
            return true;
        }
        if (i_ >= text_.size()) return false;
        const char c = text_[i_];
        if (c == 0x08 || c == '\t') {
            item.kind = c == '\t' ? Tab : Backspace;
            item.code = uint8_t(c);
            ++i_;
            return true;
        }
        if (c == '<') {
            const size_t end = TagEnd(text_, i_);
            if (end == std::string_view::npos) {
                item.kind = LoneBracket;
                item.code = '<';
                ++i_;
                return true;
            }
            item.kind = Tag;
            item.body = text_.substr(i_ + 1, end - i_ - 1);
            item.rest = text_.substr(end + 1);
            i_ = end + 1;
            pendingRun_ = !item.body.empty() && item.body[0] == 'r';
            return true;
        }
        item.kind = Char;
        item.code = NextChar(text_, i_);
        return true;
    }

    size_t Position() const { return i_; }
    bool AtEnd() const { return i_ >= text_.size() && !pendingRun_; }
    void Seek(size_t to) {
        i_ = to;
        pendingRun_ = false;
    }

private:
    std::string_view text_;
    size_t i_ = 0;
    bool pendingRun_ = false;
};

// Who reads the markup: drawing puts quads down, bounds only grows Font::BoundsRect where
// drawing would draw, and measuring only moves the pen (at size 1, unsnapped but for symbols).
enum class MarkupPass { Draw, Bounds, Measure };

// The one walk of the pen over a markup text, which drawing, bounds and measuring all consume.
// Tabs and tags move the pen here, each tag doing its pass's part on the way (Font::InterpretTag);
// the characters and right-aligned runs come out with the pen where they start, for the pass to
// draw, bound or count, and a character then moves the pen by its advance.
class MarkupLayout {
public:
    MarkupLayout(std::string_view text, double x, double y, double size, const CFontFace& face,
                 MarkupPass pass)
        : x(x), y(y), walk_(text), x0_(x), size_(size), face_(face), pass_(pass) {}

    // The next character or right-aligned run; false at the end of the text.
    bool Next(MarkupCursor::Item& item) {
        while (walk_.Next(item)) {
            switch (item.kind) {
                case MarkupCursor::Backspace:
                case MarkupCursor::LoneBracket: continue; // skipped; a lone "<" is dropped
                case MarkupCursor::Tab:
                    x = x0_ + 4.0 * ++tabs_ * size_;
                    if (pass_ != MarkupPass::Measure) {
                        x = SnapX(x);
                        y = SnapY(y);
                    }
                    continue;
                case MarkupCursor::Tag:
                    Font::InterpretTag(item.body, x, y, size_, face_, pass_ != MarkupPass::Measure,
                                       item.rest);
                    continue;
                case MarkupCursor::RightRun:
                case MarkupCursor::Char: return true;
            }
        }
        return false;
    }
    const FontGlyph& Glyph(const MarkupCursor::Item& item) const {
        return face_.GetGlyph(static_cast<int32_t>(item.code));
    }
    void Advance(const FontGlyph& glyph) { x += glyph.advance * size_; }

    double x, y; // the pen

private:
    MarkupCursor walk_;
    double x0_, size_;
    const CFontFace& face_;
    MarkupPass pass_;
    int tabs_ = 0;
};

void DrawFrameQuads(const CFontFace& face, double x, double w, double bottom, double top,
                    double half) {
    const FontSymbol& s = face.Symbol(SYM_FRAME);
    const double umid = (s.u0 + s.u1) / 2;
    Quad(x - half, bottom, x, top, s.u0, s.v0, umid, s.v1);
    Quad(x, bottom, x + w, top, umid, s.v0, umid, s.v1);
    Quad(x + w, bottom, x + w + half, top, umid, s.v0, s.u1, s.v1);
}

void DrawGauge(const CFontFace& face, double x, double y, double size, int value) {
    const double h = size / 2, w = 10 * h;
    // A negative value shows an empty gauge rather than a fill running backwards over the left cap.
    const double f = std::clamp(value / 100.0, 0.0, 1.0);
    const double bottom = y + h / 4, top = y + 1.25 * h, cap = h / 2;
    const FontSymbol& frame = face.Symbol(SYM_FRAME);
    const FontSymbol& fill = face.Symbol(SYM_GAUGE_FILL);
    const double umid = (frame.u0 + frame.u1) / 2;
    const uint32_t white = 0xFFFFFFFFu, track = 0x66333333u;

    ImmediateDraw::ColourARGB(f > 0 ? white : track);
    Quad(x - cap, bottom, x, top, frame.u0, frame.v0, umid, frame.v1);
    ImmediateDraw::ColourARGB(track);
    Quad(x, bottom, x + w, top, umid, frame.v0, umid, frame.v1);
    ImmediateDraw::ColourARGB(white);
    // The fill texture reaches a whole h below the track so its shading sits in the bar's lower half.
    Quad(x, bottom - h, x + f * w, top, fill.u0 + 0.01, fill.v0, fill.u1 - 0.01,
         fill.v1 + (fill.v1 - fill.v0));
    ImmediateDraw::ColourARGB(track);
    Quad(x + w, bottom, x + w + cap, top, umid, frame.v0, frame.u1, frame.v1);
    if (f > 0) {
        ImmediateDraw::ColourARGB(white);
        const double from = f >= 1 ? x + w : x + f * w;
        Quad(from, bottom, from + cap, top, umid, frame.v0, frame.u1, frame.v1);
    }
    ImmediateDraw::ColourARGB(white);
}

} // namespace

void Font::SetFaces(const CFontFace* normal0, const CFontFace* normal1) {
    g_faces[0] = normal0;
    g_faces[1] = normal1;
}

const CFontFace& Font::PrimaryFace() { return g_faces[0] ? *g_faces[0] : EmptyFace(); }

const CFontFace& Font::FaceForSize(double size) {
    const int px = static_cast<int>(ScreenH() * size * 0.5);
    const CFontFace* face = (px >= 20 && px <= 24) ? g_faces[0] : g_faces[1];
    return face ? *face : EmptyFace();
}

void Font::PushColour() {
    // The stack holds 17 colours; a deeper push is ignored, and its pop then restores an older colour.
    if (g_colourTop < kColourStackDepth)
        g_colourStack[g_colourTop++] = ImmediateDraw::CurrentColour();
}

void Font::PopColour() {
    if (g_colourTop > 0) ImmediateDraw::ColourARGB(g_colourStack[--g_colourTop]);
}

int Font::ColourStackSize() { return g_colourTop; }

void Font::ResetState() {
    TextureId = -1;
    Italic = false;
    SnapVertical = true;
    LineSpacing = 0.75f;
    BoundsRect = nullptr;
    Hotspots = nullptr;
    g_colourTop = 0;
    g_drawDepth = 0;
    g_link = {};
    g_linkHasRect = false;
    std::fill(std::begin(g_linkRect), std::end(g_linkRect), 0.0f);
    g_hover = {};
    std::fill(std::begin(g_hoverRect), std::end(g_hoverRect), 0.0f);
}

namespace {

// The pen at a tag and the pass that reads it. A tag moves the pen the same way for drawing and
// measuring; drawing also puts its quads, icon, gauge or link frame down and pushes its colour,
// while bounds gives a symbol, icon or gauge its box in the bounds rectangle instead.
struct TagPen {
    MarkupPass pass;
    double& x;
    double& y;
    double size;
    const CFontFace& face;
    std::string_view rest; // the text after the tag: a link looks ahead for its end
};

// <#RGB>, <#ARGB>: push the colour and set it; <#> pops it. Measuring leaves the colours alone.
void ColourTag(std::string_view body, const TagPen& pen) {
    if (pen.pass == MarkupPass::Measure) return;
    if (body.size() == 1) {
        Font::PopColour();
    } else if (body.size() == 4) {
        Font::PushColour();
        uint32_t c = ImmediateDraw::CurrentColour() & 0xFF000000u;
        c |= uint32_t(HexDigit(body[1]) * 17) << 16 | uint32_t(HexDigit(body[2]) * 17) << 8 |
             uint32_t(HexDigit(body[3]) * 17);
        ImmediateDraw::ColourARGB(c);
    } else if (body.size() == 5) {
        Font::PushColour();
        uint32_t c = uint32_t(HexDigit(body[1]) * 17) << 24 |
                     uint32_t(HexDigit(body[2]) * 17) << 16 |
                     uint32_t(HexDigit(body[3]) * 17) << 8 | uint32_t(HexDigit(body[4]) * 17);
        ImmediateDraw::ColourARGB(c);
    }
}

// Bounds gives a symbol or an icon one em at the pen. True when the pass was bounds.
bool BoundAsEm(const TagPen& pen) {
    if (pen.pass != MarkupPass::Bounds) return false;
    GrowBounds(pen.x, pen.y, pen.x + pen.size, pen.y + pen.size);
    pen.x += pen.size;
    return true;
}

// <@N>: font symbol N.
void SymbolTag(int n, const TagPen& pen) {
    if (BoundAsEm(pen)) return;
    double& x = pen.x;
    double& y = pen.y;
    const FontSymbol& s = pen.face.Symbol(n);
    if (pen.pass == MarkupPass::Draw) {
        const double H = ScreenH();
        x = SnapX(x);
        y = SnapY(y);
        const double X = x + 1 / H, Y = y + 1 / H;
        Quad(X + s.x0 / H, Y + s.y0 / H, X + s.x1 / H, Y + s.y1 / H, s.u0, s.v0, s.u1, s.v1);
    }
    x = SnapX(x + (s.x0 + s.x1) * pen.size);
}

// <&N> icon N at 22 pixels (a little to the left), 0xA3 instead of & at 32 pixels.
void IconTag(bool small, int n, const TagPen& pen) {
    if (BoundAsEm(pen)) return;
    double& x = pen.x;
    double& y = pen.y;
    const double H = ScreenH(), W = ScreenW();
    const int iconPixels = small ? 22 : 32;
    const int offset = small ? -5 : 0;
    if (small) x -= 8 / H;
    if (pen.pass == MarkupPass::Draw) {
        x = SnapX(x);
        y = SnapY(y);
        const float left = float(W / 2 + (x + 1 / H) * H / 2 + 2);
        const float top = float((H - 1) - (H / 2 + (y + 1 / H) * H / 2) - iconPixels + 6 + offset);
        ImmediateDraw::End();
        DrawIcon(n, FloatPair{left, top}, FloatPair{float(iconPixels), float(iconPixels)});
        ImmediateDraw::BindTexture(IM_TEXTURE, Font::TextureId);
        ImmediateDraw::Begin(IM_QUADS);
    }
    x += 2.0 * iconPixels / H;
}

// <?C,V> opens a hover area for the tooltip subject (C, V); <?> closes it. Only drawing records.
void HoverTag(std::string_view body, const TagPen& pen) {
    if (pen.pass != MarkupPass::Draw) return;
    if (body.size() == 1) {
        g_hoverRect[2] = float(pen.x);
        g_hoverRect[3] = float(pen.y + pen.size);
        if (Font::Hotspots)
            Font::Hotspots->AddHoverArea(
                {g_hover, g_hoverRect[0], g_hoverRect[1], g_hoverRect[2], g_hoverRect[3]});
        g_hover = {};
        return;
    }
    int c = g_hover.kind, v = g_hover.value;
    const int read = ReadPair(body, c, v);
    if (read >= 1) g_hover.kind = TooltipKind(c);
    if (read >= 2) g_hover.value = v;
    g_hoverRect[0] = float(pen.x);
    g_hoverRect[1] = float(pen.y);
}

// <!C,V> opens a text link to the UICommand (C, V) and </C,V> a small one; <!> and </> close them.
// Every pass lays the link's rectangle out; drawing frames it and records it when it closes, and
// bounds takes it in.
void LinkTag(std::string_view body, const TagPen& pen) {
    const char first = body[0];
    const double x = pen.x, y = pen.y, size = pen.size;
    if (body.size() == 1) {
        if (pen.pass == MarkupPass::Bounds) {
            if (g_linkHasRect)
                GrowBounds(g_linkRect[0], g_linkRect[1], g_linkRect[2], g_linkRect[3]);
        } else if (pen.pass == MarkupPass::Draw) {
            if (g_linkHasRect && Font::Hotspots)
                Font::Hotspots->AddLink(
                    {g_link, g_linkRect[0], g_linkRect[1], g_linkRect[2], g_linkRect[3]});
            g_link = {};
        }
        return;
    }
    int c = 0, v = 0;
    const int read = ReadPair(body, c, v);
    // The markup names the command by its number.
    if (read == 1)
        g_link = {GameCommand(c), 0};
    else if (read >= 2)
        g_link = {GameCommand(c), v};
    // The link text runs to the next "<!". A small link may also be closed by its own "</>";
    // without that it would find no end and could never be clicked.
    size_t close = pen.rest.find("<!");
    if (first == '/') close = std::min(close, pen.rest.find("</"));
    if (close == std::string_view::npos) {
        g_linkHasRect = false;
        return;
    }
    const double w = Font::Measure(pen.rest.substr(0, close)) * size;
    double bottom, top;
    if (first == '!') {
        bottom = y - 0.225 * size;
        top = y + 1.275 * size;
    } else {
        bottom = y + 0.1 * size;
        top = y + 0.9 * size;
    }
    const double half = (top - bottom) / 2;
    g_linkRect[0] = float(x - half);
    g_linkRect[1] = float(bottom);
    g_linkRect[2] = float(x + w + half);
    g_linkRect[3] = float(top);
    g_linkHasRect = true;
    if (pen.pass == MarkupPass::Draw) {
        Font::PushColour();
        const uint32_t alpha = (ImmediateDraw::CurrentColour() >> 24) >> 1;
        const uint32_t rgb = MouseInside(g_linkRect) ? 0xFFFFFFu : 0xAAAAAAu;
        ImmediateDraw::ColourARGB(alpha << 24 | rgb);
        DrawFrameQuads(pen.face, x, w, bottom, top, half);
        Font::PopColour();
    }
}

// <|V>: a gauge filled to V percent, ten half-sizes wide.
void GaugeTag(std::string_view body, const TagPen& pen) {
    int value = 0, unused = 0;
    if (ReadPair(body, value, unused) < 1) value = 0;
    double& x = pen.x;
    const double h = pen.size / 2, w = 10 * h;
    if (pen.pass == MarkupPass::Bounds) {
        float* bounds = Font::BoundsRect;
        const bool wasEmpty = bounds[0] == bounds[2];
        GrowBounds(x, pen.y, x + w, pen.y + h);
        if (!wasEmpty) bounds[2] = std::max(bounds[2], float(x + w + 8 / ScreenH()));
    } else if (pen.pass == MarkupPass::Draw) {
        DrawGauge(pen.face, x, pen.y, pen.size, value);
    }
    x += w;
}

} // namespace

void Font::InterpretTag(std::string_view body, double& x, double& y, double size,
                        const CFontFace& face, bool drawing, std::string_view rest) {
    if (body.empty()) return;
    // Drawing while a bounds rectangle is set only grows it; measuring never touches it.
    const MarkupPass pass = !drawing                ? MarkupPass::Measure
                            : BoundsRect != nullptr ? MarkupPass::Bounds
                                                    : MarkupPass::Draw;
    const TagPen pen{pass, x, y, size, face, rest};
    switch (body[0]) {
        case 'i':
            if (body.size() >= 2) Italic = body[1] == '1';
            return;
        case '#': ColourTag(body, pen); return;
        case '@': SymbolTag(ReadInt(body.substr(1)), pen); return;
        case '&':
        case '\xA3': IconTag(body[0] == '&', ReadInt(body.substr(1)), pen); return;
        case '?': HoverTag(body, pen); return;
        case '!':
        case '/': LinkTag(body, pen); return;
        case '|': GaugeTag(body, pen); return;
        default: return;
    }
}

void Font::DrawString(std::string_view text, double x, double y, double size, uint32_t colour) {
    if (TextureId == -1 || text.empty()) return;
    const CFontFace& face = FaceForSize(size);
    const double H = ScreenH();
    const bool boundsOnly = BoundsRect != nullptr;

    y -= size / 4;
    x = SnapX(x);
    y = SnapY(y);

    if (!boundsOnly) {
        if (++g_drawDepth == 1) {
            if (colour != kKeepColour) ImmediateDraw::ColourARGB(colour);
            ImmediateDraw::Enable(IM_TEXTURE);
            ImmediateDraw::BindTexture(IM_TEXTURE, TextureId);
            ImmediateDraw::PushMatrix();
            ImmediateDraw::Begin(IM_QUADS);
        }
    }

    MarkupLayout pen(text, x, y, size, face, boundsOnly ? MarkupPass::Bounds : MarkupPass::Draw);
    MarkupCursor::Item item;
    while (pen.Next(item)) {
        const double px = pen.x, py = pen.y; // where the item starts
        if (item.kind == MarkupCursor::RightRun) {
            DrawRight(item.body, px, py + size / 4, size);
            continue;
        }
        const FontGlyph& g = pen.Glyph(item);
        if (boundsOnly) {
            float* r = BoundsRect;
            if (r[0] == r[2]) {
                r[0] = float(px), r[1] = float(py), r[2] = float(px + size),
                r[3] = float(py + size);
            } else {
                r[0] = std::min(r[0], float(px + g.inkLeft * size));
                r[1] = std::min(r[1], float(py));
                r[2] = std::max(r[2], float(px + (g.inkLeft + g.inkWidth) * size));
                r[3] = std::max(r[3], float(py + size));
            }
        } else {
            const double qx = px - 0.5 / H, qy = py - 0.5 / H;
            const double left = qx + g.x0 * size, bottom = qy + g.y0 * size;
            const double right = qx + g.x1 * size, top = qy + g.y1 * size;
            const double slant = Italic ? (top - bottom) / 3 : 0.0;
            Quad(left, bottom, right, top, g.u0, g.v0, g.u1, g.v1, slant);
        }
        pen.Advance(g);
    }

    if (!boundsOnly) {
        if (--g_drawDepth == 0) {
            ImmediateDraw::End();
            ImmediateDraw::PopMatrix();
            ImmediateDraw::Disable(IM_TEXTURE);
            if (colour != kKeepColour) ImmediateDraw::ColourARGB(0xFFFFFFFFu);
        }
    }
}

void Font::DrawCentred(std::string_view text, double x, double y, double size) {
    DrawString(text, x - size * Measure(text) / 2, y, size, kKeepColour);
}

void Font::DrawCentredColour(std::string_view text, double x, double y, double size,
                             uint32_t colour) {
    DrawString(text, x - size * Measure(text) / 2, y, size, colour);
}

void Font::DrawRight(std::string_view text, double x, double y, double size) {
    DrawString(text, x - size * Measure(text), y, size, kKeepColour);
}

double Font::Measure(std::string_view text) {
    const CFontFace& face = g_faces[0] ? *g_faces[0] : EmptyFace();
    // Measuring never touches the bounds rectangle of a caller that is measuring by drawing.
    float* bounds = BoundsRect;
    BoundsRect = nullptr;
    MarkupLayout pen(text, 0.0, 0.0, 1.0, face, MarkupPass::Measure);
    MarkupCursor::Item item;
    while (pen.Next(item))
        if (item.kind == MarkupCursor::Char)
            pen.Advance(pen.Glyph(item)); // a right-aligned run adds nothing
    BoundsRect = bounds;
    return pen.x;
}

void Font::LayoutWrapped(std::string_view text, double x, double y, double size, double width,
                         const LineCallback& lineCallback) {
    if (size < 0) return;
    g_colourTop = 0;
    const double H = ScreenH();
    const CFontFace& face = g_faces[0] ? *g_faces[0] : EmptyFace();
    const double lineStep = std::trunc(LineSpacing * size * H) / H;
    double nextStep = lineStep;
    const double right = x + width;

    double pen = x, wordStartX = x, carry = 0;
    bool inWord = true;
    size_t lineStart = 0, wordStart = 0, nextLineStart = 0;
    size_t breakAt = std::string_view::npos;
    std::string openColour, prefix;
    // An unfinished colour closes at the end of each line and reopens at the start of the next.
    auto emitLine = [&](std::string_view body) {
        std::string line = prefix;
        line += body;
        if (!openColour.empty()) line += "<#>";
        prefix = openColour;
        lineCallback(line, x, y, size);
    };

    MarkupCursor walk(text);
    MarkupCursor::Item item;
    while (walk.Next(item)) {
        const size_t at = item.at;
        if (item.kind == MarkupCursor::RightRun) {
            // The run after "<r>" adds no width.
        } else if (item.kind == MarkupCursor::Tag) {
            const std::string_view body = item.body;
            if (!body.empty()) {
                if (body == "#")
                    openColour.clear();
                else if (body[0] == '#')
                    openColour = std::string(text.substr(at, body.size() + 2));
                else if (body[0] == '&' || body[0] == '\xA3' || body[0] == '@')
                    pen += size;
            }
        } else if (item.code == '\n' || item.code == '\r') {
            breakAt = at;
            nextLineStart = at + 1;
            nextStep = item.code == '\n' ? lineStep : lineStep / 2;
        } else {
            // Tabs, backspaces and a lone "<" take their glyph's room here, like any character.
            const double before = pen;
            pen += face.GetGlyph(static_cast<int32_t>(item.code)).advance * size;
            const bool blank = item.code == ' ' || item.code == '\t';
            if (pen <= right) {
                if (blank) {
                    inWord = false;
                } else if (!inWord) {
                    inWord = true;
                    wordStart = at;
                    wordStartX = before;
                }
            } else if (blank) {
                breakAt = at;
                nextLineStart = at + 1; // the blank is dropped
            } else {
                if (!inWord) {
                    inWord = true;
                    wordStart = at;
                    wordStartX = before;
                }
                // A word that already starts its line stays whole on it and overflows, rather than
                // handing out empty lines while it waits for room that never comes.
                if (wordStart > lineStart) {
                    carry = pen - wordStartX;
                    nextLineStart = wordStart;
                    breakAt = wordStart;
                }
            }
        }
        if (walk.AtEnd() && breakAt == std::string_view::npos) {
            breakAt = text.size();
            nextLineStart = text.size();
        }

        if (breakAt != std::string_view::npos) {
            emitLine(text.substr(lineStart, breakAt - lineStart));
            y -= nextStep;
            nextStep = lineStep;
            pen = x + carry;
            carry = 0;
            wordStartX = x;
            lineStart = wordStart = nextLineStart;
            if (nextLineStart > walk.Position()) walk.Seek(nextLineStart);
            inWord = true;
            breakAt = std::string_view::npos;
        }
    }
    // A word moved down by the last character still has to be laid out.
    if (lineStart < text.size()) emitLine(text.substr(lineStart));
}

void Font::DrawWrappedLine(const std::string& line, double x, double y, double size) {
    if (!line.empty()) DrawString(line, x, y, size, kKeepColour);
}

int Font::DrawWrapped(std::string_view text, double x, double y, double size, double width) {
    LayoutWrapped(text, x, y, size, width,
                  [](const std::string& line, double lx, double ly, double ls) {
                      DrawWrappedLine(line, lx, ly, ls);
                  });
    return 1;
}
