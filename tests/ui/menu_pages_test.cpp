// The menu pages through the interface harness: the title page's buttons and where they lead, the
// slot pages over an injected slot scan, the chapter page, the play guide's viewer, and the quick
// saves and autosaves over injected save and load calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "core/random.h"
#include "core/text_format.h"
#include "economy/building_type.h"
#include "missions/campaign_profile.h"
#include "missions/scenario.h"
#include "shell/options_dialogs.h"
#include "ui/help_library.h"
#include "ui/menu.h"
#include "ui/menu_help.h"
#include "ui/menu_pages.h"
#include "ui/message_stream.h"
#include "ui/save_pages.h"
#include "ui/ui_button.h"
#include "ui/ui_harness.h"

namespace {

// Saved games as the scan sees them: slot -> (description, file time). Saving writes here.
struct FakeSlots {
    // Keyed by slot number. A slot with no entry is an empty slot to both the reader and the load
    // call.
    std::map<int, std::pair<std::string, FileTime>> files;
    // Raised before every save, so a later save is newer than an earlier one and newer than the
    // small times the tests enter by hand, such as 2000.
    FileTime clock = 1000000;
    // Makes the save call return false before it touches the map, so the slot's old entry
    // survives.
    bool failWrites = false;
    // Every slot asked for, in order, including requests that fail because the slot is empty.
    std::vector<int> loads;

    // Replaces the slot reader and the save and load calls with lambdas over this object. They
    // capture this, so the object must stay in place until its destructor removes them.
    void Install() {
        SetSaveSlotReader([this](int slot, SaveHeader& h, FileTime& t, bool& known) {
            auto it = files.find(slot);
            if (it == files.end()) return false;
            h.description = it->second.first;
            h.dateText = "1/1/1700";
            t = it->second.second;
            known = true;
            return true;
        });
        SetSaveGameCalls({[this](int slot, const std::string& d) {
                              if (failWrites) return false;
                              files[slot] = {d, ++clock};
                              return true;
                          },
                          [this](int slot) {
                              loads.push_back(slot);
                              return files.count(slot) > 0;
                          }});
    }
    // The installed lambdas point into this object, so both hooks are emptied before its memory
    // goes.
    ~FakeSlots() {
        SetSaveSlotReader(nullptr);
        SetSaveGameCalls({});
    }
};

// Each test gets a fresh harness and an empty set of fake slots. The autosave timer lives outside
// the fixture, so it is reset both before and after a test.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A fatal failure here keeps the test body from running, so the tests can use ui.hud and
        // ui.game without checking that the harness opened.
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
        ui.SetDrawing(false); // only the frames whose pixels are checked or saved are drawn
        slots.Install();
        ResetAutosaveTimer();
    }
    void TearDown() override { ResetAutosaveTimer(); }

    void Open(int page) {
        ui.hud->OpenMenu(page);
        ui.Frame();
    }
    int Page() const { return ui.hud->GetMenuPage(); }
    // Clicks the middle of the first visible widget with exactly this label.
    void ClickLabel(const std::string& label) {
        for (const auto& w : ui.Tree())
            if (w.visible && w.label == label) {
                // Returns right after the click: a label can occur more than once, as on the blank
                // slot rows, and the click may already have replaced the page being walked.
                ui.Click(1, int(w.x + w.w / 2), int(w.y + w.h / 2));
                return;
            }
        ADD_FAILURE() << "no visible widget labelled " << label;
    }
    // Depth first, with a widget tested before its children. Gives null when nothing in the
    // subtree carries exactly this command and value.
    static const UIRect* FindCommand(const UIRect* r, UICommand c) {
        if (const UICommand* own = r->Command(); own && *own == c) return r;
        for (const UIRect* child : r->Children())
            if (const UIRect* hit = FindCommand(child, c)) return hit;
        return nullptr;
    }
    // Clicks the middle of the open page's widget that carries the command.
    void ClickCommand(UICommand c) {
        const UIRect* w = ui.hud->OpenMenuPage() ? FindCommand(ui.hud->OpenMenuPage(), c) : nullptr;
        // The assertion leaves this helper but not the calling test, which goes on to its own
        // checks after the failure is recorded.
        ASSERT_NE(w, nullptr) << "no widget sends " << c.command << ", " << c.value;
        // A widget's x and y are relative to its parent, while the click needs screen coordinates.
        const FloatPair p = w->AbsolutePosition();
        ui.Click(1, int(p.x + w->w / 2), int(p.y + w->h / 2));
    }
    // Keeps the order of the tree, which the slot page tests read as the order of the rows on
    // screen.
    std::vector<UiHarness::WidgetInfo> Buttons(const char* className) const {
        std::vector<UiHarness::WidgetInfo> out;
        for (const auto& w : ui.Tree())
            if (w.visible && w.className == className) out.push_back(w);
        return out;
    }
    // Pixels of two frames that differ inside two rows' rectangles.
    static int RowDifference(const Image& a, const Image& b, const UiHarness::WidgetInfo& r0,
                             const UiHarness::WidgetInfo& r1) {
        // Each comparison adds 0 or 1, so a pixel counts once however large its change. Both
        // images must cover the two rectangles, as the bounds are not checked here.
        int n = 0;
        for (const auto* r : {&r0, &r1})
            for (int y = int(r->y); y < int(r->y + r->h); ++y)
                for (int x = int(r->x); x < int(r->x + r->w); ++x)
                    n += a.Pixel(x, y) != b.Pixel(x, y);
        return n;
    }
    // Empty both without a stream and with a stream that has no lines, so a test that expects
    // silence clears the stream first.
    std::string LastMessage() const {
        const CMessageStream* s = GetMessageStream();
        return s && !s->Lines().empty() ? s->Lines().back().text : std::string();
    }

    UiHarness ui;
    // Declared after ui and so destroyed before it: the save hooks are gone by the time the
    // harness closes.
    FakeSlots slots;
};

