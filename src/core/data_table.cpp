/*
 * Loads CSV files into nested tables and serves their rows by index. A library is a table of
 * tables: the file name leads to a table, the first cell of a line to a row, and the header cell
 * to a value, each key made by interning the text. CsvLoader reads cells one at a time, types them
 * and stores them in the row. The views cache row pointers on first use, so they have to be
 * forgotten whenever the library gains rows or goes away.
 */
#include "core/data_table.h"

#include <locale.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/name_registry.h"

namespace {

// The library made last, not owned.
CSLibrary* g_library = nullptr;

const boost::any& EmptyValue() {
    // One shared empty value lets Get return a reference even when the key is missing.
    static const boost::any empty;
    return empty;
}

// Numbers in the tables are written with "." whatever the user's locale says.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables

CSTable::~CSTable() {
    // A nested table is held as a raw pointer inside the value and belongs to the table around it.
    // Copying such a value copies only the pointer, not the ownership.
    for (auto& [key, value] : *this)
        if (auto* t = boost::any_cast<CSTable*>(&value)) delete *t;
}

const boost::any& CSTable::Get(uint32_t key) const {
    auto it = find(key);
    return it == end() ? EmptyValue() : it->second;
}

const boost::any& CSTable::Get(std::string_view column) const {
    // Interning gives the same key the loader stored for the header cell.
    return Get(GetStringRegistry().Intern(column));
}

// Returns null when the key already holds a plain value, which is left as it is; callers have to
// test for that.
CSTable* CSTable::GetOrCreate(uint32_t key) {
    auto it = find(key);
    if (it == end()) {
        auto* t = new CSTable;
        emplace(key, boost::any(t));
        return t;
    }
    auto* t = boost::any_cast<CSTable*>(&it->second);
    return t ? *t : nullptr;
}

CSTable* CSTable::GetTable(uint32_t key) const {
    auto it = find(key);
    if (it == end()) return nullptr;
    auto* t = boost::any_cast<CSTable*>(&it->second);
    return t ? *t : nullptr;
}

void CSTable::Set(uint32_t key, boost::any value) {
    auto it = find(key);
    if (it == end()) {
        emplace(key, std::move(value));
        return;
    }
    // The old nested table is deleted before its pointer is overwritten, so pointers to it or its
    // rows end here.
    if (auto* t = boost::any_cast<CSTable*>(&it->second)) delete *t;
    it->second = std::move(value);
}

int CSTable::GetInt(std::string_view column) const { return AnyAsInt(Get(column)); }
float CSTable::GetFloat(std::string_view column) const { return AnyAsFloat(Get(column)); }
uint32_t CSTable::GetHash(std::string_view column) const { return AnyAsHash(Get(column)); }
const std::string& CSTable::GetText(std::string_view column) const {
    return GetStringRegistry().Name(GetHash(column));
}

void VisitTables(const CSTable& table, CVisitor<CSTable>& visitor) {
    table.VisitTables([&](uint32_t key, CSTable& t) { visitor.Visit(key, t); });
}

// No conversion from float: a cell "2.0" is stored as a float and reads as 0 here, while
// AnyAsFloat accepts both "2.0" and "2". A missing column reads as 0 as well.
int AnyAsInt(const boost::any& value) {
    if (auto* i = boost::any_cast<int32_t>(&value)) return *i;
    return 0;
}

float AnyAsFloat(const boost::any& value) {
    if (auto* f = boost::any_cast<float>(&value)) return *f;
    if (auto* i = boost::any_cast<int32_t>(&value)) return static_cast<float>(*i);
    return 0.0f;
}

uint32_t AnyAsHash(const boost::any& value) {
    if (auto* h = boost::any_cast<uint32_t>(&value)) return *h;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// CSV reading

int ReadCsvCell(PakHandle h, std::string& out) {
    // Commas inside quotes belong to the cell: the line "a,b",5 with its quotes gives a,b and then
    // 5. The quotes are collected with the text and the outer pair is cut off at the end.
    std::string cell;
    bool quoted = false;
    int flags = 0;
    for (;;) {
        int c = PakGetc(h);
        if (c == EOF) {
            // The end of the file also ends the row, so loops that wait only for the row's end
            // stop too.
            flags |= kCsvRowEnded | kCsvFileEnded;
            break;
        }
        if (c == '\r') continue;
        if (c == '\n') { // ends the row even inside quotes: a cell never spans lines
            flags |= kCsvRowEnded;
            break;
        }
        if (c == ',' && !quoted) break;
        if (c == '"') quoted = !quoted;
        cell.push_back(static_cast<char>(c));
    }
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
    // An empty cell, also one written as two quotes, leaves out untouched; callers clear it first
    // or test the flag.
    if (!cell.empty()) {
        flags |= kCsvCellNotEmpty;
        out = std::move(cell);
    }
    return flags;
}

// The first form that fits decides the type: "1.5" becomes a float, "12" an integer and "Wood" the
// hash of its interned text. "12px" becomes 12 and sets trailing. "v1.2" has a point but does not
// start as a number, so it falls through to the hash.
boost::any TypeCsvCell(const std::string& text, bool* trailing, bool* clamped) {
    if (trailing) *trailing = false;
    if (clamped) *clamped = false;
    const char* s = text.c_str();
    char* stop = nullptr;

    if (text.find('.') != std::string::npos) {
        // strtod_l sets errno only on an error, so an old value has to be cleared before the test
        // below.
        errno = 0;
        double d = strtod_l(s, &stop, CLocale());
        if (stop != s) {
            const bool range = errno == ERANGE;
            if (trailing) *trailing = *stop != '\0';
            float f;
            // Covers numbers too big for a double as well as those that fit a double but not a
            // float: "1.0e39" becomes FLT_MAX. Casting such a double directly would be undefined.
            if ((range && std::isinf(d)) || (std::isfinite(d) && std::fabs(d) > FLT_MAX)) {
                f = d > 0 ? FLT_MAX : -FLT_MAX;
                if (clamped) *clamped = true;
            } else {
                f = static_cast<float>(d); // an underflow gives 0 or a tiny value: harmless
            }
            return boost::any(f);
        }
    }

    // Like "%d": optional white space and sign, then decimal digits. Never overflows.
    const char* p = s;
    while (IsCSpace(*p)) ++p;
    const char* digits = p;
    if (*digits == '+' || *digits == '-') ++digits;
    // With a digit assured, strtoll cannot fail to convert, so stop lies behind the number.
    if (*digits >= '0' && *digits <= '9') {
        errno = 0;
        long long v = std::strtoll(s, &stop, 10);
        bool over = errno == ERANGE;
        // The value is held in 64 bits until it is clamped: "3000000000" becomes 2147483647.
        if (v > INT32_MAX) v = INT32_MAX, over = true;
        if (v < INT32_MIN) v = INT32_MIN, over = true;
        if (clamped) *clamped = over;
        if (trailing) *trailing = *stop != '\0';
        return boost::any(static_cast<int32_t>(v));
    }
    return boost::any(GetStringRegistry().Intern(text));
}

boost::any CsvLoader::TypeCell(const std::string& text, const std::string& rowKey,
                               size_t column) const {
    bool trailing = false, clamped = false;
    boost::any v = TypeCsvCell(text, &trailing, &clamped);
    // One warning per cell; when both flags are set, the message names the clamping.
    if (trailing || clamped) {
        const std::string& col =
            column < columns_.size() ? GetStringRegistry().Name(columns_[column]) : std::string();
        std::fprintf(stderr, "warning: table %s, row %s, column %s: the number \"%s\" %s\n",
                     tableName_.empty() ? "?" : tableName_.c_str(), rowKey.c_str(), col.c_str(),
                     text.c_str(),
                     clamped ? "is out of range and was clamped"
                             : "has trailing characters that were ignored");
    }
    return v;
}

// The header's first cell must not be empty, but its text is not kept, so columns_[0] belongs to
// the second cell of a line. With the header "UID,Cost,Kind", the line "mill,120,Wood" gives row
// mill the integer 120 under Cost and a hash under Kind.
void CsvLoader::LoadFrom(PakHandle h) {
    CStringRegistry& names = GetStringRegistry();
    std::string cell;
    columns_.clear();

    int f = ReadCsvCell(h, cell);
    if (!(f & kCsvCellNotEmpty) || (f & kCsvFileEnded)) return;
    while (!(f & kCsvRowEnded)) {
        cell.clear();
        f = ReadCsvCell(h, cell);
        columns_.push_back(names.Intern((f & kCsvCellNotEmpty) ? cell : std::string()));
    }
    if (f & kCsvFileEnded) return;

    for (;;) {
        cell.clear();
        f = ReadCsvCell(h, cell);
        if (!(f & kCsvCellNotEmpty)) { // no key: the row is read and ignored (blank lines too)
            std::string skipped;
            while (!(f & kCsvRowEnded)) f = ReadCsvCell(h, skipped);
            if (f & kCsvFileEnded) break;
            continue;
        }
        const std::string rowKey = cell;
        // A repeated row key continues the same row: later cells replace earlier ones and empty
        // cells leave them standing.
        CSTable* row = table_.GetOrCreate(names.Intern(rowKey));
        size_t column = 0;
        while (!(f & kCsvRowEnded)) {
            cell.clear();
            f = ReadCsvCell(h, cell);
            // Cells beyond the header, or under a column whose key is 0, are read but not stored.
            // The line is read to its end even without a row, so the next one starts at its key.
            if ((f & kCsvCellNotEmpty) && row && column < columns_.size() && columns_[column] != 0)
                row->Set(columns_[column], TypeCell(cell, rowKey, column));
            ++column;
        }
        // Tested after the row is stored, so a last line without a line break still counts.
        if (f & kCsvFileEnded) break;
    }
}

bool CsvLoader::Load(const std::string& name) {
    if (tableName_.empty()) tableName_ = name;
    // A file that cannot be opened leaves the table as it was.
    PakHandle h = PakOpen(name + ".csv", "r");
    if (!h) return false;
    LoadFrom(h);
    PakClose(h);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Library and views

CSLibrary::CSLibrary() : CSLibrary(Empty{}) {
    // The delegated constructor has already made this the current library. A failed load is not
    // fatal: the table exists by then and is just empty.
    for (const char* name : {"Buildings", "Goods", "MissionTech", "TechTree"}) LoadTable(name);
}

CSLibrary::CSLibrary(Empty) {
    g_library = this;
    ForgetTableViews();
}

CSLibrary::~CSLibrary() {
    // A newer library may have replaced this one as the current library and must stay so.
    if (g_library == this) g_library = nullptr;
    ForgetTableViews(); // views point into this library's tables
}

bool CSLibrary::LoadTable(const std::string& name) {
    // Loading the same name again adds to the existing table instead of replacing it.
    CSTable* table = GetOrCreate(GetStringRegistry().Intern(name));
    if (!table) return false;
    CsvLoader loader(*table, name);
    const bool loaded = loader.Load(name);
    // A view built earlier would miss the rows just added.
    ForgetTableViews();
    return loaded;
}

CSLibrary* GetLibrary() { return g_library; }

void CTableView::Build() {
    rows_.clear();
    // Set even when there is no library, so the view then stays empty until it is forgotten.
    built_ = true;
    CSLibrary* lib = GetLibrary();
    if (!lib) return;
    // A table not loaded yet is created empty here, so asking for its rows is no error.
    CSTable* table = lib->GetOrCreate(GetStringRegistry().Intern(tableName_));
    if (!table) return;
    constexpr uint32_t kUid = NameHash("UID");
    table->VisitTables([&](uint32_t key, CSTable& row) {
        // A row keyed "UID" repeats the heading and is no data, so it gets no index.
        if (key != kUid) rows_.push_back(&row);
    });
}

int CTableView::Count() {
    if (!built_) Build();
    return static_cast<int>(rows_.size());
}

CSTable* CTableView::Row(int i) {
    if (!built_) Build();
    if (i < 0 || i >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<size_t>(i)];
}

// Defines the view and its two row functions for one table. The static inside the function is
// built on the first call, so the views do not depend on the order in which globals are
// initialised.
#define KELV_TABLE_VIEW(Name, Text)                       \
    CTableView& Name##View() {                            \
        static CTableView view(Text);                     \
        return view;                                      \
    }                                                     \
    int Name##RowCount() { return Name##View().Count(); } \
    CSTable* Name##Row(int i) { return Name##View().Row(i); }

KELV_TABLE_VIEW(Buildings, "Buildings")
KELV_TABLE_VIEW(Goods, "Goods")
KELV_TABLE_VIEW(MissionTech, "MissionTech")
KELV_TABLE_VIEW(TechTree, "TechTree")
#undef KELV_TABLE_VIEW

void ForgetTableViews() {
    // Every view made by the macro needs its line here; one left out would keep row pointers into
    // tables that may be gone.
    BuildingsView().Forget();
    GoodsView().Forget();
    MissionTechView().Forget();
    TechTreeView().Forget();
}
