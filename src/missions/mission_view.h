#pragma once
// What a mission drives in the interface: the side bar's category tabs and hazard lights, the
// world bar's buttons, the menu pages and the story pages. The interface implements these
// (ui/mission_view.cpp), so the missions include no widget header. Without a HUD (headless runs)
// the calls on widgets do nothing; the story's pages live apart from any widget and still turn.

struct MissionStoryPage;

// Lays the whole interface out afresh (a mission starts or loads).
void LayOutInterface();
// Shows or hides the side bar's tab of building category c.
void ShowCategoryTab(int category, bool shown);
// Shows or hides the side bar's hazard lights.
void ShowHazardView(bool shown);
// Hides every button of the world bar but its first.
void HideWorldBarButtonsButFirst();
// Opens a full-screen menu page (a MenuPage, ui/menu_type.h).
void OpenMenuPage(int page);
// Starts a null-terminated list of story pages; null stops whatever story was showing.
void StartStory(MissionStoryPage* const* pages);
// Whether a story page is current.
bool IsStoryShowing();
// A burst of sparkles on the upgrade screen at (x, y), where a node was just bought.
void SparkleUpgradeNode(float x, float y);
