/*
 * Steps through a null-terminated list of story pages and shows the current one full screen. The
 * list, position and fade sit in one state outside the widget, so they survive when the widget is
 * replaced. Starting a list pushes the first text to the widget. A next-page request just sets a
 * flag, and drawing the widget moves the fade until the page turns. Turning past the last page
 * opens the menu that fits the briefing and mission state. A widget created after the start
 * fetches the text itself when it lays out its children.
 */
#include "ui/story.h"

#include <algorithm>

#include "missions/campaign_profile.h"
#include "render/immediate_draw.h"
#include "render/screen_layers.h"
#include "render/screen_text.h"
#include "render/textures.h"
#include "shell/frame.h"
#include "ui/gui_draw.h"
#include "ui/hud.h"
#include "ui/ui_button.h"
#include "ui/ui_kit.h"
#include "ui/ui_root.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace {

// The position may rest on the end marker, which reads as no current page. It cannot pass the
// marker, because NextPage steps forward only from a real page.
struct SequencerState {
    StoryPage* const* list = nullptr;
    int position = 0;
    float fade = 0.0f;
    bool fadingOut = false;
};

SequencerState g_story;
// The newest widget wins: the constructor overwrites this pointer even while an older widget is
// still alive.
UIStory* g_storyWidget = nullptr;

constexpr float kFadeRate = 1.5f; // a page fades in or out in two thirds of a second

// A shown briefing takes precedence, so a running mission counts here only when its briefing is
// not on screen.
bool RunningMissionStatus() {
    const Game* game = GetGame();
    return !MissionBriefingShown && game && game->missionState == MISSION_RUNNING;
}

// Layout and ShowPageText both decide by this test. If they disagreed, the text would land in the
// hidden box.
bool ScrollingKind(int kind) { return kind == kStoryStatus || kind == kStoryStatusAlt; }

} // namespace

// --- the sequencer

void StorySequencer::Start(StoryPage* const* list) {
    g_story.list = list;
    g_story.position = 0;
    g_story.fade = 0.0f;
    g_story.fadingOut = false;
    // The status page of a running mission shows at once.
    if (RunningMissionStatus()) g_story.fade = 1.0f;
    ShowPageText();
}

StoryPage* StorySequencer::CurrentPage() {
    return g_story.list ? g_story.list[g_story.position] : nullptr;
}

// Reading one entry ahead stays inside the array because the current entry is a page, so the end
// marker is at most one further on.
bool StorySequencer::IsLastPage() { return CurrentPage() && !g_story.list[g_story.position + 1]; }

// The page does not turn here. With the fade set to 0 for a running mission's status page, the
// next AdvanceFade with a positive dt drops below zero and turns it.
void StorySequencer::RequestNextPage() {
    g_story.fadingOut = true;
    // The running mission's status page leaves without fading.
    if (RunningMissionStatus()) g_story.fade = 0.0f;
}

// With no page left, or no list at all, the call goes to Finish. Otherwise the new text is set
// before the fade restarts from black.
void StorySequencer::NextPage() {
    if (CurrentPage()) ++g_story.position;
    if (!CurrentPage()) {
        Finish();
        return;
    }
    ShowPageText();
    g_story.fade = 0.0f;
    g_story.fadingOut = false;
}

// Stops on the last page, so Finish is not reached from here. With four pages and position 1,
// NextPage runs twice and leaves position 3, fading in from 0.
void StorySequencer::SkipToEnd() {
    while (CurrentPage() && !IsLastPage()) NextPage();
}

