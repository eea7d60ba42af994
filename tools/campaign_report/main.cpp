// campaign_report: plays each mission's scripted plan headless on the shipped tables, with days
// passing as whole frames, and prints one line per mission: the clock seed of the play, the year
// the mission was won (or where the plan stopped), the bonus deadline and whether it was met, the
// wealth, and the income over the mission by source. It reads the balance of the campaign at a
// glance; the playthrough tests assert what the same plans reach.
//
//   campaign_report                                   every plan, on the pinned clock seed
//   KELV_TEST_SEED=7 campaign_report                  another seed
//   campaign_report --gtest_filter='*Mission04*'      one mission
//   campaign_report --in-order                        the campaign in order from a new profile
//
// Played one by one, each mission starts from a profile with the earlier missions won; in order,
// the profile carries only what the run earned. The plans live in tests/missions/campaign_plans.h;
// a mission without a shared plan there is listed as such. Built with the tests (it drives their scripted player), not run by ctest.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

#include "core/random.h"
#include "missions/campaign_plans.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "pack/pack_fixture.h"
#include "world/game_stats.h"

namespace {

using missiontest::PlanOutcome;
using missiontest::ScriptedPlayer;

struct Row {
    std::string name;
    uint32_t seed = 0;
    PlanOutcome outcome;
    int deadline = 0;  // 0: the mission has no bonus objective
    std::string bonus; // met, missed, open
    float wealth = 0.0f;
    std::string income;
};

bool& InOrder() {
    static bool inOrder = false;
    return inOrder;
}

std::map<int, Row>& Rows() {
    static std::map<int, Row> rows;
    return rows;
}

// The mission just played, as the report prints it.
void Record(int mission, const ScriptedPlayer& p, const PlanOutcome& outcome) {
    Row row;
    const Scenario* s = GetCurrentScenario();
    row.name = s ? s->Name() : "?";
    row.seed = ClockSeed();
    row.outcome = outcome;
    if (s && s->bonusObjective >= 0) {
        row.deadline = s->bonusDeadline;
        const Goal* g = p.FindGoal(s->bonusObjective);
        row.bonus = !g                        ? "not offered"
                    : g->state == GOAL_DONE   ? "met"
                    : g->state == GOAL_FAILED ? "missed"
                                              : "open";
    }
    row.wealth = GetHumanWealth();
    row.income = missiontest::IncomeBySource::Read().Text();
    Rows()[mission] = row;
}

// Progress lines on stderr while a long plan plays.
void Progress(const ScriptedPlayer& p, const std::string& plan) {
    std::fprintf(stderr, "  %s\n   last year:%s\n   %s\n", missiontest::PlanFigures(p).c_str(),
                 missiontest::LastYearLabels().c_str(), plan.c_str());
}

// Each mission with a shared plan, on its own: a fresh player whose profile has the earlier
// missions won (as the playthrough tests start them). Named Mission00 to Mission19.
class CampaignReport : public ::testing::TestWithParam<int> {};

TEST_P(CampaignReport, Plays) {
    const int m = GetParam();
    if (!missiontest::HasSharedPlan(m)) GTEST_SKIP() << "no shared plan";
    BuiltPackSelection pack; // the map layouts come from the built pack, as in the game
    ASSERT_TRUE(pack.Open());
    tutorialtest::TutorialPlayer p;
    Record(m, p, missiontest::PlayMission(p, m, Progress));
}

INSTANTIATE_TEST_SUITE_P(, CampaignReport, ::testing::Range(0, CampaignMissionCount()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Mission%02d", info.param);
                             return std::string(name);
                         });

// --in-order: the campaign from a new profile, each mission started only once the profile
// offers it and played by its shared plan, until a mission is lost or has no plan.
TEST(CampaignInOrder, FromANewProfile) {
    if (!InOrder()) GTEST_SKIP() << "only with --in-order";
    BuiltPackSelection pack;
    ASSERT_TRUE(pack.Open());
    tutorialtest::TutorialPlayer p;
    p.creditEarlierWins = false;
    for (int m = 0; m < CampaignMissionCount() && missiontest::HasSharedPlan(m); ++m) {
        const missiontest::PlanOutcome o = missiontest::PlayMission(p, m, Progress);
        Record(m, p, o);
        if (!o.won) break;
        missiontest::LeaveWonMission(p);
        std::fprintf(stderr, "mission %d won in %d; upgrade points earned so far %d\n", m, o.year,
                     TotalEarnedPoints());
    }
}

// Where the playthrough of a mission without a shared plan lives today.
const char* PlaythroughTest(int mission) {
    static const char* const tests[] = {
        "Seeds/TutorialOnePlay.PlayedFromTheChapterCommandToVictory",
        "Seeds/TutorialTwoPlay.PlayedFromTheChapterCommandToVictory",
        "Seeds/LevelBasicPlay.PlayedFromTheStartToVictory",
        "Seeds/LevelBanditsPlay.PlayedFromTheStartToVictory",
        "Seeds/EarlyWealthPlay.RivalColonistsWonOnTheShippedPurseByExportTowns",
        "Seeds/EarlyWealthPlay.TaxCollectorWonOnTheShippedPurseWithEveryLessonByItsBonusYear",
        "ThreeSeeds/GoldFeverPlay.WonByMinesAndCaravansOnTheShippedMap",
        "Seeds/MiddlePlay78.SilkSecretWonByTheLodgeTownAndEverySilkSite",
        "Seeds/MiddlePlay78.ChainsWonWithAFedSlaveTown",
        "Seeds/PilgrimTrailPlay.WonWithTwoTownsAtFullWagesAndLowTaxes",
        "MiddlePlaythrough.ThievesTheRivalStirredToWarAndItsTownsTakenByPatrols",
        "MiddlePlay911.NobleBloodWonWithDinnersAndSixtyNobles",
        "MiddlePlay1213.RaiderWintersWonByTheEasternMinesAndAFortifiedCamp",
        "MiddlePlay1213.GemChainFromTheMountainsToTheSupplyPoint",
        "LatePlaythrough.SinewsTheMongoliansStirredIntoRevoltOnBorrowedMoney",
        "Seeds/IsolatedValleyPlay.GrowsIntoACityOnItsOwnMoneyAndWins",
        "LatePlaythrough.ColdWonByATradeTownBetweenTheEasternSupplyPoints",
        "EvilPlaythrough.WonByThreeMiningAndFarmingTownsTradingWithEverySupplyPoint",
        "LatePlay1819.RecipeWonByACityTradingWithTheNearestSupplyPoints",
        "LatePlay19.ArtAnIndustrialCityMakesTheManufacturingMillions",
    };
    return mission >= 0 && mission < int(std::size(tests)) ? tests[mission] : "none";
}

void PrintTable() {
    std::printf("\n%-8s %-22s %-10s %-8s %-10s %-12s %-12s %s\n", "mission", "name", "seed", "won",
                "deadline", "bonus", "wealth", "income by source (all of the mission)");
    for (int m = 0; m < CampaignMissionCount(); ++m) {
        const auto it = Rows().find(m);
        if (it == Rows().end()) {
            std::printf("%-8d no shared plan yet; playthrough test: %s\n", m, PlaythroughTest(m));
            continue;
        }
        const Row& r = it->second;
        const std::string won = r.outcome.won ? std::to_string(r.outcome.year)
                                              : "no (" + std::to_string(r.outcome.year) + ")";
        const std::string deadline = r.deadline ? std::to_string(r.deadline) : "-";
        std::printf("%-8d %-22s %-10u %-8s %-10s %-12s %-12.0f %s\n", m, r.name.c_str(), r.seed,
                    won.c_str(), deadline.c_str(), r.bonus.empty() ? "-" : r.bonus.c_str(),
                    double(r.wealth), r.income.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--in-order") InOrder() = true;
    // Headless and silent, as the tests run.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    testing::InitGoogleTest(&argc, argv);
    // The in-order run replaces the missions played one by one.
    if (InOrder()) testing::GTEST_FLAG(filter) = "CampaignInOrder.*";
    const int failed = RUN_ALL_TESTS();
    PrintTable();
    return failed;
}
