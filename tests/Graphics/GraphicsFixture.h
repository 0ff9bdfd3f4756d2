#pragma once

#include "Graphics/GLFunctions.h"
#include "Graphics/GraphicsSystem.h"
#include "Support/ShaderFiles.h"
#include "Support/TempDirectory.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace TestSupport
{
using Rgba = std::array<int, 4>;

// A graphics system initialised on the shared window with the game's shaders and font, its view 1280 by 720
// pixels and 20 world units high (36 pixels per world unit), centred on the origin.
class GraphicsFixture : public ::testing::Test
{
protected:
    static constexpr uint32_t kWidth = 1280;
    static constexpr uint32_t kHeight = 720;

    void SetUp() override
    {
        CopyShaders(folder.Path());
        CopyFont(folder.Path());
        PrepareData();
        ASSERT_TRUE(graphics.Initialize(&SharedWindow()));
        graphics.Resize(kWidth, kHeight);
        graphics.SetCamera({0.0f, 0.0f}, 20.0f);
    }
    void TearDown() override { graphics.Shutdown(); }
    // Runs before the graphics system starts, with the game's shaders and font in the data folder.
    virtual void PrepareData() {}

    // The colour at a pixel of the view, y counted downwards from the top edge, channels 0 to 255.
    Rgba Pixel(int x, int y)
    {
        glFinish();
        uint8_t rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, static_cast<int>(kHeight) - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // The pixel of a world position.
    Rgba WorldPixel(float x, float y)
    {
        return Pixel(static_cast<int>(640.0f + x * 36.0f), static_cast<int>(360.0f - y * 36.0f));
    }

    static bool Near(const Rgba& a, const Rgba& b, int tolerance = 2)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            if (std::abs(a[i] - b[i]) > tolerance)
                return false;
        }
        return true;
    }

    // Draws and empties the debug queues as the per-space update does.
    void DrawQueues()
    {
        graphics.UseProgram(graphics.debugProgram);
        graphics.DrawDebugSquares();
        graphics.DrawDebugCircles();
        graphics.DrawDebugLines();
        graphics.debugSquares.clear();
        graphics.debugCircles.clear();
        graphics.debugLines.clear();
    }

    TempDirectory folder;
    ScopedWorkingDirectory cwd{folder.Path()};
    Graphics::GraphicsSystem graphics;
};

inline const Rgba kBackground = {223, 223, 223, 255};
inline const Rgba kRed = {255, 0, 0, 255};
inline const Rgba kGreen = {0, 255, 0, 255};
inline const Rgba kBlue = {0, 0, 255, 255};
} // namespace TestSupport
