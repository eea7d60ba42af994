// The saved records of battles and of diplomacy, each loaded as a saved game loads it (read, then
// the reference pass). The first byte picks the record: a battle with its sides, or the
// diplomacy state with its pool.
#include <memory>

#include "core/sarc.h"
#include "fuzz_support.h"
#include "world/battle.h"
#include "world/diplomacy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto archive = SArc::ForMemoryLoad(fuzz::Bytes(data + 1, size - 1));
    SArc& ar = *archive;
    if (data[0] % 2 == 0) {
        auto battle = std::make_unique<Battle>();
        battle->Serialize(ar);
        if (ar.Failed()) return 0;
        ar.SetFixUp(true);
        battle->SerializeReferences(ar);
        (void)battle->GetReportText();
    } else {
        Diplomacy diplomacy;
        diplomacy.Serialize(ar);
        if (!ar.Failed()) (void)diplomacy.NextRandom();
    }
    return 0;
}
