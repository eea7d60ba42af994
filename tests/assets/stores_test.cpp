// Actor profiles with inheritance and diff-writing; the texture store.
#include "assets_fixture.h"

namespace {

// Calls Write on the object itself, so the result holds its statements without the class-name line
// or the closing brace. The depth is dropped, so comparisons don't depend on nesting. Each view is
// copied into a string because the vector outlives the callback.
std::vector<std::string> Statements(CUberFile& object) {
    std::vector<std::string> lines;
    UbfTextWriter writer([&](std::string_view l, int) { lines.emplace_back(l); }, false);
    object.Write(writer);
    return lines;
}

TEST_F(AssetsTest, ProfileInheritsFromItsBaseAfterTheBaseProfileLine) {
    CActorProfileManager& profiles = *GetActorProfileManager();
    ReadBlock(
        "CActorProfileManager\n"
        "CActorProfile\nName Soldier\nModel Man\nSpeed 2.5\nDamage 4\nFaction 2\n}\n"
        "CActorProfile\nName Archer\nSpeed 9\nModel Early\nBaseProfile Soldier\nShootRange 12\n}\n"
        "}",
        profiles);
    const CActorProfile* archer = profiles.Find("Archer");
    ASSERT_NE(archer, nullptr);
    // Statements before the BaseProfile line are overwritten by the base's values.
    EXPECT_EQ(archer->Texts[CActorProfile::Model], "Man");
    // Archer's own Speed 9 came before its BaseProfile line and is lost, while ShootRange 12 came
    // after it and survives.
    EXPECT_FLOAT_EQ(archer->Speed, 2.5f);
    EXPECT_FLOAT_EQ(archer->Damage, 4.0f);
    EXPECT_EQ(archer->Faction, 2);
    EXPECT_FLOAT_EQ(archer->ShootRange, 12.0f);
    // The Name line also precedes BaseProfile, yet it stays: the copy from the base leaves the
    // profile's own name alone.
    EXPECT_EQ(archer->Name, "Archer");
    EXPECT_EQ(archer->Texts[CActorProfile::BaseProfile], "Soldier");
    EXPECT_EQ(profiles.Find("Nobody"), nullptr);
}

// Empty texts such as Orphan's Model produce no line even without a base to compare with, whereas
// zero numbers are written out.
TEST_F(AssetsTest, ProfileWritesOnlyWhatDiffersFromItsBase) {
    CActorProfileManager& profiles = *GetActorProfileManager();
    ReadBlock(
        "CActorProfileManager\n"
        "CActorProfile\nName Soldier\nModel Man\nSpeed 2.5\nFaction 2\n}\n"
        "CActorProfile\nName Archer\nBaseProfile Soldier\nShootRange 12\n}\n"
        "CActorProfile\nName Orphan\nBaseProfile Missing\nSpeed 1\n}\n"
        "}",
        profiles);
    // Speed 2.5 and Faction 2 were inherited and still equal Soldier's, so they are omitted.
    // BaseProfile has to come before the differing values, since reading that line overwrites
    // whatever was set earlier.
    EXPECT_EQ(Statements(*profiles.GetAt(1)),
              (std::vector<std::string>{"Name Archer", "BaseProfile Soldier", "ShootRange 12"}));
    // A base that names no profile copies nothing, and everything is written.
    EXPECT_EQ(Statements(*profiles.GetAt(2)),
              (std::vector<std::string>{"Name Orphan", "BaseProfile Missing", "ShootRange 0",
                                        "Speed 1", "Damage 0", "Faction 0"}));
}

TEST_F(AssetsTest, ProfileStatements) {
    struct Case {
        const char* line;
        int faction;
        const char* equipment;
    } cases[] = {
        {"Faction 300", 44, ""}, // the low byte
        {"Faction -1", 255, ""},
        {"Equipment Sword and Shield", 0, "Sword and Shield"},
        {"Equipment", 0, ""},
    };
    for (const Case& c : cases) {
        // A new profile for each row keeps one row's values from reaching the next. Faction keeps
        // 300 - 256 = 44, and Equipment keeps all the words after the keyword, unlike Name, which
        // takes one.
        CActorProfile profile(GetActorProfileManager());
        std::string text = std::string(c.line) + "\n}";
        ReadStatements(text, profile);
        EXPECT_EQ(profile.Faction, c.faction) << c.line;
        EXPECT_EQ(profile.Texts[CActorProfile::Equipment], c.equipment) << c.line;
    }
}

TEST_F(AssetsTest, TexturesLoadTheirPictureFromTheAssetFolder) {
    CTextureManager& textures = *GetTextureManager();
    ReadBlock("CTextureManager\nCTexture\nName Rock\n}\nCTexture\nName Rock\n}\nCTexture\n}\n}",
              textures);
    // Textures with equal names stay separate entries; only their picture slot is shared.
    ASSERT_EQ(textures.Count(), 3);
    EXPECT_EQ(textures.GetAt(0)->ImagePath, ".\\UBF\\Rock.BMP");
    // The same picture twice is the same slot; an unnamed texture keeps its empty name.
    EXPECT_EQ(textures.GetAt(0)->Slot, textures.GetAt(1)->Slot);
    EXPECT_EQ(textures.GetAt(2)->Name, "");
    EXPECT_EQ(textures.FindIndex("Rock"), 0);
    // An unknown name gives 0, which is also the index of the first texture, so the result alone
    // can't tell a caller whether the name exists.
    EXPECT_EQ(textures.FindIndex("Sand"), 0);
    EXPECT_EQ(Statements(*textures.GetAt(0)), (std::vector<std::string>{"Name Rock"}));
}

TEST_F(AssetsTest, StoresAddNewObjects) {
    CActorProfileManager& profiles = *GetActorProfileManager();
    EXPECT_EQ(profiles.AddNew(), 0);
    EXPECT_EQ(profiles.AddNew(), 1);
    EXPECT_EQ(profiles.Count(), 2);
    // Lines that do not open an object of the store create nothing.
    ReadBlock("CActorProfileManager\nCModel\nName X\n}\n}", profiles);
    // Reading a store's block replaces its contents, so the two profiles added above are gone and
    // the CModel lines put nothing in their place.
    EXPECT_EQ(profiles.Count(), 0);
}

} // namespace
