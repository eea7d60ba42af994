#pragma once
// The render models of the building types: one render item per row of the building-type table
// (model and texture under "Buildings/"), made when the game object is built. The render context
// owns the items; each row keeps a handle.

#include "render/model_handle.h"

class CRenderItem;

// One row of the model table: the model "Buildings/<model>.obj" mapped into the shared texture
// "Buildings/<texture>Col.BMP"; flipV as CreateRenderItem's flag; pair rows are made with
// CreateRenderItemPair (their texture is their own model name). A null model: the row has none.
struct BuildingModelRow {
    const char* model;
    const char* texture;
    bool flipV;
    bool pair;
};
// Rows 0..44 of the building-type table.
const BuildingModelRow& BuildingModelTableRow(int type);
inline constexpr int kBuildingModelRows = 45;

// Releases the item of every row 0..44, sets the material technique to "RenderBuild" and makes the
// items of the table. Without a render context (headless runs) the rows keep no item.
void LoadBuildingModels();
// The row's item, or the slave quarters' (type 14) when the row has none or the type is outside
// rows 0..44; null without items.
CRenderItem* BuildingModel(int type);
// Pushes BuildingModel(type) into the render queue with the world-stack top.
void QueueBuildingModel(int type);
// The top z of the type's model box; 0 without a model.
float BuildingModelHeight(int type);
