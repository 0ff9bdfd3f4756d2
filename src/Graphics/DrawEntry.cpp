/*
 * Orders gathered drawables by depth, with the handle as the tie-breaker.
 */
#include "Graphics/DrawEntry.h"

#include "Components/TransformComponent.h"

namespace Graphics
{
bool DrawEntry::DrawsBefore(const DrawEntry& a, const DrawEntry& b)
{
    // Two entries that both lack a Transform fall through to the handle.
    if ((a.transform == nullptr) != (b.transform == nullptr))
        return b.transform == nullptr;
    if (a.transform != nullptr && a.transform->Z != b.transform->Z)
        return a.transform->Z < b.transform->Z;
    return a.handle < b.handle;
}
} // namespace Graphics