TEST_F(Menus, TitleButtonsLeadToTheirPagesAndBack) {
    Open(MENU_TITLE);
    struct Case {
        const char* button;
        int page;
        const char* back;
    };
    // Every pass ends on the title page again, which is where the next pass looks for its button.
    for (const Case& c : {Case{"Load Game", MENU_LOAD, "Cancel"}, Case{"Help", MENU_HELP, "Back"},
                          Case{"Credits", MENU_HELP, "Back"}}) {
        ClickLabel(c.button);
        EXPECT_EQ(Page(), c.page) << c.button;
        ClickLabel(c.back);
        EXPECT_EQ(Page(), MENU_TITLE) << c.button;
    }
    // Help and Credits open the same page number, so the current topic is what tells them apart.
    ClickLabel("Credits");
    EXPECT_EQ(GetHelpLibrary()->CurrentTopic(),
              GetHelpLibrary()->FindTopic(kCreditsTopicTitle)->index);

    Open(MENU_TITLE);
    ClickLabel("Options");
    // The options are a dialog with its own open flag rather than a menu page, so Page() would not
    // show the change. The toggle then closes it, leaving the shared state as it was.
    EXPECT_TRUE(GetOptionsDialogs().open);
    ToggleOptionsDialog();
    EXPECT_FALSE(GetOptionsDialogs().open);
}

TEST_F(Menus, StartGameBeginsTheFirstMissionAndContinueEntersIt) {
    Open(MENU_TITLE);
    ClickLabel("Start Game");
    EXPECT_EQ(CurrentMissionIndex(), 0);
    EXPECT_EQ(ui.game->missionState, MISSION_RUNNING);
    EXPECT_EQ(Page(), MENU_STORY);
    ClickLabel("Continue");
    ui.Frame(40); // the briefing fades out
    EXPECT_EQ(Page(), MENU_NONE);
}

TEST_F(Menus, TheTitleHasNoCreditsWithoutTheirTopic) {
    // Parsed before the page opens, with a guide that holds a single topic and no credits.
    GetHelpLibrary()->Parse("PLAY GUIDE\n* 1. How to Play\nPlay.\n", "PLAY GUIDE");
    Open(MENU_TITLE);
    // The missing button must not leave a gap either: five buttons 48 apart put Quit 4 x 48 = 192
    // below Start Game, where a sixth would make it 240.
    EXPECT_EQ(ui.FindLabel("Credits"), nullptr);
    // Start Game, Load Game, Options, Help and Quit.
    EXPECT_EQ(ui.hud->OpenMenuPage()->FindChildByCommand({CMD_QUIT, -1})->y - 48 * 4,
              ui.hud->OpenMenuPage()->FindChildByCommand({CMD_START_GAME, -1})->y);
}

