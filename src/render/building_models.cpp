/*
 * Turns the model table into render items, stores their handles in the building-type rows, and
 * answers lookups by type. Drawing and height queries both go through the same lookup with its
 * fallback, so a type without a model is measured by the box of the model that is drawn for it.
 */
#include "render/building_models.h"

#include <string>

#include "economy/building_type.h"
#include "render/render_queue.h"
#include "render/renderer.h"

namespace {
// This row must keep a model of its own, since the fallback has no second fallback.
constexpr int kFallbackType = 14;
} // namespace

// Can run again: the first pass gives back old items and clears the handles, even without a
// renderer, before the second makes new ones.
void LoadBuildingModels() {
    CRenderer* r = GetRenderer();
    for (int type = 0; type < kBuildingModelRows; ++type) {
        BuildingType* row = GetBuildingTypeMutable(type);
        if (!row) continue;
        if (r) r->ReleaseRenderItem(row->Model);
        row->Model = {};
    }
    if (!r) return;
    SetMaterialTechnique(kTechRenderBuild);
    for (int type = 0; type < kBuildingModelRows; ++type) {
        BuildingType* row = GetBuildingTypeMutable(type);
        const BuildingModelRow& m = BuildingModelTableRow(type);
        if (!row || !m.model) continue;
        const std::string model = std::string("Buildings/") + m.model;
        if (m.pair)
            row->Model = r->AddRenderItem(CreateRenderItemPair(model.c_str(), nullptr));
        else
            row->Model = r->AddRenderItem(
                CreateRenderItem(model, std::string("Buildings/") + m.texture, m.flipV));
    }
}

CRenderItem* BuildingModel(int type) {
    CRenderer* r = GetRenderer();
    if (!r) return nullptr;
    // Build cursors reach type 45, one past the model table: anything outside it falls back.
    const BuildingType* row =
        type >= 0 && type < kBuildingModelRows ? GetBuildingType(type) : nullptr;
    // A cleared handle or a failed lookup both end in the fallback below.
    CRenderItem* item = row ? r->RenderItem(row->Model) : nullptr;
    if (item) return item;
    const BuildingType* fallback = GetBuildingType(kFallbackType);
    return fallback ? r->RenderItem(fallback->Model) : nullptr;
}

void QueueBuildingModel(int type) {
    CRenderer* r = GetRenderer();
    if (CRenderItem* item = BuildingModel(type); r && item) r->Queue().Push(item);
}

float BuildingModelHeight(int type) {
    const CRenderItem* item = BuildingModel(type);
    return item ? item->Bounds()[5] : 0.0f;
}
