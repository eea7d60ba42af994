// The story pages through the interface harness: the briefing of a new mission, the status page of
// a running and of an ended mission, the campaign's end page, page turning with Next Page and Skip
// Story, the fades, the two blank frames after a story, and the layout for the page kind and size.
#include <gtest/gtest.h>

#include <string>

#include "core/data_table.h"
#include "missions/campaign_profile.h"
#include "missions/scenario.h"
#include "missions/temp_home.h"
#include "shell/frame.h"
#include "ui/hud.h"
#include "ui/story.h"
#include "ui/ui_button.h"
#include "ui/ui_harness.h"
#include "ui/ui_kit.h"
#include "world/game.h"

namespace {

// Forty frames are six more than a fade needs, so a test that runs this many after a page starts
// finds it fully shown, and twice this number bounds a wait for the story to close.
constexpr int kFadeFrames = 40; // a fade takes 2/3 s, 34 frames of 20 ms

// Each test gets its own harness, but StorySequencer and MissionBriefingShown are global and
// outlive it, so TearDown sets them back. Drawing is off, so a test that reads pixels must call
// DrawnFrame first.
class Story : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
        ui.SetDrawing(false); // only the frames whose pixels are checked or saved are drawn
        ui.Frame();
    }
    void TearDown() override {
        // Some tests start the sequencer on pages that are locals of the test body. They are gone
        // when TearDown runs, so the sequencer must let go of them here, before the harness closes
        // or another test begins.
        StorySequencer::Start(nullptr);
        MissionBriefingShown = false;
    }

    int Page() const { return ui.hud->GetMenuPage(); }
    UIStory& Widget() const { return *GetUIStory(); }
    // Clicks the middle of the widget: one at (412, 704) that is 200 by 64 is clicked at (512,
    // 736). A failed ASSERT leaves only this helper, and the calling test runs on.
    void ClickWidget(const UIRect* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->visible);
        const FloatPair p = w->AbsolutePosition();
        ui.Click(1, int(p.x + w->w / 2), int(p.y + w->h / 2));
    }
    // Frames until the open menu page changes from the story page (at most two fades' worth).
    int FramesUntilTheStoryEnds() {
        // The frame runs before the page is looked at, so leaving on the first frame gives 1.
        // Callers catch the -1 of a story that never closes by asking for a value above 0.
        for (int i = 1; i <= 2 * kFadeFrames; ++i) {
            ui.Frame();
            if (Page() != MENU_STORY) return i;
        }
        return -1;
    }
    // The mean brightness of the last frame, 0-255 (-1 when it was not drawn).
    double Brightness() const {
        const Image img = ui.Capture();
        double sum = 0;
        for (size_t i = 0; i + 3 < img.bgra.size(); i += 4)
            sum += (img.bgra[i] + img.bgra[i + 1] + img.bgra[i + 2]) / 3.0;
        return img.bgra.empty() ? -1 : sum / double(img.bgra.size() / 4);
    }

    // Declared before ui, so it is constructed first and destroyed last: the harness opens and
    // closes while the temporary home is still in place.
    missiontest::TempHome home; // the wins of these tests stay out of the other tests' profile
    UiHarness ui;
};