TEST_F(Menus, TheLoadPageListsEverySlotNewestFirst) {
    // The higher file time has to win over the lower slot number: slot 5 at time 2000 comes before
    // slot 0 at time 1000.
    slots.files[5] = {"Oasis Road", 2000};
    slots.files[0] = {"\x08Quick", 1000};
    Open(MENU_TITLE);
    ClickLabel("Load Game");
    const auto rows = Buttons("UIFileButton");
    ASSERT_EQ(rows.size(), 13u);
    // Fourteen rows centred: (i - 7) x 48 + 384, 800 wide at the middle.
    EXPECT_EQ(rows[0].label, "Oasis Road");
    // Row 0 gives (0 - 7) x 48 + 384 = 48, and (1024 - 800) / 2 = 112 is its left edge. Cancel is
    // the fourteenth row, i = 13, so 6 x 48 + 384 = 672.
    EXPECT_FLOAT_EQ(rows[0].y, 48.0f);
    EXPECT_FLOAT_EQ(rows[0].x, 112.0f);
    EXPECT_FLOAT_EQ(rows[0].w, 800.0f);
    EXPECT_EQ(rows[1].label, "\x08Quick");
    for (size_t i = 2; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].label, "<#888>\t--- BLANK SLOT ---<#>");
    const auto* first = static_cast<const UIFileButton*>(ui.FindLabel("Oasis Road"));
    // The command carries the slot number 5, not the row index 0, so sorting the rows cannot
    // redirect a load.
    EXPECT_EQ(first->command, (UICommand{CMD_LOAD_SLOT, 5}));
    EXPECT_EQ(first->dateLine, SaveSlotLabel("Oasis Road", "1/1/1700", 2000));
    const auto* cancel = ui.FindLabel("Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_FLOAT_EQ(cancel->y, 672.0f);

    // The fixture turned drawing off, so a frame must be drawn explicitly before its pixels are
    // saved.
    ui.DrawnFrame();
    UiHarness::SavePng(ui.Capture(), "load_page.png");

    // A row's value is a slot number, not a chapter: the profile's star and percentage of the
    // chapters with those numbers stay off the save rows.
    CampaignProfile* profile = GetCampaignProfile();
    ASSERT_NE(profile, nullptr);
    const Image plain = ui.Capture();
    ui.Frame();
    const int still = RowDifference(plain, ui.Capture(), rows[0], rows[1]);
    // The same numbers as the slots of the two filled rows.
    for (int chapter : {0, 5}) {
        MissionRecord* record = profile->Record(chapter, true);
        record->flags = 3;
        for (int objective = 0; objective < 4; ++objective) record->MarkObjective(objective);
    }
    ui.Frame();
    EXPECT_LE(RowDifference(plain, ui.Capture(), rows[0], rows[1]), still + 10);
    profile->records.clear();

    ClickLabel("Oasis Road");
    EXPECT_EQ(slots.loads, std::vector<int>{5});
    EXPECT_EQ(LastMessage(), "Game Loaded");
    EXPECT_EQ(Page(), MENU_NONE);
}

TEST_F(Menus, TheSavePageOffersOnlyThePlayersSlotsAndReturnsToTheMissionMenu) {
    // Times run from 1 to 13, so slot 12 is the newest and must head the list. Of the thirteen
    // slots, 0, 2 and 3 are held back, which leaves ten rows.
    for (int s = 0; s < kSaveSlotCount; ++s) slots.files[s] = {"Game " + std::to_string(s), s + 1};
    Open(MENU_INMISSION);
    ClickLabel("Save Game");
    ASSERT_EQ(Page(), MENU_SAVE);
    const auto rows = Buttons("UIFileButton");
    ASSERT_EQ(rows.size(), 10u);
    for (const auto& r : rows)
        for (const char* hidden : {"Game 0", "Game 2", "Game 3"}) EXPECT_NE(r.label, hidden);
    EXPECT_EQ(rows[0].label, "Game 12");
    ClickLabel("Cancel");
    EXPECT_EQ(Page(), MENU_INMISSION);
}

