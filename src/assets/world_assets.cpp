/*
 * Builds and tears down the asset root and publishes its parts through plain global pointers. The
 * root owns the stores; the globals and m_stores only refer to them. Reading passes a block to the
 * matching store, and writing visits the stores in registration order, so that order also shapes
 * the saved text.
 */
#include "assets/world_assets.h"

#include "assets/actor_profile.h"
#include "assets/model_builder.h"
#include "assets/skeleton_builder.h"
#include "assets/texture_store.h"

namespace {
CWorld* g_world = nullptr;
CTextureManager* g_textures = nullptr;
CActorProfileManager* g_profiles = nullptr;
CModelBuilder* g_models = nullptr;
CSkeletonBuilder* g_skeletons = nullptr;
CAnimBuilder* g_anims = nullptr;
CUVEditor* g_uvEditor = nullptr;
} // namespace

void CCoreUBF::Register() {
    // Without a root the call does nothing, so a store can also be made on its own.
    if (g_world) g_world->Register(this);
}

CWorld::CWorld() {
    // Set before any store is made, because the stores register through this pointer from their
    // constructors.
    g_world = this;
    // Each store registers itself as it is made: the texture store first, then the profiles, the
    // model, skeleton and animation editors.
    m_textures = std::make_unique<CTextureManager>();
    // Each global is set only after its constructor returned, so a store under construction can
    // reach the earlier ones but not itself by its getter.
    g_textures = m_textures.get();
    m_profiles = std::make_unique<CActorProfileManager>();
    g_profiles = m_profiles.get();
    m_models = std::make_unique<CModelBuilder>();
    g_models = m_models.get();
    m_skeletons = std::make_unique<CSkeletonBuilder>();
    g_skeletons = m_skeletons.get();
    m_anims = std::make_unique<CAnimBuilder>();
    g_anims = m_anims.get();
    m_uvEditor = std::make_unique<CUVEditor>();
    g_uvEditor = m_uvEditor.get();
}

CWorld::~CWorld() {
    // Emptied first, so the list never holds a pointer to a deleted store.
    m_stores.clear();
    // Deleted in the order they were made; the globals go with their objects.
    m_textures.reset();
    g_textures = nullptr;
    m_profiles.reset();
    g_profiles = nullptr;
    m_models.reset();
    g_models = nullptr;
    m_skeletons.reset();
    g_skeletons = nullptr;
    m_anims.reset();
    g_anims = nullptr;
    m_uvEditor.reset();
    g_uvEditor = nullptr;
    // A root made later may have taken over the global; then it is left alone.
    if (g_world == this) g_world = nullptr;
}

bool CWorld::ParseLine(UbfTextReader& reader, char* line) {
    for (CCoreUBF* store : m_stores) {
        CUberFile& object = store->Owner();
        // This is a prefix test, so if one store's class name began another's, the one registered
        // first would take the block.
        if (!UbfStartsWith(line, object.GetClassName())) continue;
        reader.ReadObject(object);
        return true;
    }
    return false;
}

void CWorld::Write(UbfTextWriter& writer) {
    for (CCoreUBF* store : m_stores) writer.WriteObject(store->Owner());
}

CWorld* GetWorld() { return g_world; }

void DeleteWorld() {
    delete g_world;
    g_world = nullptr;
}

CTextureManager* GetTextureManager() { return g_textures; }
CActorProfileManager* GetActorProfileManager() { return g_profiles; }
CModelBuilder* GetModelEditor() { return g_models; }
CSkeletonBuilder* GetSkeletonEditor() { return g_skeletons; }
CAnimBuilder* GetAnimEditor() { return g_anims; }
CUVEditor* GetUVEditor() { return g_uvEditor; }
NeighbourTable* GetNeighbourTable() { return g_models ? &g_models->Neighbours() : nullptr; }
