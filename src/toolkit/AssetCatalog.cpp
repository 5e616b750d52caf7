/*
 * Stores named icons and colours in maps. Lookups return copies as optionals, empty for unknown
 * names, and registering a name again replaces its earlier entry.
 */
#include "toolkit/AssetCatalog.hpp"

#include "toolkit/AppIconArtwork.hpp"

namespace tidemark {

AssetCatalog& AssetCatalog::main()
{
    static AssetCatalog catalog;
    // Function-local statics create the catalog and register its app icon once, on the first call,
    // and C++ makes that initialisation thread-safe.
    static const bool filled = [] {
        catalog.registerImage("AppIcon", appIcon());
        return true;
    }();
    (void)filled;
    return catalog;
}

std::optional<QIcon> AssetCatalog::image(const std::string& name) const
{
    const auto found = m_images.find(name);
    if (found == m_images.end())
        return std::nullopt;
    return found->second;
}

std::optional<QColor> AssetCatalog::color(const std::string& name) const
{
    const auto found = m_colors.find(name);
    if (found == m_colors.end())
        return std::nullopt;
    return found->second;
}

void AssetCatalog::registerImage(const std::string& name, QIcon image)
{
    m_images[name] = std::move(image);
}

void AssetCatalog::registerColor(const std::string& name, QColor color)
{
    m_colors[name] = color;
}

} // namespace tidemark
