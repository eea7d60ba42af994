// The keyword text: line cutting, blocks, the root's dispatch and the named objects' statements.
#include <cstring>

#include "assets_fixture.h"

namespace {

class CountingObject : public CNamedObject {
public:
    const char* GetClassName() const override { return "Counting"; }
    bool ParseLine(UbfTextReader& reader, char* line) override {
        lines.push_back(line);
        return CNamedObject::ParseLine(reader, line);
    }
    std::vector<std::string> lines;
};

TEST(UbfReader, CutsLinesInPlace) {
    // Leading tabs skipped, a CR ends the line and hides what follows it, LF and the end both end
    // a line, and the reader never runs past the terminating NUL.
    char text[] = "\t\tName  Rock\r\nsecond\rhidden\n\nlast";
    UbfTextReader reader(text);
    EXPECT_STREQ(reader.ReadLine(), "Name  Rock");
    EXPECT_STREQ(reader.ReadLine(), "second");
    EXPECT_STREQ(reader.ReadLine(), "");
    EXPECT_STREQ(reader.ReadLine(), "last");
    EXPECT_EQ(reader.ReadLine(), nullptr);
    EXPECT_EQ(reader.ReadLine(), nullptr);
}

TEST(UbfReader, NameStatement) {
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"\t\tName  Rock\r\n}", "Rock"}, // tabs, blanks before the word, CR LF
        {"Name\n}", "NoName"},           // no word
        {"Name Two Words\n}", "Two"},    // the first word only
        {"Other 1\n}", "Unnamed"},       // no Name statement at all
        {"name Lower\n}", "Unnamed"},    // keywords are case-sensitive
    };
    for (const Case& c : cases) {
        CountingObject object;
        std::string text = c.text;
        UbfTextReader reader(text.data());
        reader.ReadObject(object);
        EXPECT_EQ(object.Name, c.name) << c.text;
    }
}

TEST(UbfReader, LongNamesAreCutAndReportedByStrictReaders) {
    std::string text = "Name " + std::string(300, 'a') + "\n}";
    CountingObject lenient;
    std::string copy = text;
    UbfTextReader reader(copy.data());
    reader.ReadObject(lenient);
    EXPECT_EQ(lenient.Name.size(), 255u);
    EXPECT_FALSE(reader.Failed());

    CountingObject strict;
    UbfTextReader strictReader(text.data(), true);
    strictReader.ReadObject(strict);
    EXPECT_TRUE(strictReader.Failed());
    EXPECT_NE(strictReader.Error().find("line 1"), std::string::npos);
}

TEST(UbfReader, ClosingLineAtAnyDepthAndMissingClosingLine) {
    CountingObject object;
    std::string text = "a\n\t\t\t}\nafter";
    UbfTextReader reader(text.data());
    reader.ReadObject(object);
    EXPECT_EQ(object.lines, (std::vector<std::string>{"a"}));
    EXPECT_STREQ(reader.ReadLine(), "after");

    CountingObject open;
    std::string unclosed = "a\nb";
    UbfTextReader reader2(unclosed.data());
    reader2.ReadObject(open);
    EXPECT_EQ(open.lines.size(), 2u);
    EXPECT_TRUE(reader2.MissedClosingLine());
    EXPECT_EQ(open.Name, "Unnamed");
}

TEST(UbfWriter, PlainWriterDiscardsAndFileWriterAddsBlockLines) {
    CountingObject object;
    object.Name = "Rock";
    UbfTextWriter plain;
    plain.WriteObject(object); // nothing to see, nothing to crash
    EXPECT_EQ(plain.Depth(), 0);

    std::vector<std::pair<std::string, int>> lines;
    UbfTextWriter writer([&](std::string_view l, int d) { lines.emplace_back(std::string(l), d); },
                         true);
    writer.WriteObject(object);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Counting", 0}, {"Name Rock", 1}, {"}", 0}};
    EXPECT_EQ(lines, expected);
}

TEST_F(AssetsTest, RootCreatesStoresInOrder) {
    ASSERT_EQ(GetWorld(), world);
    std::vector<std::string> names;
    for (CCoreUBF* store : world->Stores()) names.push_back(store->Owner().GetClassName());
    EXPECT_EQ(names,
              (std::vector<std::string>{"CTextureManager", "CActorProfileManager", "CModelBuilder",
                                        "CSkeletonBuilder", "CAnimBuilder"}));
    EXPECT_NE(GetUVEditor(), nullptr);
    EXPECT_NE(GetNeighbourTable(), nullptr);
}

TEST_F(AssetsTest, RootDispatchesBlocksByPrefix) {
    // A word that merely begins with a store's class name still opens that store; a block no store
    // knows is not read, so its lines fall to the enclosing block.
    std::string text =
        "CTextureManagerPlus\n\tCTexture\n\t\tName Rock\n\t}\n}\n"
        "CUnknownStore\n"
        "CActorProfileManager\n\tCActorProfile\n\t\tName Guard\n\t}\n}\n";
    UbfTextReader reader(text.data());
    int opened = 0;
    while (char* line = reader.ReadLine())
        if (world->ParseLine(reader, line)) ++opened;
    EXPECT_EQ(opened, 2);
    ASSERT_EQ(GetTextureManager()->Count(), 1);
    EXPECT_EQ(GetTextureManager()->GetAt(0)->Name, "Rock");
    ASSERT_NE(GetActorProfileManager()->Find("Guard"), nullptr);
}

TEST_F(AssetsTest, ReadingAStoreTwiceKeepsOnlyTheSecondBlock) {
    CTextureManager& textures = *GetTextureManager();
    ReadBlock("CTextureManager\nCTexture\nName A\n}\nCTexture\nName B\n}\n}", textures);
    ReadBlock("CTextureManager\nCTexture\nName C\n}\n}", textures);
    ASSERT_EQ(textures.Count(), 1);
    EXPECT_EQ(textures.GetAt(0)->Name, "C");
    EXPECT_EQ(textures.GetAt(1), nullptr);
    EXPECT_EQ(textures.GetAt(-1), nullptr);
}

} // namespace