// The briefing is tested first because the mission may already be running behind it. Without a
// briefing, a missing game is handled like a running mission.
void StorySequencer::Finish() {
    g_story.fade = 0.0f;
    g_story.fadingOut = false;
    BlankFrameCount = 2;
    HUD* hud = GetHUD();
    Game* game = GetGame();
    if (MissionBriefingShown) {
        if (hud) hud->OpenMenuReturnTo(MENU_NONE, MENU_TITLE);
        FadeInLevel = 0.0f;
    } else if (!game || game->missionState == MISSION_RUNNING) {
        if (hud) hud->OpenMenuReturnTo(MENU_INMISSION, MENU_NONE);
    } else {
        if (hud) hud->OpenMenuReturnTo(MENU_CHAPTERS, MENU_TITLE);
        // The ended state is used up here, after it has chosen the chapter page. Another Finish
        // without a briefing would then take the running-mission branch.
        game->missionState = MISSION_RUNNING;
        FadeInLevel = 0.0f;
    }
}

// Does nothing while the page or the widget is missing. A list may therefore start before its
// widget exists, since Layout calls this again.
void StorySequencer::ShowPageText() {
    const StoryPage* page = CurrentPage();
    UIStory* story = GetUIStory();
    if (!page || !story) return;
    if (ScrollingKind(page->kind)) {
        story->scrollingText->text = page->text;
        story->scrollingText->Reflow();
    } else {
        story->cornerText->text = page->text;
    }
}

float StorySequencer::Fade() { return g_story.fade; }
bool StorySequencer::FadingOut() { return g_story.fadingOut; }

void StorySequencer::AdvanceFade(float dt) {
    if (g_story.fadingOut) {
        g_story.fade -= kFadeRate * dt;
        if (g_story.fade < 0.0f) NextPage();
    } else {
        g_story.fade = std::min(1.0f, g_story.fade + kFadeRate * dt);
    }
}

// --- the widgets

void UIFade::Draw(FloatPair) { DrawFadeOverlay(alpha); }

UIStory::UIStory() {
    g_storyWidget = this;
    cornerText = AddChild(new InterfaceCornerAlignedText());
    scrollingText = AddChild(new InterfaceScrollingText());
    // The bar is given the text box it scrolls, so the box has to be created first.
    scrollBar = AddChild(new InterfaceScrollBar(scrollingText));
    clickArea = AddChild(new InterfaceLeftAlignedText("", UICommand{CMD_STORY_NEXT, -1}));
    clickArea->highlighted = true;
    clickArea->highlightColour = 0;
    nextPage = AddChild(new UIButton("Next Page", CMD_STORY_NEXT, 0));
    skipStory = AddChild(new UIButton("Skip Story", CMD_STORY_SKIP, 0));
    continueButton = AddChild(new UIButton("Continue", CMD_STORY_NEXT, 0));
    continueButton->centred = true;
    continueButton->largeText = true;
    fade = AddChild(new UIFade());
}

// An old widget may be destroyed after its replacement has registered, and must not clear the
// newer pointer.
UIStory::~UIStory() {
    if (g_storyWidget == this) g_storyWidget = nullptr;
}

// At 1024 by 768 the scrolling text runs from x 528 to 992, exactly where the scroll bar begins.
// Both end at y 693, above the button row at 704.
void UIStory::Layout(int kind) {
    const int W = UIVirtualSize.x, H = UIVirtualSize.y;
    layoutWidth = W;
    layoutHeight = H;
    layoutKind = kind;
    const bool scrolling = ScrollingKind(kind);
    clickArea->highlighted = !scrolling;
    cornerText->visible = !scrolling;
    scrollingText->visible = scrolling;
    scrollBar->visible = scrolling;
    if (scrolling) {
        scrollingText->SetRect(float(W / 2 + 16), 75, float(W / 2 - 48), float(H - 150));
        scrollBar->SetRect(float(W - 32), 75, 16, float(H - 150));
    } else {
        cornerText->SetRect(float(W / 2 + 16), 75, float(W / 2 - 32), float(H - 150));
    }
    // Clicking the page sends the same command as "Next Page". The area stops short of the scroll
    // bar and the button row so that it does not cover them.
    clickArea->SetRect(0, 0, float(W - 48), float(H - 64));
    nextPage->SetRect(float(3 * W / 4 - 100), float(H - 64), 200, 64);
    continueButton->SetRect(float(W / 2 - 100), float(H - 64), 200, 64);
    skipStory->SetRect(float(W / 4 - 100), float(H - 64), 200, 64);
    // A story widget made afresh (the HUD lays its pages out again on a resize) takes the page's
    // text over from the one it replaces; the text boxes reflow at their new width.
    if (g_storyWidget == this) StorySequencer::ShowPageText();
}

