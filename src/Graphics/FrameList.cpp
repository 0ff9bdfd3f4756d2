#include "Graphics/FrameList.h"

#include "Assets/AssetManager.h"

namespace Graphics
{
bool FrameList::AddFrame(const std::string& path)
{
    bitmaps.push_back(AssetManager::LoadBitmap(path));
    // The first frame keeps the rectangle the list was made with.
    if (bitmaps.size() != 1 || uvs.size() != 1)
        uvs.push_back(kDefaultUVRect);
    return true;
}
} // namespace Graphics
