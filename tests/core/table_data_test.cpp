/*
 * Follows CSV text from single cells to loaded tables: splitting and its flags, the choice of
 * float, integer or name hash for a cell, then rows, columns and row views. The cell and typing
 * tests call free functions on in-memory text. The table tests write a CSV file through the
 * fixture, load it into a library and find rows by the hash of their key. The row views take no
 * library argument, so they answer for whichever library is current and must follow both later
 * loads and its destruction.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/data_table.h"
#include "core/name_registry.h"
#include "pak_fixture.h"

using namespace pak_test;

namespace {

// All cells ReadCsvCell gives for some text, each as (text, flags).
std::vector<std::pair<std::string, int>> Cells(const std::string& text) {
    std::vector<std::pair<std::string, int>> out;
    // fmemopen wants a writable buffer and keeps using it, so this copy has to outlive the handle.
    std::string copy = text;
    // fmemopen may refuse a size of zero, so empty text is read from an empty temporary file
    // instead.
    std::FILE* f = copy.empty() ? std::tmpfile() : ::fmemopen(copy.data(), copy.size(), "r");
    PakHandle h = PakFromStream(f);
    // The bound turns a reader that never reports the end of the file into a failed comparison
    // instead of a hang.
    for (int guard = 0; guard < 100; ++guard) {
        // A marker in the output shows up in the result if a cell is flagged as not empty but its
        // text was never written.
        std::string cell = "<unchanged>";
        int flags = ReadCsvCell(h, cell);
        out.emplace_back(flags & kCsvCellNotEmpty ? cell : std::string(), flags);
        if (flags & kCsvFileEnded) break;
    }
    PakClose(h);
    return out;
}

TEST(CsvDialect, CellsAndFlags) {
    // The end of the file also ends its row, so FE carries both bits. In "a,b\nc", b gets NE | RE
    // from the line feed and c gets NE | FE.
    const int NE = kCsvCellNotEmpty, RE = kCsvRowEnded, FE = kCsvFileEnded | kCsvRowEnded;
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, int>> cells;
    } cases[] = {
        {"a,b\nc", {{"a", NE}, {"b", NE | RE}, {"c", NE | FE}}},
        {"a,,b\n", {{"a", NE}, {"", 0}, {"b", NE | RE}, {"", FE}}},
        {"a\r\nb\r", {{"a", NE | RE}, {"b", NE | FE}}},             // CR dropped
        {"\"x,y\",z", {{"x,y", NE}, {"z", NE | FE}}},               // quotes protect commas
        {"\"a\"\"b\"", {{"a\"\"b", NE | FE}}},                      // doubled quotes stay doubled
        {"say \"hi\" now", {{"say \"hi\" now", NE | FE}}},          // inner quotes kept
        {"\"open\nnext", {{"\"open", NE | RE}, {"next", NE | FE}}}, // LF ends a row inside quotes
        {"\"\",x", {{"", 0}, {"x", NE | FE}}},                      // "" is an empty cell
        {"\"", {{"\"", NE | FE}}},                                  // a lone quote stays
        {"\"a\r\"", {{"a", NE | FE}}},                              // CR dropped inside quotes
        {"", {{"", FE}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Cells(c.text), c.cells) << c.text;
}

TEST(CsvDialect, OutputIsReplacedOnlyByNonEmptyCells) {
    std::string text = ",x";
    PakHandle h = PakFromStream(::fmemopen(text.data(), text.size(), "r"));
    std::string cell = "kept";
    // The comma ends an empty cell but neither the row nor the file, so no flag is set.
    EXPECT_EQ(ReadCsvCell(h, cell), 0);
    EXPECT_EQ(cell, "kept");
    PakClose(h);
}

// A number with a decimal point becomes a float, one without it an integer, and text that starts
// with no number a name hash. "1e5" has no point, so it reads as the integer 1 with "e5" left over
// as trailing characters. Values out of range stop at the limit of their type and set clamped.
TEST(CsvTyping, CellsBecomeFloatsIntsOrText) {
    enum Kind { F, I, T };
    struct Case {
        const char* text;
        Kind kind;
        // A double holds each int32_t and each float exactly, so one field serves both kinds; text
        // cases leave it unused.
        double value;
        bool trailing;
        bool clamped;
    } cases[] = {
        {"2.5", F, 2.5, false, false},
        {"-.5", F, -0.5, false, false},
        {"1.2.3", F, 1.2f, true, false},
        {"40", I, 40, false, false},
        {"-7", I, -7, false, false},
        {"12abc", I, 12, true, false},
        {"1e5", I, 1, true, false},
        {"1,000", I, 1, true, false},
        {"2147483647", I, INT_MAX, false, false},
        {"2147483648", I, INT_MAX, false, true},
        {"-99999999999999999999999", I, INT_MIN, false, true},
        {"1.0e300", F, FLT_MAX, false, true},
        {"-1.0e999", F, -FLT_MAX, false, true},
        {".", T, 0, false, false},
        {"abc", T, 0, false, false},
        {"Mine", T, 0, false, false},
    };
    for (const auto& c : cases) {
        // Both start as true so that the cases expecting false prove the function writes them.
        bool trailing = true, clamped = true;
        boost::any v = TypeCsvCell(c.text, &trailing, &clamped);
        switch (c.kind) {
            case F:
                // The pointer form gives null when the stored type differs, and the assertion then
                // stops the test before the value form below can throw. The match is exact: an
                // int32_t is not found as uint32_t, which keeps numbers and hashes apart.
                ASSERT_NE(boost::any_cast<float>(&v), nullptr) << c.text;
                EXPECT_FLOAT_EQ(boost::any_cast<float>(v), static_cast<float>(c.value)) << c.text;
                break;
            case I:
                ASSERT_NE(boost::any_cast<int32_t>(&v), nullptr) << c.text;
                EXPECT_EQ(boost::any_cast<int32_t>(v), static_cast<int32_t>(c.value)) << c.text;
                break;
            case T:
                ASSERT_NE(boost::any_cast<uint32_t>(&v), nullptr) << c.text;
                EXPECT_EQ(boost::any_cast<uint32_t>(v), NameHash(c.text)) << c.text;
                // Typing a text cell also registers its text, so the hash can be turned back into
                // the name.
                EXPECT_EQ(GetStringRegistry().Name(NameHash(c.text)), c.text);
                break;
        }
        EXPECT_EQ(trailing, c.trailing) << c.text;
        EXPECT_EQ(clamped, c.clamped) << c.text;
    }
}

TEST(CsvTyping, NumbersIgnoreTheUserLocale) {
    const char* comma[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char* set = nullptr;
    // setlocale returns null for a locale that is not installed, and the first one that succeeds
    // stays active for the parse below.
    for (const char* name : comma)
        if ((set = setlocale(LC_NUMERIC, name))) break;
    if (!set) GTEST_SKIP() << "no locale with a decimal comma is installed";
    boost::any v = TypeCsvCell("2.5");
    // The locale belongs to the whole process, so it is put back before the assertions; a failing
    // ASSERT returns at once and would leave it set for later tests.
    setlocale(LC_NUMERIC, "C");
    ASSERT_NE(boost::any_cast<float>(&v), nullptr);
    EXPECT_FLOAT_EQ(boost::any_cast<float>(v), 2.5f);
}

TEST(CsvTyping, TypedAccessors) {
    boost::any i = int32_t{3}, f = 3.0f, h = NameHash("Ore"), none;
    EXPECT_EQ(AnyAsFloat(i), 3.0f);
    // An integer reads as a float, but not the reverse: 3.0f gives 0 here, not 3. Any other
    // mismatch, and an empty value, gives zero too.
    EXPECT_EQ(AnyAsInt(f), 0);
    EXPECT_EQ(AnyAsInt(i), 3);
    EXPECT_EQ(AnyAsFloat(f), 3.0f);
    EXPECT_EQ(AnyAsHash(h), NameHash("Ore"));
    EXPECT_EQ(AnyAsHash(i), 0u);
    EXPECT_EQ(AnyAsInt(h), 0);
    EXPECT_EQ(AnyAsFloat(h), 0.0f);
    EXPECT_EQ(AnyAsInt(none), 0);
    EXPECT_EQ(AnyAsFloat(none), 0.0f);
    EXPECT_EQ(AnyAsHash(none), 0u);
}

// Tables are loaded from fixture files in the loc/ folder of a temporary pack set-up.
class Tables : public PakFixture {
protected:
    void SetUp() override {
        PakFixture::SetUp();
        UsePack({});
    }
    // The file name is lower case while the table is found by the hash of the name as given. A
    // failed load is only recorded, since ASSERT cannot be used in a function that returns a
    // value, so callers check the pointer.
    CSTable* Load(const std::string& name, const std::string& csv) {
        WriteLoc(LowerCaseName(name) + ".csv", csv);
        EXPECT_TRUE(lib_.LoadTable(name));
        return lib_.GetTable(NameHash(name));
    }
    // Passes a null table on as a null row, so a failed load shows up in the caller's own check.
    static CSTable* Row(CSTable* table, const char* key) {
        return table ? table->GetTable(NameHash(key)) : nullptr;
    }

    // Members are constructed before SetUp runs, so the library starts empty and tables are loaded
    // only once the folders exist.
    CSLibrary lib_{CSLibrary::Empty{}};
};

TEST_F(Tables, RowsCellsAndTheirTypes) {
    CSTable* t = Load("Goods",
                      "Index,Name,BasePrice,Note\n"
                      "0,Food,1.5,staple\n"
                      "X,,7\n"
                      "\"Quoted\",q,2,3,4,5\n" // cells past the last column are dropped
                      "\n"                     // blank lines are skipped
                      ",ignored,9\n"           // so is a row without key
                      "Last,end,3");           // no final line feed
    ASSERT_NE(t, nullptr);
    // The rows are 0, X, Quoted and Last.
    EXPECT_EQ(t->size(), 4u);
    CSTable* food = Row(t, "0");
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->GetText("Name"), "Food");
    EXPECT_FLOAT_EQ(food->GetFloat("BasePrice"), 1.5f);
    // The cell holds the float 1.5, which the integer accessor does not truncate to 1.
    EXPECT_EQ(food->GetInt("BasePrice"), 0);
    EXPECT_EQ(food->GetText("Note"), "staple");

    CSTable* x = Row(t, "X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->size(), 1u); // only Cost: the empty Name stores nothing
    EXPECT_EQ(x->GetInt("BasePrice"), 7);
    EXPECT_EQ(x->GetHash("Name"), 0u);

    CSTable* quoted = Row(t, "Quoted");
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(quoted->size(), 3u);
    // The outer quotes are removed before the key is hashed.
    EXPECT_EQ(Row(t, "\"Quoted\""), nullptr);
    ASSERT_NE(Row(t, "Last"), nullptr);
    EXPECT_EQ(Row(t, "Last")->GetInt("BasePrice"), 3);
}

TEST_F(Tables, ColumnsRowsAndKeysThatRepeat) {
    CSTable* t = Load("Buildings",
                      "Key,A,,A,B,\n"
                      "r,1,2,3,4,5\n"
                      "r,,,,9\n"                // a repeated key adds to the same row
                      "s,\"multi\nline\",8\n"); // a line feed inside quotes ends the row
    ASSERT_NE(t, nullptr);
    CSTable* r = Row(t, "r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetInt("A"), 3); // the rightmost of two same-named columns wins
    // The first r row stores 4 and the second replaces it with 9, while the second row's empty
    // cells leave A at 3.
    EXPECT_EQ(r->GetInt("B"), 9);
    EXPECT_EQ(r->size(), 2u); // cells of unnamed columns are dropped
    CSTable* s = Row(t, "s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetText("A"), "\"multi");
    // The rest of the broken cell starts the next row, and its quote then protects the comma.
    EXPECT_NE(Row(t, "line\",8"), nullptr);
}

TEST_F(Tables, HeadersThatLoadNothing) {
    struct Case {
        const char* csv;
        size_t rows;
    } cases[] = {
        {",Name,Cost\nX,a,1\n", 0}, // empty first header cell
        {"Key,Name,Cost", 0},       // the file ends in the header
        {"", 0},
        {"Key\nX,a,1\n", 1}, // a row without columns still exists, empty
    };
    int n = 0;
    for (const auto& c : cases) {
        // Loading a name again adds to its table, so each case needs a name of its own to get a
        // true row count.
        std::string name = "T" + std::to_string(n++);
        CSTable* t = Load(name, c.csv);
        ASSERT_NE(t, nullptr) << c.csv;
        EXPECT_EQ(t->size(), c.rows) << c.csv;
    }
    EXPECT_FALSE(lib_.LoadTable("Absent"));
    ASSERT_NE(lib_.GetTable(NameHash("Absent")), nullptr); // an empty table all the same
    EXPECT_TRUE(lib_.GetTable(NameHash("Absent"))->empty());
}

TEST_F(Tables, NumberCellsWithTrailingCharactersAreNamedInAWarning) {
    ::testing::internal::CaptureStderr();
    // The quotes keep "1,000" as one cell, and the integer then stops at the comma, giving 1.
    CSTable* t = Load("Goods", "Index,Name,BasePrice\n7,Gold,12abc\n8,Gems,\"1,000\"\n9,Fine,4\n");
    // Ends the capture before any check, so failure messages reach the real error stream.
    std::string printed = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Row(t, "7")->GetInt("BasePrice"), 12);
    EXPECT_EQ(Row(t, "8")->GetInt("BasePrice"), 1);
    EXPECT_NE(printed.find("Goods"), std::string::npos) << printed;
    EXPECT_NE(printed.find("row 7"), std::string::npos) << printed;
    EXPECT_NE(printed.find("row 8"), std::string::npos) << printed;
    EXPECT_NE(printed.find("BasePrice"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("row 9"), std::string::npos) << printed;
}

TEST_F(Tables, ViewsOrderRowsByKeyHashAndLeaveOutUid) {
    Load("TechTree", "Key,Cost\nZeta,1\nUID,0\nAlpha,2\nMid,3\n");
    ASSERT_EQ(TechTreeRowCount(), 3);
    std::vector<uint32_t> keys;
    CSTable* tech = lib_.GetTable(NameHash("TechTree"));
    for (auto& [key, value] : *tech)
        if (key != NameHash("UID")) keys.push_back(key);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TechTreeRow(i), tech->GetTable(keys[static_cast<size_t>(i)]));
    // Proves that the order compared above is ascending by hash and not the order of the file.
    for (int i = 1; i < 3; ++i)
        EXPECT_LT(keys[static_cast<size_t>(i - 1)], keys[static_cast<size_t>(i)]);
    EXPECT_NE(Row(tech, "UID"), nullptr); // in the table, not in the view
    EXPECT_EQ(TechTreeRow(3), nullptr);
    EXPECT_EQ(TechTreeRow(-1), nullptr);
    EXPECT_EQ(GoodsRowCount(), 0); // a table never loaded gives an empty view
}

TEST_F(Tables, AViewBuiltBeforeALoadSeesTheNewRows) {
    Load("Goods", "Index,Name\na,1\n");
    // Asking for the count builds the view, which the second load must then make out of date.
    ASSERT_EQ(GoodsRowCount(), 1);
    Load("Goods", "Index,Name\nb,2\nc,3\n"); // adds to the same file table
    EXPECT_EQ(GoodsRowCount(), 3);
    EXPECT_NE(GoodsRow(2), nullptr);
}

TEST_F(Tables, VisitorsSeeSubTablesInKeyOrder) {
    Load("Goods", "Index,Name\nb,1\na,2\nc,3\n");
    // The visitor's lambda captures nothing and can reach this vector only because it is static.
    // It outlives a run of the test, hence the clear.
    static std::vector<uint32_t> seen;
    seen.clear();
    CVFnSV<CSTable> visitor([](uint32_t key, CSTable&) { seen.push_back(key); });
    VisitTables(*lib_.GetTable(NameHash("Goods")), visitor);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    seen.clear();
    lib_.GetTable(NameHash("Goods"))->VisitTables(visitor);
    EXPECT_EQ(seen.size(), 3u);
    // The library itself holds only file tables, visited the same way.
    int tables = 0;
    // One call, not four, shows that the visit does not descend into the three rows of Goods.
    lib_.VisitTables([&](uint32_t, CSTable&) { ++tables; });
    EXPECT_EQ(tables, 1);
}

// Has no library member, so the test itself decides when a library exists.
class TableLibrary : public PakFixture {};

TEST_F(TableLibrary, ViewsForgetALibraryThatIsGone) {
    UsePack({});
    WriteLoc("goods.csv", "Index,Name\n0,Food\n1,Ore\n");
    {
        // The files must be written before this line, because the constructor reads them and makes
        // this library the current one.
        CSLibrary lib; // loads the four tables; only Goods exists here
        EXPECT_EQ(GetLibrary(), &lib);
        EXPECT_EQ(GoodsRowCount(), 2);
        EXPECT_EQ(BuildingsRowCount(), 0);
    }
    EXPECT_EQ(GetLibrary(), nullptr);
    // A view that kept its two rows would now point into the destroyed library.
    EXPECT_EQ(GoodsRowCount(), 0);
    EXPECT_EQ(GoodsRow(0), nullptr);
}

} // namespace
