// The interface's side of what missions drive (missions/mission_view.h).

#include "missions/mission_view.h"

#include "ui/hud.h"
#include "world/command_type.h"
#include "ui/story.h"
#include "ui/tech_screen.h"
#include "ui/world_bar.h"

void LayOutInterface() {
    if (HUD* hud = GetHUD()) hud->Layout();
}

// Tabs are found by their command and value, not by their position, so other children and other
// categories keep their visibility.
void ShowCategoryTab(int category, bool shown) {
    const HUD* hud = GetHUD();
    if (!hud || !hud->categoryTabs) return;
    for (UIRect* tab : hud->categoryTabs->Children())
        if (const UICommand* command = tab->Command();
            command && command->command == CMD_SIDE_BAR_PAGE && command->value == category)
            tab->visible = shown;
}

// SideBar clears the HUD's hazardView when it is rebuilt or destroyed, hence the second null test.
void ShowHazardView(bool shown) {
    if (const HUD* hud = GetHUD(); hud && hud->hazardView) hud->hazardView->visible = shown;
}

void HideWorldBarButtonsButFirst() {
    const HUD* hud = GetHUD();
    if (!hud || !hud->worldBar) return;
    const auto& children = hud->worldBar->Children();
    // Counting from 1 leaves the first child's visibility as it was; with no child or a single one
    // the loop does nothing.
    for (size_t i = 1; i < children.size(); ++i) children[i]->visible = false;
}

void OpenMenuPage(int page) {
    if (HUD* hud = GetHUD()) hud->OpenMenu(page);
}

void StartStory(MissionStoryPage* const* pages) { StorySequencer::Start(pages); }

// A story counts as showing for as long as the sequencer has a current page.
bool IsStoryShowing() { return StorySequencer::CurrentPage() != nullptr; }

void SparkleUpgradeNode(float x, float y) { SpawnUpgradeSparkles(x, y); }
