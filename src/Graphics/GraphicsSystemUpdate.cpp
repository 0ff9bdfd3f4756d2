// The per-space update of the graphics system: gathering, ordering and drawing.
#include "Debug/Profiler.h"
#include "Graphics/GLError.h"
#include "Graphics/GraphicsSystem.h"
#include "Objects/Space.h"

namespace Graphics
{
void GraphicsSystem::Update(Core::Game&, Space&, double, double, double)
{
    Debug::ProfileScope graphics("Graphics");
    {
        Debug::ProfileScope render("Render graphics");
        CHECK_GL_ERROR();
        UseProgram(debugProgram);
        DrawDebugSquares();
        DrawDebugCircles();
        DrawDebugLines();
        debugSquares.clear();
        debugCircles.clear();
        debugLines.clear();
    }
}
} // namespace Graphics
