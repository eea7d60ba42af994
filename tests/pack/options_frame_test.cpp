// The Options and Sandbox Setup dialogs drawn alone through the real OpenGL device with the shipped
// font: the frame is black around the centred 640 x 480 layout, the labels and controls carry ink,
// and the frame is written beside the build for a look.
#include <gtest/gtest.h>

#include <string>

#include "core/pak_file.h"
#include "render/font.h"
#include "render/font_face.h"
#include "render/gl_frame_fixture.h"
#include "shell/options_dialogs.h"
#include "shell/settings.h"

namespace {

class OptionsFrame : public GlFrameTest {
protected:
    static constexpr int W = 1024, H = 768;

    void SetUp() override {
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE)) << GetPakFile().LastError();
        ASSERT_NO_FATAL_FAILURE(OpenFrame(W, H, "options frame"));
        ASSERT_TRUE(normal0.Load("Fonts/Normal0.Fnt"));
        ASSERT_TRUE(normal1.Load("Fonts/Normal1.Fnt"));
        Font::ResetState();
        Font::SetFaces(&normal0, &normal1);
        Font::setfont(handler->LoadFile("Fonts/Normal.bmp"));
        InitDeviceRenderStates();
        InitOptionDialogs();
        OptionDialogsResetDevice(W, H);
    }
    void TearDown() override {
        GetOptionsDialogs().open = false;
        Font::ResetState();
        Font::SetFaces(nullptr, nullptr);
        GlFrameTest::TearDown();
    }

    Image Frame(const char* png) {
        EXPECT_FALSE(OptionDialogsRender(0.05f)); // a dialog takes the frame
        Image img;
        EXPECT_TRUE(device->ReadBackBuffer(img));
        WritePng(std::string(KELV_BINARY_DIR) + "/" + png, img);
        return img;
    }

    // Pixels brighter than the dark controls in a rectangle of the frame.
    static int Ink(const Image& img, int x0, int y0, int x1, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb p = PixelRgb(img, x, y);
                if (p.r + p.g + p.b > 400) ++ink;
            }
        return ink;
    }

    CFontFace normal0, normal1;
};

TEST_F(OptionsFrame, OptionsDialogDrawsItsControlsCentred) {
    ToggleOptionsDialog();
    ASSERT_TRUE(GetOptionsDialogs().open);
    const Image img = Frame("options_dialog.png");
    const int left = W / 2 - 320, top = H / 2 - 240;
    EXPECT_GT(Ink(img, left + 10, top + 5, left + 300, top + 50), 100) << "Sound Options";
    EXPECT_GT(Ink(img, left + 230, top + 392, left + 303, top + 423), 20) << "OK";
    EXPECT_EQ(Ink(img, 0, 0, left - 4, H), 0) << "nothing left of the layout";
    ToggleOptionsDialog();
    EXPECT_FALSE(GetOptionsDialogs().open);
}

TEST_F(OptionsFrame, SandboxSetupDrawsItsFiveChoices) {
    ToggleSandboxSetupDialog();
    const Image img = Frame("sandbox_setup.png");
    const int left = W / 2 - 320, top = H / 2 - 240;
    for (int row = 0; row < 5; ++row)
        EXPECT_GT(Ink(img, left + 200, top + 65 + 50 * row, left + 500, top + 88 + 50 * row), 20)
            << "combo " << row;
}

} // namespace
