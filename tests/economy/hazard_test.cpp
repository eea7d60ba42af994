// The hazard framework: level scale, chance roll, factories, encoded ids, save, morale, floor.

#include "economy_fixture.h"

#include <cmath>
#include <typeinfo>

#include "economy/hazard.h"
#include "economy/population.h"

using namespace econtest;

namespace {

// Drives the hazard classes directly, without running a game day. Ratios go in through SetRatio or
// SetLevel, and the tests read back the level, colour and text that follow from them. Factories
// turn ids into objects, and the save test sends such objects through a byte array into slots that
// hold other types. The last tests work on a whole Town, whose helper functions reach its own
// hazards and those of its population classes. Tests that roll dice call GameSrand first, so their
// results repeat.
class Probe : public Hazard {
public:
    // Id is the one override Probe supplies, and it is enough to make Hazard constructible here.
    int Id() const override { return HZ_Trade; }
};

// Each threshold belongs to the level above it: 0.69999 gives 0 and 0.7 gives 1. Negative ratios
// and NaN, which compares false with any number, both end at level 0.
TEST(HazardLevels, RatioThresholdsAreInclusive) {
    const struct {
        float ratio;
        int level;
    } cases[] = {
        {0.0f, 0}, {0.69999f, 0}, {0.7f, 1}, {0.99f, 1}, {1.0f, 2},  {1.49f, 2},
        {1.5f, 3}, {1.999f, 3},   {2.0f, 4}, {50.0f, 4}, {-1.0f, 0}, {std::nanf(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Hazard::LevelOfRatio(c.ratio), c.level) << c.ratio;
}

TEST(HazardLevels, SetRatioAndDirectLevels) {
    Probe h;
    EXPECT_EQ(h.Level(), LevelNA);
    // A fresh hazard is N/A with ratio 1.0, whereas a zero divisor below gives N/A with ratio 0.0,
    // so the ratio alone does not tell that a hazard is N/A.
    EXPECT_FLOAT_EQ(h.Ratio(), 1.0f);
    // 3 / 2 = 1.5 lands exactly on the threshold for GOOD.
    h.SetRatio(3.0f, 2.0f);
    EXPECT_FLOAT_EQ(h.Ratio(), 1.5f);
    EXPECT_EQ(h.Level(), LevelGood);
    h.SetRatio(5.0f, 0.0f);
    EXPECT_EQ(h.Level(), LevelNA);
    EXPECT_FLOAT_EQ(h.Ratio(), 0.0f);
    // A negative divisor is handled like zero, so no negative ratio gets rated.
    h.SetRatio(5.0f, -2.0f);
    EXPECT_EQ(h.Level(), LevelNA);
    h.SetLevel(LevelPoor);
    // SetLevel works backwards and stores the lowest ratio of the level, 0.7 for POOR.
    EXPECT_FLOAT_EQ(h.Ratio(), 0.7f);
    EXPECT_EQ(h.Colour(), 0xFFEF650Cu);
    Town town;
    EXPECT_EQ(h.TooltipText(town), "<#E60>POOR<#>");
}

TEST(HazardLevels, TablesOfNamesIconsAndColours) {
    EXPECT_STREQ(HazardName(0), "Food");
    EXPECT_STREQ(HazardName(15), "Slavery");
    // An id past the last name yields an empty string, not null; EXPECT_STREQ would fail on null.
    EXPECT_STREQ(HazardName(16), "");
    const struct {
        int id;
        // 47 is also what the out-of-range id 99 receives, so it serves as the fallback icon.
        int icon;
    } icons[] = {{0, 36},  {6, 35},  {8, 47},  {9, 33}, {11, 32},
                 {13, 39}, {14, 47}, {15, 47}, {99, 47}};
    for (const auto& c : icons) EXPECT_EQ(HazardIconId(c.id), c.icon) << c.id;
    EXPECT_EQ(LevelIconId(0), 48);
    EXPECT_EQ(LevelIconId(4), 52);
    // Levels 0 to 4 span icons 48 to 52, but level 5, which is N/A, breaks the run with 50 instead
    // of 53.
    EXPECT_EQ(LevelIconId(5), 50);
    EXPECT_EQ(LevelColour(5), 0xFF666666u);
    EXPECT_EQ(LevelColour(9), 0xFF666666u);
    EXPECT_STREQ(LevelWord(5), "<#666>N/A<#>");
}

TEST(HazardChance, OnCentreAboutOnceInDivisorDays) {
    GameSrand(1234);
    int successes = 0;
    const int trials = 20000;
    for (int i = 0; i < trials; ++i) {
        // A success writes 90 into the cooldown, so it must be reset for each trial or the
        // following rolls would be blocked.
        int cooldown = 0;
        if (HazardChanceRoll(0.5f, 100, 0.5f, cooldown)) {
            ++successes;
            EXPECT_EQ(cooldown, 90);
        }
    }
    // 20000 trials at 1 in 100 should give about 200 successes; the limits of 100 and 400 leave
    // wide room for chance.
    EXPECT_GT(successes, trials / 100 / 2);
    EXPECT_LT(successes, trials / 100 * 2);
}

TEST(HazardChance, NeverAThirdAwayAndSilentDuringCooldown) {
    GameSrand(99);
    for (int i = 0; i < 5000; ++i) {
        int cooldown = 0;
        // With divisor 1 a roll near the centre nearly always succeeds, so 5000 refusals must come
        // from the distance. This value lies just beyond a third above the centre, the next one
        // 0.4 below it.
        EXPECT_FALSE(HazardChanceRoll(0.5f, 1, 0.5f + 1.0f / 3.0f + 1e-4f, cooldown));
        EXPECT_FALSE(HazardChanceRoll(0.5f, 1, 0.1f, cooldown));
        EXPECT_EQ(cooldown, 0);
    }
    // Divisor 1 close to the centre succeeds almost every time; the cooldown then blocks.
    int cooldown = 0;
    int first = -1;
    // Stops at the first success, which leaves the cooldown at 90 for the loop below.
    for (int day = 0; day < 50 && first < 0; ++day)
        if (HazardChanceRoll(0.5f, 1, 0.5f, cooldown)) first = day;
    ASSERT_GE(first, 0);
    for (int day = 0; day < 90; ++day) {
        // The roll refuses while the cooldown runs from 90 down to 1 and does not lower it itself.
        EXPECT_FALSE(HazardChanceRoll(0.5f, 1, 0.5f, cooldown));
        --cooldown; // the owner counts down in its evaluation
    }
    EXPECT_EQ(cooldown, 0);
}

// The top hex digit selects the family, F for town hazards and E for population hazards, and the
// low digits hold the id. 0xE0000008 is therefore population hazard 8, morale.
TEST(HazardFactories, IdsClassesAndEncodedIds) {
    const struct {
        uint32_t encoded;
        const std::type_info* type;
    } cases[] = {
        {0xF000000Eu, &typeid(HazardPopularity)}, {0xE0000008u, &typeid(HazardMorale)},
        {0xF0000009u, &typeid(HazardSecurity)},   {0xF000000Au, &typeid(HazardRepairs)},
        {0xF0000003u, &typeid(MetaHazard)},       {0xE0000000u, &typeid(HazardFood)},
        {0xE0000006u, &typeid(HazardWater)},      {0xE0000007u, &typeid(HazardHealth)},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Hazard> h(HazardFactory(c.encoded));
        // Must stop the test on null, because typeid of a dereferenced null pointer throws.
        ASSERT_NE(h, nullptr) << std::hex << c.encoded;
        EXPECT_EQ(typeid(*h), *c.type);
        EXPECT_EQ(h->EncodedId(), c.encoded);
        EXPECT_EQ(h->Level(), LevelNA);
    }
    // The bad ids cover an unknown prefix, an id just past the end of each family, and a missing
    // prefix.
    for (uint32_t bad : {0xD000000Eu, 0xF000000Fu, 0xE0000009u, 0u, 0x0000000Eu})
        EXPECT_EQ(HazardFactory(bad), nullptr) << std::hex << bad;
    std::unique_ptr<Hazard> meta(TownHazardFactory(5));
    EXPECT_EQ(meta->Id(), 5);
    EXPECT_EQ(TownHazardFactory(15), nullptr);
    EXPECT_EQ(PopHazardFactory(9), nullptr);
    std::unique_ptr<Hazard> pop(PopHazardFactory(2));
    // A population hazard fresh from the factory belongs to no class until SetClassIndex is
    // called.
    EXPECT_EQ(pop->ClassIndex(), -1);
}

TEST(HazardSave, ArrayLoadReplacesEveryObject) {
    std::array<std::unique_ptr<Hazard>, 3> saved{TownHazardFactory(9), nullptr,
                                                 PopHazardFactory(8)};
    static_cast<HazardSecurity*>(saved[0].get())->m_cooldown = 17;
    static_cast<HazardSecurity*>(saved[0].get())->m_smoothedProtection = 2.5f;
    saved[0]->SetRatio(3, 2);
    static_cast<HazardMorale*>(saved[2].get())->m_smoothed = 0.25f;
    static_cast<PopHazard*>(saved[2].get())->SetClassIndex(2);
    // The expected size is 4 + 40 + 4 + 32 = 80 bytes; the empty slot costs only its four-byte
    // zero.
    const auto bytes = SaveBytes([&](SArc& a) { SerializeHazardArray(a, saved); });
    // count, then 3 entries: (id, self, 2 base + 6) + (0) + (id, self, 2 base + class + 3)
    EXPECT_EQ(bytes.size(), 4u + (4 + 4 + 8 + 24) + 4 + (4 + 4 + 8 + 4 + 12));

    // The slots start with other types, and the middle one is filled, so the load has to swap
    // objects and clear a slot rather than read into what is there.
    std::array<std::unique_ptr<Hazard>, 3> loaded{TownHazardFactory(14), PopHazardFactory(0),
                                                  TownHazardFactory(2)};
    auto ar = SArc::ForMemoryLoad(bytes);
    SerializeHazardArray(*ar, loaded);
    ASSERT_FALSE(ar->Failed());
    const auto* security = dynamic_cast<HazardSecurity*>(loaded[0].get());
    ASSERT_NE(security, nullptr);
    EXPECT_EQ(loaded[1], nullptr);
    const auto* morale = dynamic_cast<HazardMorale*>(loaded[2].get());
    ASSERT_NE(morale, nullptr);
    EXPECT_EQ(security->m_cooldown, 17);
    EXPECT_FLOAT_EQ(security->m_smoothedProtection, 2.5f);
    EXPECT_EQ(loaded[0]->Level(), LevelGood);
    EXPECT_FLOAT_EQ(morale->m_smoothed, 0.25f);
    EXPECT_EQ(loaded[2]->ClassIndex(), 2);
}

TEST(HazardSave, UnknownEncodedIdFailsTheLoad) {
    // Count 1, then the id 0xD000000E with its low byte first; its prefix matches neither family.
    std::vector<uint8_t> bytes = {1, 0, 0, 0, 0x0E, 0, 0, 0xD0};
    std::array<std::unique_ptr<Hazard>, 1> loaded{TownHazardFactory(1)};
    auto ar = SArc::ForMemoryLoad(bytes);
    SerializeHazardArray(*ar, loaded);
    EXPECT_TRUE(ar->Failed());
    // The hazard that was in the slot is gone after the failed load, so callers must expect null
    // there.
    EXPECT_EQ(loaded[0], nullptr);
}

TEST(Populations, FreshPopulationsAndIds) {
    for (int c = 0; c < 4; ++c) {
        std::unique_ptr<Population> p(PopulationFactory(c));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->count, 0.0f);
        EXPECT_EQ(p->ClassIndex(), c);
        for (int id = 0; id < 9; ++id) {
            ASSERT_NE(p->GetHazard(id), nullptr);
            EXPECT_EQ(p->GetHazard(id)->Id(), id);
            EXPECT_EQ(p->GetHazard(id)->ClassIndex(), c);
        }
    }
    // Populations use the prefix F as town hazards do, so an encoded id has meaning only together
    // with the factory it is given to.
    std::unique_ptr<Population> nobles(PopulationFactoryById(0xF0000002u));
    EXPECT_EQ(nobles->EncodedId(), 0xF0000002u);
    EXPECT_EQ(PopulationFactory(4), nullptr);
    EXPECT_EQ(PopulationFactory(-1), nullptr);
}

TEST(TownHazards, MoraleAndProtectionReachEveryClass) {
    Town town;
    AddTownMorale(&town, -0.1f);
    AddClassMorale(&town, PopNobles, 0.3f);
    for (int c = 0; c < 4; ++c) {
        auto* m = static_cast<HazardMorale*>(town.GetPopulation(c)->GetHazard(HZ_Morale));
        // Morale starts at 1.0 and both shifts add up: 1.0 - 0.1 + 0.3 = 1.2 for the Nobles, 0.9
        // for the rest.
        EXPECT_FLOAT_EQ(m->m_smoothed, c == PopNobles ? 1.2f : 0.9f) << c;
    }
    auto* security = static_cast<HazardSecurity*>(town.GetHazard(HZ_Security));
    security->m_smoothedProtection = 8;
    ScaleTownProtection(&town, 0.25f);
    EXPECT_FLOAT_EQ(security->m_smoothedProtection, 2.0f);
    AddTownMorale(nullptr, 1.0f); // no town: nothing
}

TEST(TownHazards, YoungTownFloor) {
    Town town;
    // Everything starts at AWFUL so that any lift by the floor shows.
    for (int j = 0; j < TownHazardCount; ++j) town.GetHazard(j)->SetRatio(0.1f, 1.0f);
    for (int c = 0; c < 4; ++c)
        for (int id = 0; id < 9; ++id) town.GetPopulation(c)->GetHazard(id)->SetRatio(0.1f, 1.0f);
    town.GetHazard(HZ_Trade)->SetRatio(1.0f, 0.0f); // N/A stays N/A
    town.PeakResidents = 40;
    ApplyYoungTownFloor(&town);
    EXPECT_EQ(town.GetHazard(HZ_Food)->Level(), LevelFair);
    // The floor sets level and ratio separately: FAIR comes with 0.7, a ratio that LevelOfRatio
    // would rate as POOR.
    EXPECT_FLOAT_EQ(town.GetHazard(HZ_Food)->Ratio(), 0.7f);
    EXPECT_EQ(town.GetPopulation(PopCitizens)->GetHazard(HZ_Food)->Level(), LevelFair);
    // The floor lifts the Citizens' Food but leaves the Slaves' at AWFUL.
    EXPECT_EQ(town.GetPopulation(PopSlaves)->GetHazard(HZ_Food)->Level(), LevelAwful);
    EXPECT_EQ(town.GetHazard(HZ_Trade)->Level(), LevelNA);

    // With P = 120: Food (b 0) gets no floor beyond 200? 120 < 200: level 1, ratio 0.4;
    // Repairs (b 50 - 150 = -100): 120 >= -100 + 200, no floor.
    Town older;
    for (int j = 0; j < TownHazardCount; ++j) older.GetHazard(j)->SetRatio(0.1f, 1.0f);
    older.PeakResidents = 120;
    ApplyYoungTownFloor(&older);
    EXPECT_EQ(older.GetHazard(HZ_Food)->Level(), LevelPoor);
    EXPECT_FLOAT_EQ(older.GetHazard(HZ_Food)->Ratio(), 0.4f);
    EXPECT_EQ(older.GetHazard(HZ_Popularity)->Level(), LevelFair); // b 70: 120 < 170
    EXPECT_EQ(older.GetHazard(HZ_Repairs)->Level(), LevelAwful);
}

} // namespace
