#pragma once
// The story pages: the full-screen pages of the story menu page (MENU_STORY) that tell the campaign
// between missions -- a mission's briefing before play, its status page on request and after the
// end, and the campaign's end page after the last mission is won.
//
// A story is a list of pages shown one after another. The lists are null-terminated arrays of page
// pointers that live as long as the program (missions/scenario.h: MissionStoryPages and
// CampaignEndPages), so the sequencer never holds a page that can go away. The missions write the
// pages; the sequencer keeps the list, the position and the fade; the UIStory widget lays the page
// out and draws it each frame, and advances the fade while it draws:
//
//   Start(list)        position 0, faded out (the status page of a running mission shows at once)
//   RequestNextPage    (command 77) the page fades out over 2/3 s, then NextPage
//   NextPage           the next page fades in; past the last page, Finish
//   SkipToEnd          (command 78) straight to the last page
//   Finish             two blank frames, then where the player goes next: into the mission after a
//                      briefing (the game view fades in), back to the in-mission menu after the
//                      status page of a running mission, to the chapter page after an ended one
//
// Page kinds, also the picture layout of DrawFullScreenPicture: 1 briefing, 3 status page (kinds 3
// and 4 show their text in a scrolling list), 7 the campaign's end page.

#include <string>

#include "missions/scenario.h"
#include "ui/ui_rect.h"

class InterfaceCornerAlignedText;
class InterfaceScrollingText;
class InterfaceScrollBar;
class InterfaceLeftAlignedText;
class UIButton;

using StoryPage = MissionStoryPage;

inline constexpr int kStoryBriefing = 1;
inline constexpr int kStoryStatus = 3;
inline constexpr int kStoryStatusAlt = 4;
inline constexpr int kStoryCampaignEnd = 7;

// The page sequencer: one process-wide state, independent of the widget that shows it.
namespace StorySequencer {
// Starts a list (null clears the sequencer: no page is current).
void Start(StoryPage* const* list);
// The page shown, or null.
StoryPage* CurrentPage();
// The current page exists and the entry after it is the end marker.
bool IsLastPage();
void RequestNextPage();
void NextPage();
void SkipToEnd();
void Finish();
// Hands the current page's text to the story widget's text box (scrolling for kinds 3 and 4).
void ShowPageText();

// The page's visibility 0-1 and whether it is fading out.
float Fade();
bool FadingOut();
// One frame of the fade, dt seconds: fading out, the page turns once the fade drops below 0;
// otherwise it rises to 1. The story widget calls this while it draws.
void AdvanceFade(float dt);
} // namespace StorySequencer

// A full-screen black veil of opacity 1 - alpha, drawn over everything drawn before it.
class UIFade : public UIRect {
public:
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "UIFade"; }
    float alpha = 1.0f;
};

// The content of the story menu page: the picture, title and text of the current page, and the
// buttons "Next Page", "Skip Story" and "Continue". One at a time (registered while it lives).
class UIStory : public UIRect {
public:
    UIStory();
    ~UIStory() override;
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "UIStory"; }

    // Lays the children out for kind k at the UI virtual size (every frame the size or the kind
    // changed).
    void Layout(int kind);

    InterfaceLeftAlignedText* clickArea = nullptr;
    UIButton* nextPage = nullptr;
    UIButton* skipStory = nullptr;
    UIButton* continueButton = nullptr;
    InterfaceCornerAlignedText* cornerText = nullptr;
    InterfaceScrollingText* scrollingText = nullptr;
    InterfaceScrollBar* scrollBar = nullptr;
    UIFade* fade = nullptr;
    int layoutWidth = 0, layoutHeight = 0;
    int layoutKind = -1;

private:
    void DrawCampaignEnd();
};

// A new story widget over the whole screen (the story menu page's content).
UIStory* NewUIStory();
// The story widget on screen, or null.
UIStory* GetUIStory();

// The end page's text below the two headings: the completion and the hint to the sandbox.
std::string CampaignEndText();
