// The tuning tables: one CSV file loaded into a table of a fresh library and read back by rows.
#include "core/data_table.h"
#include "core/name_registry.h"
#include "core/pak_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzz::WriteInput("Fuzz.csv", data, size);
    CSLibrary library{CSLibrary::Empty{}};
    CSTable* table = library.GetOrCreate(GetStringRegistry().Intern("Fuzz"));
    if (!table) return 0;
    if (PakHandle h = PakOpenDisk(path.string())) {
        CsvLoader(*table, "Fuzz").LoadFrom(h);
        PakClose(h);
    }
    CTableView view("Fuzz");
    for (int i = 0; i < view.Count(); ++i)
        if (CSTable* row = view.Row(i)) {
            row->GetInt("Index");
            row->GetFloat("Cost");
            row->GetText("Name");
        }
    return 0;
}