TEST_F(Menus, SavingFromThePageWritesTheSlotOrSaysItFailed) {
    ui.game->missionState = MISSION_RUNNING;
    Open(MENU_INMISSION);
    ClickLabel("Save Game");
    ClickLabel("--- EMPTY SLOT ---"); // the newest-first order puts slot 1 first among the blanks
    // The map started empty, so a single entry shows that one click wrote one slot.
    ASSERT_EQ(slots.files.size(), 1u);
    EXPECT_EQ(slots.files.begin()->first, 1);
    EXPECT_EQ(LastMessage(), "Game Saved");
    EXPECT_EQ(Page(), MENU_NONE);

    slots.failWrites = true;
    const auto before = slots.files;
    Open(MENU_SAVE);
    // Slot 1 now holds a game, so its row no longer has the blank label; clicking that label would
    // hit another slot. The command finds the row whatever it shows.
    ClickCommand({CMD_SAVE_SLOT, 1});
    // The comparison covers the file times too, so rewriting the same description would also be
    // noticed.
    EXPECT_EQ(slots.files, before) << "a failed save keeps the old file";
    EXPECT_EQ(LastMessage(), "Save failed");
}

TEST_F(Menus, QuickSaveAndQuickLoadFollowTheirResults) {
    ui.game->missionState = MISSION_RUNNING;
    QuickSave();
    ASSERT_EQ(slots.files.count(0), 1u);
    EXPECT_EQ(slots.files[0].first[0], '\x08');
    EXPECT_EQ(LastMessage(), "Game Saved");
    QuickLoad();
    EXPECT_EQ(slots.loads, std::vector<int>{0});
    EXPECT_EQ(LastMessage(), "Game Loaded");

    slots.failWrites = true;
    // A successful save would raise the clock, so an unchanged time shows that slot 0 was not
    // written.
    const FileTime kept = slots.files[0].second;
    QuickSave();
    EXPECT_EQ(slots.files[0].second, kept);
    EXPECT_EQ(LastMessage(), "Save failed");
    // With no file the fake load call returns false, but it still records the request. That makes
    // two entries in loads, the number expected again at the end.
    slots.files.clear();
    QuickLoad();
    EXPECT_EQ(LastMessage(), "Load failed");

    // Nothing on the title screen or while a page is open.
    slots.failWrites = false;
    // Removes the earlier failure text, so an empty last message at the end means that none of the
    // following calls posted anything.
    GetMessageStream()->Clear();
    ui.game->missionState = MISSION_LOST;
    QuickSave();
    // Running again, so that the open page is the one thing left to hold back the save and the
    // load.
    ui.game->missionState = MISSION_RUNNING;
    Open(MENU_INMISSION);
    QuickSave();
    QuickLoad();
    EXPECT_TRUE(slots.files.empty());
    EXPECT_EQ(slots.loads.size(), 2u);
    EXPECT_EQ(LastMessage(), "");
}

TEST_F(Menus, AutosavesTakeTurnsAndCountOnlyActivePlay) {
    ui.game->missionState = MISSION_RUNNING;
    std::vector<int> written;
    for (int i = 0; i < 4; ++i) {
        // Comparing with a copy finds the slot just written. The clock makes the entry differ even
        // when a slot is overwritten with the same description.
        const auto before = slots.files;
        Autosave();
        for (const auto& [slot, file] : slots.files)
            if (!before.count(slot) || before.at(slot) != file) written.push_back(slot);
    }
    ASSERT_EQ(written.size(), 4u);
    // The two autosave slots alternate, A, B, A, B, so the previous autosave survives while the
    // next one is written.
    EXPECT_NE(written[0], written[1]);
    EXPECT_EQ(written[0], written[2]);
    EXPECT_EQ(written[1], written[3]);
    EXPECT_EQ(slots.files[2].first, "<>" + CurrentMissionName());

    slots.files.clear();
    ui.game->idleSeconds = 360.0f; // six idle minutes: the interval does not run
    // Longer than the whole interval. Had it been counted, the tick of 200 below would already
    // save.
    AutosaveTick(400.0f);
    EXPECT_TRUE(slots.files.empty());
    ui.game->idleSeconds = 0.0f;
    AutosaveTick(200.0f);
    EXPECT_TRUE(slots.files.empty());
    // 200 + 101 = 301 seconds of active play pass the interval, and the save sets the timer back
    // to zero instead of carrying the excess over.
    AutosaveTick(101.0f);
    EXPECT_EQ(slots.files.size(), 1u);
    EXPECT_FLOAT_EQ(AutosaveTimer(), 0.0f);

    // A mission that has ended is not autosaved.
    slots.files.clear();
    ui.game->missionState = MISSION_WON;
    // Called directly rather than through the tick, so it is Autosave itself that must refuse.
    Autosave();
    EXPECT_TRUE(slots.files.empty());
}