TEST_F(Story, TheBriefingFadesInOffersContinueAndEntersTheMission) {
    CSLibrary tables; // the shipped mission table: the briefing's portrait, title and text
    BuildMissionTable();
    GetGame()->missionIndex = 3;
    ASSERT_TRUE(StartCurrentMission());
    ui.Frame();
    ASSERT_EQ(Page(), MENU_STORY);
    ASSERT_EQ(StorySequencer::CurrentPage(), &GetMissionStoryPage());
    UIStory& s = Widget();
    EXPECT_TRUE(s.continueButton->visible) << "a one-page story ends on its first page";
    EXPECT_FALSE(s.nextPage->visible);
    EXPECT_FALSE(s.skipStory->visible);
    EXPECT_TRUE(s.cornerText->visible);
    EXPECT_FALSE(s.scrollingText->visible);
    EXPECT_EQ(s.cornerText->text, GetMissionStoryPage().text);
    // One 20 ms frame of a 2/3 s fade brings alpha to about 0.03, where 1 is the page fully shown,
    // so 0.1 leaves some room.
    EXPECT_LT(s.fade->alpha, 0.1f) << "the page starts black";

    ui.Frame(kFadeFrames - 1);
    ui.DrawnFrame();
    EXPECT_FLOAT_EQ(StorySequencer::Fade(), 1.0f);
    EXPECT_FLOAT_EQ(s.fade->alpha, 1.0f);
    UiHarness::SavePng(ui.Capture(), "story_briefing.png");

    ClickWidget(s.continueButton);
    EXPECT_TRUE(StorySequencer::FadingOut());
    EXPECT_EQ(Page(), MENU_STORY) << "the page fades out before the mission shows";
    const int frames = FramesUntilTheStoryEnds();
    // A full fade-out is about 34 frames. More than 25 proves that the click did not cut it short,
    // and the helper's limit of 80 covers the other side.
    EXPECT_GT(frames, 25);
    EXPECT_EQ(Page(), MENU_NONE);
    EXPECT_EQ(BlankFrameCount, 2);
    EXPECT_LT(FadeInLevel, 0.05f) << "the game view fades in from black";
    ui.DrawnFrame();
    EXPECT_EQ(Brightness(), 0.0) << "a blank frame";
    // The drawn frame above used one of the two blanks. These two frames use the other and run one
    // further, so the counter also has to stop at 0.
    ui.Frame(2);
    EXPECT_EQ(BlankFrameCount, 0);
}

TEST_F(Story, TheStatusOfARunningMissionShowsAtOnceAndReturnsToTheMissionMenu) {
    GetGame()->missionIndex = 2;
    ASSERT_TRUE(StartCurrentMission());
    ui.hud->OpenMenu(MENU_INMISSION);
    ui.Frame();
    const UIRect* status = ui.FindLabel("Mission Status");
    ClickWidget(status);
    ASSERT_EQ(Page(), MENU_STORY);
    EXPECT_EQ(GetMissionStoryPage().kind, kStoryStatus);
    UIStory& s = Widget();
    EXPECT_FLOAT_EQ(s.fade->alpha, 1.0f) << "no fade-in";
    EXPECT_TRUE(s.scrollingText->visible);
    EXPECT_TRUE(s.scrollBar->visible);
    EXPECT_FALSE(s.cornerText->visible);
    EXPECT_GT(s.scrollingText->RowCount(), 10) << "the report's lines";
    EXPECT_TRUE(s.continueButton->visible);
    EXPECT_FALSE(s.skipStory->visible) << "no skipping outside a briefing";

    ClickWidget(s.continueButton);
    EXPECT_EQ(Page(), MENU_INMISSION) << "no fade-out either";
    EXPECT_EQ(ui.hud->backPage, MENU_NONE);
    EXPECT_EQ(ui.game->missionState, MISSION_RUNNING);
}

TEST_F(Story, AnEndedMissionShowsItsStatusThenTheChapters) {
    struct Case {
        MissionState state;
        const char* status;
    };
    for (const Case c : {Case{MISSION_WON, "Mission Won!"}, Case{MISSION_LOST, "Mission Lost."}}) {
        GetGame()->missionIndex = 2;
        ASSERT_TRUE(StartCurrentMission());
        EndMission(c.state);
        // Nothing here starts the story by hand: it has to follow from closing the goals panel
        // after the mission has ended.
        ui.hud->OpenMenu(MENU_NONE);
        ui.hud->ShowPanel(PANEL_GOALS);
        ui.hud->ClosePanel();
        ui.Frame();
        ASSERT_EQ(Page(), MENU_STORY) << c.status;
        EXPECT_EQ(StorySequencer::CurrentPage(), &GetMissionStoryPage());
        EXPECT_NE(GetMissionStoryPage().text.find(c.status), std::string::npos);
        EXPECT_LT(Widget().fade->alpha, 0.1f) << "an ended mission's page fades in";
        EXPECT_TRUE(Widget().continueButton->visible);

        ui.Frame(kFadeFrames);
        ClickWidget(Widget().continueButton);
        EXPECT_GT(FramesUntilTheStoryEnds(), 0) << c.status;
        EXPECT_EQ(Page(), MENU_CHAPTERS);
        EXPECT_EQ(ui.hud->backPage, MENU_TITLE);
        EXPECT_EQ(ui.game->missionState, MISSION_RUNNING) << "ready for the next chapter";
        EXPECT_LT(FadeInLevel, 0.05f);
        // The second case shares this harness, so the blanks of the first must be used up before
        // it starts.
        ui.Frame(3); // past the two blank frames
    }
}

