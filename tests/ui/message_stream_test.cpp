// The message stream over frames: repeated lines, the five lines that stay, ageing at two rates,
// appending only in the posting frame, and the lines that link to a town.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/town.h"
#include "ui/message_stream.h"

namespace {

constexpr float kFrame = 0.02f;

std::vector<std::string> Texts(const CMessageStream& s) {
    std::vector<std::string> out;
    for (const auto& line : s.Lines()) out.push_back(line.text);
    return out;
}

// The float sum can end a step early or late, so the tests stay clear of the five second limit, as
// with 4.9 and then 0.2.
void Frames(CMessageStream& s, float seconds) {
    for (float t = 0; t < seconds; t += kFrame) s.Update(kFrame);
}

} // namespace

TEST(MessageStream, FiveLinesStayASixthStartsTheClockForAll) {
    // AddMessage takes no stream, yet its lines arrive in this local one, so it must exist before
    // the first message.
    CMessageStream s;
    for (int i = 0; i < 5; ++i) AddMessage("line " + std::to_string(i));
    Frames(s, 60.0f);
    ASSERT_EQ(s.Lines().size(), 5u) << "five lines stay indefinitely";
    // An age of zero after a minute: with five lines the clock does not run at all.
    EXPECT_EQ(s.Lines()[0].age, 0.0f);

    AddMessage("line 5");
    Frames(s, 4.9f);
    EXPECT_EQ(s.Lines().size(), 6u);
    Frames(s, 0.2f);
    EXPECT_TRUE(s.Lines().empty()) << "all six go together";
}

TEST(MessageStream, TwelveLinesInOneFrameTheThreeNewestOutliveTheRest) {
    CMessageStream s;
    for (int i = 0; i < 12; ++i) AddMessage("m" + std::to_string(i));
    Frames(s, 5.1f);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"m9", "m10", "m11"}));
    // The three newest aged at a tenth of the rate, 5.1 x 0.1 = 0.51, while the other nine passed
    // five seconds.
    EXPECT_NEAR(s.Lines()[0].age, 0.51f, 0.03f);
    // Three lines are too few to age: they stay.
    Frames(s, 60.0f);
    EXPECT_EQ(s.Lines().size(), 3u);
}

TEST(MessageStream, RepeatedLineMovesToTheEndNew) {
    CMessageStream s;
    for (int i = 0; i < 6; ++i) AddMessage("m" + std::to_string(i));
    // By the end the five untouched lines reach 3.0 + 2.1 = 5.1 and go. The repeated one restarted
    // at zero, so it is at most 2.1 old and stays.
    Frames(s, 3.0f);
    AddMessage("m0");
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5", "m0"}));
    EXPECT_EQ(s.Lines().back().age, 0.0f);
    Frames(s, 2.1f);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"m0"}));
}

TEST(MessageStream, AppendOnlyInThePostingFrame) {
    CMessageStream s;
    AppendToLastMessage("nothing to extend");
    EXPECT_TRUE(s.Lines().empty());

    AddMessage("Raid on Tamar");
    AppendToLastMessage("+50");
    EXPECT_EQ(s.Lines().back().text, "Raid on Tamar +50");
    // A line posted minutes ago while fewer than six lines kept it from ageing is not new.
    Frames(s, 120.0f);
    // The age is still zero here, so age cannot tell a new line from an old one; the frame of
    // posting has to decide.
    ASSERT_EQ(s.Lines().back().age, 0.0f);
    AppendToLastMessage("late");
    EXPECT_EQ(s.Lines().back().text, "Raid on Tamar +50");
    s.Clear();
    EXPECT_TRUE(s.Lines().empty());
}

TEST(MessageStream, LocationMessagesLinkTheTownAndCarryTheIcon) {
    CMessageStream s;
    Town town;
    town.Name = "Qasr";
    town.cell = 4321;
    struct Case {
        const char* what;
        int owner;
        int icon;
        const char* expected; // null: nothing posted
    };
    // Owner 0 is the player, and other owners post nothing. The link carries the town's cell, and
    // an icon number is placed between the colon and the text.
    const Case cases[] = {
        {"own town", 0, -1, "</67,4321>Qasr<!>: Fire!"},
        {"own town with an icon", 0, 33, "</67,4321>Qasr<!>:  <&33> Fire!"},
        {"a rival's town", 3, -1, nullptr},
        {"the rebels' town", 1, 33, nullptr},
        {"an unowned site", -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        s.Clear();
        town.Owner = c.owner;
        // A global read when the message is posted, so each case sets it, and -1 afterwards means
        // no icon again.
        MessageIcon = c.icon;
        AddLocationMessage(&town, "Fire!");
        if (c.expected) {
            EXPECT_EQ(Texts(s), (std::vector<std::string>{c.expected})) << c.what;
        } else {
            EXPECT_TRUE(s.Lines().empty()) << c.what;
        }
    }
    MessageIcon = -1;
    // A null town has nothing to link; the call just has to return.
    AddLocationMessage(nullptr, "nowhere");
}