TEST_F(Menus, AQuickSaveOfTheRunningGameIsListedAsQuick) {
    // The real save and the real slot scan: the marker reaches the file's header.
    SetSaveSlotReader(nullptr);
    SetSaveGameCalls({});
    ui.game->missionState = MISSION_RUNNING;
    QuickSave();
    ASSERT_EQ(LastMessage(), "Game Saved");
    // A save killed before its rename left a temporary; listing the folder removes it and only it.
    const std::filesystem::path folder = SaveFilePath(0).parent_path();
    // Just the first name has both a save file's name and the temporary suffix form; the second
    // differs in its suffix, the third in its base name.
    const std::vector<std::string> names = {"Game3.sav.tmp-k7Qz0a", "Game3.sav.tmp-notmine",
                                            "Notes.txt.tmp-k7Qz0a"};
    // The stream is a temporary, closed at the end of the statement, so each file is complete on
    // disk before the scan.
    for (const std::string& name : names) std::ofstream(folder / name) << "half a save";
    SaveSlotTable table;
    ScanSaveSlots(table);
    EXPECT_FALSE(std::filesystem::exists(folder / names[0]));
    EXPECT_TRUE(std::filesystem::exists(folder / names[1]));
    EXPECT_TRUE(std::filesystem::exists(folder / names[2]));
    // Without this flag the loop would pass unnoticed if slot 0 were absent from the table.
    bool listed = false;
    for (const SaveSlotInfo& info : table)
        if (info.present && info.slot == 0) {
            listed = true;
            EXPECT_EQ(info.description.substr(0, 1), std::string(1, kQuickSaveMarker));
            EXPECT_NE(info.label.find("QUICK"), std::string::npos) << info.label;
        }
    EXPECT_TRUE(listed);
}

TEST_F(Menus, SlotLabelsByKind) {
    const FileTime t = 1700000000;
    // The expected date text comes from the same formatter, so the cases below check the prefix
    // and colours, not the date format. The save's own name does not appear in the label.
    const std::string when = SaveDateText(t);
    struct Case {
        std::string description, label;
    };
    for (const Case& c : {
             Case{"<>Oasis", "<#6BF>AUTO<#> <#6BF>1/1/1700<#>  <#8AF>" + when + "<#>"},
             Case{"\x08Oasis", "<#6E9>QUICK<#> <#6E9>1/1/1700<#>  <#8FA>" + when + "<#>"},
             Case{"Oasis", "<#ED7>1/1/1700<#>  <#fff>" + when + "<#>"},
         }) {
        const std::string label = SaveSlotLabel(c.description, "1/1/1700", t);
        EXPECT_EQ(label, c.label) << c.description;
        // Every colour of a label reads on the dark row panel: light enough.
        for (size_t at = label.find("<#"); at != std::string::npos; at = label.find("<#", at + 2)) {
            const std::string hex = label.substr(at + 2, 3);
            // This is the closing tag, which names no colour.
            if (hex[0] == '>') continue;
            const auto channel = [&](int i) {
                return std::stoi(hex.substr(size_t(i), 1), nullptr, 16) / 15.0;
            };
            // The Rec. 709 luminance weights, which add up to 1. For 6BF the channels are 0.4,
            // 0.73 and 1, giving about 0.68.
            const double light = 0.2126 * channel(0) + 0.7152 * channel(1) + 0.0722 * channel(2);
            EXPECT_GT(light, 0.5) << c.description << ": " << hex;
        }
    }

    // A file whose time cannot be read keeps its description and has no date line.
    SetSaveSlotReader([](int slot, SaveHeader& h, FileTime&, bool& known) {
        // The fields are filled for every slot, but the return value alone decides whether a slot
        // is present.
        h.description = "Lost time";
        known = false;
        return slot == 7;
    });
    SaveSlotTable table;
    ScanSaveSlots(table);
    int present = 0;
    for (const SaveSlotInfo& info : table) {
        if (!info.present) continue;
        // Counted so that the checks in this loop are known to have run, and for one slot.
        ++present;
        EXPECT_EQ(info.slot, 7);
        EXPECT_EQ(info.description, "Lost time");
        EXPECT_EQ(info.label, "");
    }
    EXPECT_EQ(present, 1);
}

