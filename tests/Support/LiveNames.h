#pragma once

#include "Objects/GameObject.h"
#include "Objects/GameObjectFactory.h"
#include "Objects/Space.h"

#include <string>
#include <vector>

namespace TestSupport
{
// The names of the space's objects that are not marked for destruction, in store order.
inline std::vector<std::string> LiveNames(Space& space)
{
    std::vector<std::string> names;
    for (GameObject& object : space.GetObjectFactory().Objects())
    {
        if (!object.destroyed)
            names.push_back(object.name);
    }
    return names;
}
} // namespace TestSupport