TEST_F(Story, WinningTheLastMissionShowsTheCampaignsEndInsteadOfTheStatus) {
    GetGame()->missionIndex = 19;
    ASSERT_TRUE(StartCurrentMission());
    EndMission(MISSION_WON);
    RunEndOfMissionSequence();
    ui.Frame();
    ASSERT_EQ(Page(), MENU_STORY);
    ASSERT_EQ(StorySequencer::CurrentPage(), &GetCampaignEndPage());
    EXPECT_EQ(GetCampaignEndPage().kind, kStoryCampaignEnd);
    EXPECT_TRUE(StorySequencer::IsLastPage()) << "the end page stands alone";
    EXPECT_TRUE(Widget().continueButton->visible);
    EXPECT_NE(CampaignEndText().find("\tCompletion: " + CampaignCompletionText()),
              std::string::npos);
    ui.Frame(kFadeFrames - 1);
    ui.DrawnFrame();
    UiHarness::SavePng(ui.Capture(), "story_campaign_end.png");
    // Two portraits in the lower corners over the picture: the frame is far from black there.
    EXPECT_GT(Brightness(), 30.0);

    ClickWidget(Widget().continueButton);
    EXPECT_GT(FramesUntilTheStoryEnds(), 0);
    EXPECT_EQ(Page(), MENU_CHAPTERS);
}

TEST_F(Story, NextPageTurnsPagesAndSkipStoryJumpsToTheLast) {
    StoryPage a, b, c;
    a.kind = b.kind = c.kind = kStoryBriefing;
    a.title = "Dawn", b.title = "Noon", c.title = "Dusk";
    a.text = "first", b.text = "second", c.text = "third";
    // No count is passed: the null entry ends the list and so makes c the last page.
    StoryPage* const pages[] = {&a, &b, &c, nullptr};
    // The pages stand in for a mission's briefing, so the end leads to MENU_NONE. Without a
    // briefing, a running mission's story goes back to MENU_INMISSION instead.
    MissionBriefingShown = true;
    StorySequencer::Start(pages);
    ui.hud->OpenMenu(MENU_STORY);
    ui.Frame(kFadeFrames);
    UIStory& s = Widget();
    EXPECT_TRUE(s.nextPage->visible);
    EXPECT_TRUE(s.skipStory->visible);
    EXPECT_FALSE(s.continueButton->visible);

    ClickWidget(s.nextPage);
    // Forty frames outlast one fade but not two, so the second page may still be fading in here.
    // The checks ask only that the turn has happened and no fade-out is left running.
    ui.Frame(kFadeFrames);
    EXPECT_EQ(StorySequencer::CurrentPage(), &b);
    EXPECT_EQ(s.cornerText->text, "second");
    EXPECT_FALSE(StorySequencer::FadingOut());

    ClickWidget(s.skipStory);
    EXPECT_EQ(StorySequencer::CurrentPage(), &c) << "skipping is at once";
    EXPECT_TRUE(s.continueButton->visible);
    EXPECT_FALSE(s.nextPage->visible);
    EXPECT_FALSE(s.skipStory->visible);
    EXPECT_EQ(s.cornerText->text, "third");

    // A click anywhere on the page turns it too.
    ui.Click(1, 200, 300);
    // At 1024 by 768 the click area is 976 by 704, so (200, 300) falls inside it, clear of the
    // text and buttons. Turning the last page starts the closing fade.
    EXPECT_TRUE(StorySequencer::FadingOut());
    EXPECT_GT(FramesUntilTheStoryEnds(), 0);
    EXPECT_EQ(Page(), MENU_NONE) << "after a briefing the mission shows";
}

