/*
 * Resolves texture names to loaded pictures: each texture gets the address of the manager's
 * loader, so a loader set later also serves textures made earlier.
 */
#include "assets/texture_store.h"

#include "render/textures.h"

const char* const kUbfFolder = ".\\UBF\\";

void CSTexture::EndParse() {
    // A texture named Wall asks for .\UBF\Wall.BMP; without a loader its slot stays -1.
    ImagePath = std::string(kUbfFolder) + Name + ".BMP";
    Slot = m_loader && *m_loader ? (*m_loader)(ImagePath) : -1;
}

CTextureManager::CTextureManager() {
    m_loader = [](const std::string& path) {
        Texturehandler* handler = Texturehandler::Get();
        return handler ? handler->LoadFile(path) : -1;
    };
    Register();
}

std::unique_ptr<CSTexture> CTextureManager::Create(const char* line) {
    if (!UbfStartsWith(line, "CTexture")) return nullptr;
    return std::make_unique<CSTexture>(&m_loader);
}

int CTextureManager::FindIndex(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (GetAt(i)->Name == name) return i;
    return 0;
}
