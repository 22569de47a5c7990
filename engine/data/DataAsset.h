#pragma once
// DataAsset: base of authored, read-only records loaded from assets/ (GameData, TeamData,
// weapon models, ...). The asset store owns them for the life of the process; fields that name
// an asset hold an AssetRef<T>.
#include "engine/core/Reflected.h"

#include <string>

namespace Engine {

class DataAsset : public Reflected {
public:
    // "Weapons/Rifle" for assets/Weapons/Rifle.json.
    const std::string& GetAssetPath() const { return m_assetPath; }
    // The file name without folder and extension ("Rifle").
    std::string GetName() const;

private:
    friend class AssetStore;
    std::string m_assetPath;
};

template <typename T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(const T* asset) : m_asset(asset) {}
    const T* Get() const { return m_asset; }
    const T* operator->() const { return m_asset; }
    const T& operator*() const { return *m_asset; }
    explicit operator bool() const { return m_asset != nullptr; }
    friend bool operator==(const AssetRef&, const AssetRef&) = default;

private:
    const T* m_asset = nullptr;
};

} // namespace Engine