TEST_F(Story, WithoutAPageOnlyNextPageShowsAndItLeavesTheStory) {
    MissionBriefingShown = false;
    // The way out depends on the mission: an ended one leads to the chapters, so the state is
    // fixed to running for the MENU_INMISSION expected below.
    ui.game->missionState = MISSION_RUNNING;
    StorySequencer::Start(nullptr);
    ui.hud->OpenMenu(MENU_STORY);
    ui.Frame();
    UIStory& s = Widget();
    EXPECT_TRUE(s.nextPage->visible);
    EXPECT_FALSE(s.continueButton->visible);
    EXPECT_FALSE(s.skipStory->visible);
    ClickWidget(s.nextPage);
    ui.Frame();
    EXPECT_EQ(Page(), MENU_INMISSION);
}

TEST_F(Story, TheLayoutFollowsThePageKindAndTheWindow) {
    struct Box {
        float x, y, w, h;
    };
    auto rect = [](const UIRect* r) { return Box{r->x, r->y, r->w, r->h}; };
    auto expectBox = [](const Box& got, const Box& want, const char* what) {
        EXPECT_FLOAT_EQ(got.x, want.x) << what;
        EXPECT_FLOAT_EQ(got.y, want.y) << what;
        EXPECT_FLOAT_EQ(got.w, want.w) << what;
        EXPECT_FLOAT_EQ(got.h, want.h) << what;
    };
    StoryPage page;
    page.text = "Line one.\nLine two.";
    StoryPage* const pages[] = {&page, nullptr};
    struct Case {
        int w, h, kind;
    };
    // Each size takes a briefing first and a scrolling kind second, so a change of kind alone must
    // also lay the page out again.
    for (const Case c : {Case{1024, 768, kStoryBriefing}, Case{1024, 768, kStoryStatus},
                         Case{1280, 800, kStoryBriefing}, Case{1280, 800, kStoryStatusAlt}}) {
        if (c.w != UIVirtualSize.x) ui.Resize(c.w, c.h);
        page.kind = c.kind;
        StorySequencer::Start(pages);
        ui.hud->OpenMenu(MENU_STORY);
        ui.Frame();
        const UIStory& s = Widget();
        const int W = UIVirtualSize.x, H = UIVirtualSize.y;
        ASSERT_EQ(s.layoutWidth, W);
        ASSERT_EQ(s.layoutKind, c.kind);
        const bool scrolling = c.kind != kStoryBriefing;
        EXPECT_EQ(s.scrollingText->visible, scrolling) << c.kind;
        EXPECT_EQ(s.cornerText->visible, !scrolling) << c.kind;
        EXPECT_EQ(s.clickArea->highlighted, !scrolling) << c.kind;
        if (scrolling) {
            // With W = 1024 the text runs from 528 to 992, where the bar starts, and the bar ends
            // at 1008. With H = 768 both end at 693, above the buttons at 704.
            expectBox(rect(s.scrollingText),
                      {float(W / 2 + 16), 75, float(W / 2 - 48), float(H - 150)}, "scroll text");
            expectBox(rect(s.scrollBar), {float(W - 32), 75, 16, float(H - 150)}, "scroll bar");
            EXPECT_EQ(s.scrollingText->RowCount(), 2) << "the text is reflowed";
        } else {
            expectBox(rect(s.cornerText),
                      {float(W / 2 + 16), 75, float(W / 2 - 32), float(H - 150)}, "corner text");
            EXPECT_EQ(s.cornerText->text, page.text);
        }
        expectBox(rect(s.clickArea), {0, 0, float(W - 48), float(H - 64)}, "click area");
        // At width 1024 the skip, continue and next buttons cover 156 to 356, 412 to 612 and 668
        // to 868, which leaves 56 between neighbours.
        expectBox(rect(s.continueButton), {float(W / 2 - 100), float(H - 64), 200, 64}, "continue");
        expectBox(rect(s.nextPage), {float(3 * W / 4 - 100), float(H - 64), 200, 64}, "next");
        expectBox(rect(s.skipStory), {float(W / 4 - 100), float(H - 64), 200, 64}, "skip");
    }
    // A resize while a page shows: the page is laid out again and keeps its text.
    ui.Resize(1024, 768);
    // The sequencer is not started again here, so the new layout has to come from the change of
    // size. Two rows also show that the reflow replaced the old ones instead of adding to them.
    ui.Frame();
    EXPECT_EQ(Widget().layoutWidth, 1024);
    EXPECT_EQ(Widget().scrollingText->RowCount(), 2);
}

} // namespace
