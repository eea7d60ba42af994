/*
 * Checks how command-line switches are parsed into FrameworkSwitches. The parser writes into a
 * structure the caller has already filled, changing only what a valid switch names, so defaults
 * and earlier settings survive. The table runs each argument list on a fresh structure, and the
 * last test starts from one with values in it.
 */
#include <gtest/gtest.h>

#include "platform/app/framework.h"

namespace {

TEST(FrameworkSwitches, ParsesTheTable) {
    struct Case {
        std::vector<std::string> args;
        std::function<void(const FrameworkSwitches&)> check;
    } cases[] = {
        {{},
         [](const FrameworkSwitches& s) {
             EXPECT_EQ(s.adapter, -1);
             EXPECT_FALSE(s.windowed);
             EXPECT_EQ(s.width, 0);
             // -1 means no choice was made, because 0 is itself a valid setting that turns vsync
             // off.
             EXPECT_EQ(s.forceVsync, -1);
             EXPECT_FALSE(s.constantFrameTime);
             EXPECT_EQ(s.quitAfterFrame, 0);
         }},
        {{"-windowed", "-fullscreen"},
         [](const FrameworkSwitches& s) {
             // Both flags are recorded; the parser does not settle the conflict between them.
             EXPECT_TRUE(s.windowed);
             EXPECT_TRUE(s.fullscreen);
         }},
        {{"/WIDTH:800", "-Height:600"},
         [](const FrameworkSwitches& s) {
             // Either a slash or a dash may start a switch, and letter case does not matter.
             EXPECT_EQ(s.width, 800);
             EXPECT_EQ(s.height, 600);
         }},
        {{"-adapter:1", "-startx:-20", "-starty:30"},
         [](const FrameworkSwitches& s) {
             EXPECT_EQ(s.adapter, 1);
             // Start positions may be negative, unlike width and height.
             EXPECT_EQ(s.startX, -20);
             EXPECT_EQ(s.startY, 30);
         }},
        {{"-forcevsync:0"}, [](const FrameworkSwitches& s) { EXPECT_EQ(s.forceVsync, 0); }},
        {{"-forcevsync:7"}, [](const FrameworkSwitches& s) { EXPECT_EQ(s.forceVsync, 1); }},
        {{"-constantframetime"},
         [](const FrameworkSwitches& s) {
             EXPECT_TRUE(s.constantFrameTime);
             // Without a value the step is 0.0333 seconds, about 30 frames a second.
             EXPECT_DOUBLE_EQ(s.constantFrameSeconds, 0.0333);
         }},
        {{"-constantframetime:0.05", "-quitafterframe:12"},
         [](const FrameworkSwitches& s) {
             EXPECT_DOUBLE_EQ(s.constantFrameSeconds, 0.05);
             EXPECT_EQ(s.quitAfterFrame, 12);
         }},
        {{"-noerrormsgboxes", "-forcehal", "-forceref", "-forcepurehwvp", "-forcehwvp",
          "-forceswvp", "-nostats", "-automation"},
         [](const FrameworkSwitches& s) { EXPECT_TRUE(s.noErrorMsgBoxes); }},
        // Bad values and strangers are ignored, never half-applied.
        {{"-width:abc", "-height:-5", "-adapter:x", "-quitafterframe:0", "-constantframetime:-1",
          "windowed", "-", "-width", "-bogus:3", "-width:99999999999"},
         [](const FrameworkSwitches& s) {
             // Text, a missing value and a number too large for a 32-bit int each leave the width
             // at 0.
             EXPECT_EQ(s.width, 0);
             EXPECT_EQ(s.height, 0);
             EXPECT_EQ(s.adapter, -1);
             EXPECT_EQ(s.quitAfterFrame, 0);
             // The switch itself still counts although its value of -1 is refused, so the default
             // step applies.
             EXPECT_TRUE(s.constantFrameTime);
             EXPECT_DOUBLE_EQ(s.constantFrameSeconds, 0.0333);
             // The word came without a dash or slash, so it is not a switch.
             EXPECT_FALSE(s.windowed);
         }},
    };
    for (const auto& c : cases) {
        // Calling front on an empty vector is undefined, so the case without arguments gets its
        // own label.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
        FrameworkSwitches s;
        ParseFrameworkSwitches(c.args, s);
        c.check(s);
    }
}

TEST(FrameworkSwitches, KeepEarlierOverrides) {
    FrameworkSwitches s;
    s.fullscreen = true; // the settings file's default
    s.width = 1280;
    ParseFrameworkSwitches({"-height:720"}, s);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 720);
}

} // namespace