TEST_F(Menus, TheChapterPageShowsTheChoicesAndLockedChapters) {
    // Difficulty 1 is Hard. The current choice has a plain label and the other is wrapped in the
    // <#567> colour, which is why Normal is looked up with tags and clicking it gives 0.
    GetGame()->difficulty = 1;
    Open(MENU_CHAPTERS);
    EXPECT_NE(ui.FindLabel("<#567>Normal<#>"), nullptr);
    EXPECT_NE(ui.FindLabel("Hard"), nullptr);
    EXPECT_NE(ui.FindLabel("Act I"), nullptr);
    const auto* locked = static_cast<const UIButton*>(ui.FindLabel(ChapterLabel(1, false)));
    ASSERT_NE(locked, nullptr);
    // A locked chapter's button carries -1 in place of CMD_START_CHAPTER.
    EXPECT_EQ(locked->command.command, -1);
    EXPECT_EQ(locked->w, 600.0f);

    ui.DrawnFrame();
    UiHarness::SavePng(ui.Capture(), "chapter_page.png");

    ClickLabel("<#567>Normal<#>");
    EXPECT_EQ(CurrentDifficulty(), 0);
    EXPECT_EQ(Page(), MENU_CHAPTERS);
    ClickLabel("<#567>Act III<#>");
    // Acts count from 0, so Act III is 2.
    EXPECT_EQ(ui.game->chapterAct, 2);
    const auto* sandbox = static_cast<const UIButton*>(ui.FindLabel(ChapterLabel(20, true)));
    ASSERT_NE(sandbox, nullptr) << "the sandbox is always playable";
    EXPECT_EQ(sandbox->command, (UICommand{CMD_START_CHAPTER, 20}));
    // The act is kept on the game and not on the page, so it is put back to the first.
    ui.game->chapterAct = 0;
}

TEST_F(Menus, ThePlayGuideShowsTopicsAndNextWraps) {
    // A line starting with an asterisk opens a topic. The numbered one is listed with one leading
    // space, the unnumbered one is indented by six.
    GetHelpLibrary()->Parse("PLAY GUIDE\n* 1. Start\nBegin here.\n* Well\nWater:\nDig \"deep\".\n",
                            "PLAY GUIDE");
    Open(MENU_HELP);
    // The cast relies on the viewer being the page's first child.
    auto* viewer = static_cast<InterfaceHelp*>(ui.hud->OpenMenuPage()->Children().front());
    ASSERT_EQ(viewer->topics->RowCount(), 2);
    EXPECT_EQ(static_cast<UIText*>(viewer->topics->Children()[0])->text, " 1. Start");
    EXPECT_EQ(static_cast<UIText*>(viewer->topics->Children()[1])->text, "      Well");

    ClickLabel("      Well");
    EXPECT_EQ(viewer->title->text, "Well");
    // The line ending in a colon is coloured, with the closing tag after its line break, and the
    // quotation marks give way to colour tags.
    EXPECT_EQ(viewer->body->text, "<#ED7>Water:\n<#>Dig <#ED7>deep<#>.\n");
    EXPECT_TRUE(static_cast<InterfaceLeftAlignedText*>(viewer->topics->Children()[1])->highlighted);
    // Well is the last of the two topics, so Next goes round to the first and the highlight leaves
    // its row.
    ClickLabel("Next");
    EXPECT_EQ(viewer->title->text, "1. Start");
    EXPECT_FALSE(
        static_cast<InterfaceLeftAlignedText*>(viewer->topics->Children()[1])->highlighted);
}

