#include "Objects/GameObjectHandle.h"

#include "Debug/Logger.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

GameObjectHandle::GameObjectHandle(Space* objectSpace, Handle objectHandle)
    : space(objectSpace), handle(objectHandle), spaceId(objectSpace != nullptr ? objectSpace->GetId() : 0)
{
}

bool GameObjectHandle::HasLiveSpace() const
{
    return space != nullptr && Space::IsAlive(space, spaceId);
}

GameObject& GameObjectHandle::Get() const
{
    // A destroyed space counts as none: its address may already hold another space.
    if (!HasLiveSpace())
        Debug::FatalError("GameObject", "GameObjectHandle has no space!");
    // The live space is the handle's own, so its store is read directly.
    GameObject* object = space->GetObjectFactory().Objects().Get(handle);
    if (object == nullptr)
        Debug::FatalError("GameObject", "Tried to access a NULL gameobject!");
    return *object;
}

Handle GameObjectHandle::GetComponentHandle(int32_t type) const
{
    return Get().GetComponent(type);
}

bool GameObjectHandle::IsValid() const
{
    return HasLiveSpace() && space->GetObjectFactory().Get(*this) != nullptr;
}
