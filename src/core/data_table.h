#pragma once
#include <boost/any.hpp>
#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/pak_file.h"

// The four tuning tables ("Buildings", "Goods", "MissionTech", "TechTree", read from
// "<name>.csv") loaded into a tree of keyed tables: library -> file tables -> rows -> cells.
// Every key is a name hash (core/name_registry.h). A cell holds a float, an int32_t, a uint32_t
// name hash (a text cell) or, in the library and the file tables, an owned CSTable*.

class CHashMap : public std::map<uint32_t, boost::any> {
public:
    virtual ~CHashMap() = default;
};

class CSTable : public CHashMap {
public:
    CSTable() = default;
    ~CSTable() override; // deletes the sub-tables it holds
    CSTable(const CSTable&) = delete;
    CSTable& operator=(const CSTable&) = delete;

    // The value under key, or a shared empty value.
    const boost::any& Get(uint32_t key) const;
    const boost::any& Get(std::string_view column) const; // interns the column name
    // The sub-table under key; an empty one is entered when the key is absent. A key that holds a
    // cell value instead yields null.
    CSTable* GetOrCreate(uint32_t key);
    // The sub-table under key, or null.
    CSTable* GetTable(uint32_t key) const;
    // Stores a cell value, deleting a sub-table it replaces.
    void Set(uint32_t key, boost::any value);

    // The same with a visitor object (CVisitor below).
    template <class V>
    requires requires(V& v, uint32_t k, CSTable& t) { v.Visit(k, t); }
    void VisitTables(V& visitor) const {
        VisitTables([&visitor](uint32_t key, CSTable& t) { visitor.Visit(key, t); });
    }

    // Typed reads of a cell by column name (see AnyAsInt and friends).
    int GetInt(std::string_view column) const;
    float GetFloat(std::string_view column) const;
    uint32_t GetHash(std::string_view column) const;
    const std::string& GetText(std::string_view column) const; // the text of a text cell, else ""

    // Calls fn(key, table) for every entry holding a sub-table, in ascending key order.
    template <class Fn>
    requires std::invocable<Fn&, uint32_t, CSTable&>
    void VisitTables(Fn&& fn) const {
        for (const auto& [key, value] : *this)
            if (auto* t = boost::any_cast<CSTable*>(&value)) fn(key, **t);
    }
};

// Visitors of (key, table) pairs.
template <class T>
class CVisitor {
public:
    virtual ~CVisitor() = default;
    virtual void Visit(uint32_t key, T& table) = 0;
};

template <class T>
class CVFnSV : public CVisitor<T> {
public:
    using Fn = void (*)(uint32_t key, T& table);
    explicit CVFnSV(Fn fn) : fn_(fn) {}
    void Visit(uint32_t key, T& table) override { fn_(key, table); }

private:
    Fn fn_;
};

// Calls visitor.Visit for every sub-table of table, in ascending key order.
void VisitTables(const CSTable& table, CVisitor<CSTable>& visitor);

int AnyAsInt(const boost::any& value);       // an int, else 0
float AnyAsFloat(const boost::any& value);   // a float, an int converted, else 0
uint32_t AnyAsHash(const boost::any& value); // a text hash, else 0 (the empty text)

// Flags returned by ReadCsvCell.
enum CsvCellFlags : int { kCsvCellNotEmpty = 1, kCsvRowEnded = 2, kCsvFileEnded = 4 };

// Reads one cell with PakGetc. CR is dropped everywhere, LF ends the cell and the row (inside
// quotes too), a comma outside quotes ends the cell, every double quote toggles "inside quotes"
// and is kept; a cell of two or more characters that starts and ends with a quote loses those
// two. out is replaced only when the cell is not empty.
int ReadCsvCell(PakHandle h, std::string& out);

// The state of one table load.
class CsvLoader {
public:
    explicit CsvLoader(CSTable& fileTable, std::string tableName = {})
        : table_(fileTable), tableName_(std::move(tableName)) {}
    // Loads "<name>.csv" through PakOpen; false when the file is absent.
    bool Load(const std::string& name);
    // Loads from an already open handle (not closed here).
    void LoadFrom(PakHandle h);

private:
    boost::any TypeCell(const std::string& text, const std::string& rowKey, size_t column) const;

    CSTable& table_;
    std::string tableName_;
    std::vector<uint32_t> columns_;
};

// Types one cell's text: float when it holds "." and reads as a number, else int when it reads as
// one, else the interned text. Numbers are read in the C locale and integers never overflow (they
// are clamped). *trailing is set when a number was read with characters left after it.
boost::any TypeCsvCell(const std::string& text, bool* trailing = nullptr, bool* clamped = nullptr);

class CSLibrary : public CSTable {
public:
    // Registers itself as the library and loads the four tables in this order.
    CSLibrary();
    // An empty library, registered, loading nothing (tests load their own tables).
    struct Empty {};
    explicit CSLibrary(Empty);
    ~CSLibrary() override; // clears the registration and forgets every view

    // Fetches (creating) the file table of name and loads "<name>.csv" into it.
    bool LoadTable(const std::string& name);
};

// The registered library, or null before start-up state 1 and after shutdown.
CSLibrary* GetLibrary();

// The rows of one file table in ascending order of their key hash, leaving out the row "UID".
class CTableView {
public:
    explicit CTableView(std::string tableName) : tableName_(std::move(tableName)) {}
    int Count();
    CSTable* Row(int i); // null outside 0 <= i < Count()
    void Forget() {
        built_ = false;
        rows_.clear();
    }

private:
    void Build();

    std::string tableName_;
    std::vector<CSTable*> rows_;
    bool built_ = false;
};

CTableView& BuildingsView();
int BuildingsRowCount();
CSTable* BuildingsRow(int i);
CTableView& GoodsView();
int GoodsRowCount();
CSTable* GoodsRow(int i);
CTableView& MissionTechView();
int MissionTechRowCount();
CSTable* MissionTechRow(int i);
CTableView& TechTreeView();
int TechTreeRowCount();
CSTable* TechTreeRow(int i);

// Forgets the four views (they are rebuilt on next use); done whenever a library comes or goes.
void ForgetTableViews();