TEST_F(Menus, TheHelpKeyOpensTheTopicOfTheBuildingUnderThePointer) {
    CSLibrary tables; // the harness's game runs without the data tables: the building names
    ASSERT_TRUE(LoadBuildingTypes());
    const HelpTopic* tent = GetHelpLibrary()->FindTopic(BuildingTypes()[0].Name);
    ASSERT_NE(tent, nullptr);
    // The tooltip is filled in by hand, standing in for a pointer resting on a building.
    ui.hud->tooltip.shown = true;
    ui.hud->tooltip.topic = tent;
    ui.TapKey(SDL_SCANCODE_I);
    ui.Frame();
    EXPECT_EQ(Page(), MENU_HELP);
    EXPECT_EQ(GetHelpLibrary()->CurrentTopic(), tent->index);
    auto* viewer = static_cast<InterfaceHelp*>(ui.hud->OpenMenuPage()->Children().front());
    EXPECT_EQ(viewer->title->text, BuildingTypes()[0].Name);
    // The tooltip holds a bare pointer to the topic, so it is dropped before the test ends.
    ui.hud->tooltip.topic = nullptr;
}

TEST_F(Menus, TheShippedGuideOnThePage) {
    Open(MENU_HELP);
    // The Credits row is below the list's fold: its command as the title page sends it.
    ui.game->HandleCommand({CMD_HELP_TOPIC, GetHelpLibrary()->FindTopic(kCreditsTopicTitle)->index},
                           1);
    ui.DrawnFrame();
    const Image frame = ui.Capture();
    UiHarness::SavePng(frame, "help_page.png");
    auto* viewer = static_cast<InterfaceHelp*>(ui.hud->OpenMenuPage()->Children().front());
    EXPECT_EQ(viewer->title->text, kCreditsTopicTitle);
    EXPECT_GT(viewer->body->RowCount(), 5) << "the body is wrapped into rows";
}

TEST_F(Menus, TheShippedGuideHasATopicForEveryBuilding) {
    CSLibrary tables;
    ASSERT_TRUE(LoadBuildingTypes());
    const HelpLibrary* help = GetHelpLibrary();
    for (int t = 0; t < BuildingTypeCount; ++t) {
        const std::string& name = BuildingTypes()[size_t(t)].Name;
        const HelpTopic* topic = help->FindTopic(name);
        ASSERT_NE(topic, nullptr) << name;
        EXPECT_FALSE(topic->summary.empty()) << name;
        // The extra character takes in the line break, so the summary must end exactly where a
        // line of the full text ends.
        EXPECT_EQ(topic->fullText.substr(0, topic->summary.size() + 1), topic->summary + "\n")
            << name;
    }
    EXPECT_NE(help->FindTopic(kCreditsTopicTitle), nullptr);
}

TEST_F(Menus, TheTitleFrame) {
    Open(MENU_TITLE);
    // Read after the page has opened, so the comparison covers just the thirty frames that follow.
    const uint32_t gameRandom = GameRandState();
    ui.Frame(29); // let the smoke rise
    ui.DrawnFrame();
    EXPECT_EQ(GameRandState(), gameRandom) << "the smoke draws from the cosmetic generator";
    const Image frame = ui.Capture();
    ASSERT_TRUE(UiHarness::SavePng(frame, "title_menu.png"));
    ASSERT_EQ(frame.width, 1024);
    // The title picture lights the top of the screen; the backdrop keeps the rest dark but not
    // black.
    auto brightness = [&](int x, int y) {
        const uint32_t p = frame.Pixel(x, y);
        // The sum of three channels, from 0 to 765. The shift binds tighter than the mask, so each
        // term is one byte.
        return int(p >> 16 & 255) + int(p >> 8 & 255) + int(p & 255);
    };
    EXPECT_GT(brightness(512, 150), 200);
    EXPECT_GT(brightness(512, 620), 0);
}

} // namespace