void UIStory::Draw(FloatPair) {
    const int W = UIVirtualSize.x, H = UIVirtualSize.y;
    const StoryPage* page = StorySequencer::CurrentPage();
    const int kind = page ? page->kind : 0;
    // Layout stores these three values, so the children move only after a change. The initial kind
    // of -1 matches neither a page nor the 0 used for no page, which forces a first layout.
    if (W != layoutWidth || H != layoutHeight || kind != layoutKind) Layout(kind);

    const bool last = StorySequencer::IsLastPage();
    continueButton->visible = last;
    nextPage->visible = !last;
    skipStory->visible = page && !last && MissionBriefingShown;

    if (page && !page->image.empty()) {
        SetTextureClamp(true); // no wrapped-round rows along the picture's edges
        DrawFullScreenPicture(page->image.c_str(), kind);
        ImmediateDraw::BindTexture(IM_TEXTURE, -1);
        SetTextureClamp(false);
    }
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    if (kind == kStoryCampaignEnd) {
        DrawCampaignEnd();
    } else if (page) {
        // The title goes through "%s" so that a percent sign in it is not taken as a format code.
        DrawTextAtPixel("%s", float(W / 2 + 14), 64, 2 * UIFontHeight, float(W / 2),
                        page->title.c_str());
    }

    // The veil gets the fade from before this frame's step. The step stays last because it can
    // turn the page or finish the story, while everything above was chosen for the page current at
    // the start.
    fade->alpha = StorySequencer::Fade();
    StorySequencer::AdvanceFade(GetFrameSeconds());
}

// The portraits are squares of 0.8 of the screen height standing on the bottom edge: at 768 high,
// 614.4 pixels a side with the top at 153.6. The body text fills the middle third of the width.
void UIStory::DrawCampaignEnd() {
    const float W = float(UIVirtualSize.x), H = float(UIVirtualSize.y);
    const float q = 0.8f * H, s = UIFontHeight;
    if (Texturehandler* textures = Texturehandler::Get()) {
        ImmediateDraw::ColourARGB(0xFFFFFFFFu);
        ImmediateDraw::BindTexture(IM_TEXTURE, textures->LoadCached("Heads/Merc.BMP"));
        DrawImage({0.2f * W - q / 2, H - q}, {q, q}, {0, 0}, {1, 1});
        // Mirrored, so the two face each other across the page.
        ImmediateDraw::BindTexture(IM_TEXTURE, textures->LoadCached("Heads/Monk.BMP"));
        DrawImage({0.87f * W - q / 2, H - q}, {q, q}, {1, 0}, {0, 1});
    }
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    DrawCentredTextAtPixel("Congratulations!", W / 2, H / 5, 2 * s);
    DrawCentredTextAtPixel("You have completed Kelvarine", W / 2, H / 5 + 4 * s, 2 * s);
    DrawTextAtPixel("%s", 2 * W / 6, H / 5 + 8 * s, s, W / 3, CampaignEndText().c_str());
}

UIStory* NewUIStory() {
    auto* story = new UIStory();
    story->SetRect(0, 0, float(UIVirtualSize.x), float(UIVirtualSize.y));
    return story;
}

UIStory* GetUIStory() { return g_storyWidget; }

std::string CampaignEndText() {
    return "You have turned the hostile wilderness into a strong and wealthy land with prosperous "
           "and cultured citizens.\n\nYour wise governance will stand as inspiration to pioneers "
           "and tycoons alike.\n\n\n\n\tCompletion: " +
           CampaignCompletionText() +
           "\n\n\n\n<#ED7>      Carry on your career in the SANDBOX !<#>";
}
