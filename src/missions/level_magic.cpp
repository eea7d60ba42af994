// Mission 11: the nobility -- a town large enough to draw nobles, mansions, stables and horses.
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/markup.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/listeners.h"
#include "render/icon_type.h"
#include "world/game.h"

namespace {

// Grows a town until nobles come, then houses them until their number wins the mission. Listeners
// set up in SetupObjectives track the population, the buildings, the horses and the nobles, and
// the population tracker carries the message that leads on to mansions. OnEvent answers a finished
// mansion or stables with the hint for the goal that building serves. UpdateDaily uses the noble
// count to pace the apartments and stables hints and the bonus, and it declares the victory.
enum : int {
    kTownPopulation = 0,
    kMansionGoal = 1,
    kHouseNobles = 2,
    kStablesGoal = 3,
    kBreedHorses = 4,
    kApartmentsGoal = 5,
    kBonus = 6,
};

} // namespace

void SLevelMagic::SetupObjectives() {
    // The bonus deadline figure shrinks by 3 for each step in the campaign order: an index of 10
    // gives 82 - 30 = 52.
    SetBonusObjective(kBonus, 82 - 3 * CurrentMissionIndex());
    AddUnlockPair(kMansionGoal, BT_Mansion);
    AddUnlockPair(kStablesGoal, BT_Stables);
    AddUnlockPair(kApartmentsGoal, BT_Apartment);
    AddListener(new LBuild(kMansionGoal, BT_Mansion, "Build Mansion to House Nobles.", {}));
    AddListener(
        new LBuild(kApartmentsGoal, BT_Apartment, "Build Apartments to supply Housing.", {}));
    AddListener(
        new LBuild(kStablesGoal, BT_Stables, "Build Stables to produce Horses for Nobles.", {}));
    AddListener(new LResTracker(kBreedHorses, GoodHorses, 100, "Breed ", {}));
    // AddListener hands back the tracker it was given, which lets ListBuilding be chained on to
    // tie the mansion to this goal. The measure is the largest town, so several small towns do not
    // add up to 400.
    AddListener(new LTracker(kTownPopulation, LargestTownPopulation, 400, "", " Town Population",
                             "Your town is mature enough to attract Nobles.\n\nNobles require "
                             "exemplary accommodation, build Mansions to attract some Noble "
                             "families to your towns\n\nN.B. Maximum 10% of the town's population "
                             "can be Noble.",
                             kMansionGoal))
        ->ListBuilding(BT_Mansion);
    // Counts nobles over the whole human side, not per town. This is the goal whose closing wins
    // the mission.
    AddListener(new LTracker(kHouseNobles, HumanNobleCount, 60, "House ", " Nobles", {}));
}

void SLevelMagic::Begin() {
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "Your work in the colonies has not gone unnoticed. Noblemen from the "
            "homeland have heard tale of the wealth and adventure you have unearthed "
            "on the Kelvarine and want to share in your success.\n\nOf course while "
            "they are attracted by the blossoming investment possibilities they will be "
            "morose without their habitual luxuries and lifestyle.\n\nFound and grow a "
            "large town ready to attract Nobles.",
            kTownPopulation);
}

void SLevelMagic::OnEvent(int event, int argument) {
    // The base class sees the event first, including those that the filter on the next line drops.
    Scenario::OnEvent(event, argument);
    if (event != EVENT_BUILDING_FINISHED) return;
    // For a finished building the argument is its type. The hints wait for completion, so placing
    // a building is not enough to bring them.
    if (argument == BT_Stables)
        AddHint(
            "You have built some fine stables.\n\nNow breed some strong and elegant horses for "
            "your Nobility and for trade.",
            kBreedHorses);
    else if (argument == BT_Mansion)
        AddHint(
            "Nobles expect a luxurious and fulfilling lifestyle in your towns.\n\nClick on the "
            "HOUSING building category " +
                PoundIconTag(ICON_HOUSING) +
                " to see population numbers for the current town - If any of these are red "
                "then there is a problem attracting that sort of townsfolk.\n\nMove your mouse "
                "over the red population numbers to get an explanation.\n\nIf it is due to "
                "poor morale you must improve the quality of life to grow further.",
            kHouseNobles);
}

void SLevelMagic::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    // Read once, so the hints and the bonus below all judge the same figure.
    const int nobles = HumanNobleCount();
    // The hint is requested again on each day the count holds; there is no guard here, so AddHint
    // has to cope with a goal it has already been given. The same goes for the stables below.
    if (nobles >= 10)
        AddHint(PlanHint("As your town's grow you may wish to expand quickly.\n\nBuild Apartments "
                         "to grow your town as fast as possible.\n\n<i1>Obtain the Apartments "
                         "Plans from the <#ED7>Upgrade Page "),
                kApartmentsGoal, 10, BT_Apartment);
    // Thirty nobles are half of the 60 needed, and the stables hint includes exactly 30.
    if (nobles >= 30)
        AddHint(PlanHint("Your Nobles demand the best in transport and recreation.\n\nBuild "
                         "Stables to breed and train Horses fit for the gentry.\n\n<i1>Obtain the "
                         "Stables Plans from the <#ED7>Upgrade Page "),
                kStablesGoal, 10, BT_Stables);
    // Unlike the stables hint this needs more than 30 nobles, so the earliest count is 31. The
    // time condition must hold as well, and HasGoal stops a second bonus.
    if (!goals->HasGoal(kBonus) && PastBonusMidpoint(*this) && nobles > 30) goals->AddGoal(kBonus);
    // Nothing in this class closes the goal directly. The state comes from the tracker with its
    // target of 60, and this line just reads it.
    if (goals->IsGoalClosed(kHouseNobles))
        WinMission(
            "MISSION SUCCESS!\n\nThe Nobles are happy to live in your towns, and with their "
            "expensive tastes come grand profits.\n\nExcellent social engineering "
            "Governor!");
}
