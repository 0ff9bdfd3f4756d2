/*
 * Checks a handle's space by address and identity, after ruling out null.
 */
#include "Components/ComponentHandle.h"

#include "Objects/Space.h"

namespace Components
{
bool ComponentHandle::HasLiveSpace() const
{
    return space != nullptr && Space::IsAlive(space, spaceId);
}
} // namespace Components
