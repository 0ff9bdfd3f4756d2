/*
 * Uploads small bitmaps through the graphics system, then checks the OpenGL textures, the system's
 * texture list and the bitmaps' texture ids. Shared ownership drives the release tests: the list
 * and the test each hold a reference, and a bitmap counts as unused once the test drops its own.
 */
#include "Assets/Bitmap.h"
#include "Graphics/GraphicsFixture.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Graphics::Bitmap;
using TestSupport::LogCapture;

// A width by height bitmap whose pixel i holds (i, 2i, 3i, 255).
std::shared_ptr<Bitmap> MakeBitmap(uint32_t width, uint32_t height, const char* name)
{
    auto pixels = std::make_unique<uint8_t[]>(width * height * 4);
    for (uint32_t i = 0; i < width * height; ++i)
    {
        // The casts wrap modulo 256, so 3i stays exact up to pixel 85. Pixel 5 holds (5, 10, 15,
        // 255); differing texels expose swapped rows or channels.
        pixels[i * 4 + 0] = static_cast<uint8_t>(i);
        pixels[i * 4 + 1] = static_cast<uint8_t>(2 * i);
        pixels[i * 4 + 2] = static_cast<uint8_t>(3 * i);
        pixels[i * 4 + 3] = 255;
    }
    return std::make_shared<Bitmap>(width, height, std::move(pixels), name);
}

using Textures = TestSupport::GraphicsFixture;

TEST_F(Textures, UploadKeepsTheRowsTopFirstAndListsTheBitmap)
{
    std::shared_ptr<Bitmap> bitmap = MakeBitmap(3, 2, "a.png");
    graphics.UploadTexture(bitmap);
    ASSERT_NE(bitmap->texture, 0u);
    // The font was listed first, when the system started.
    ASSERT_EQ(graphics.GetTextures().size(), 2u);
    EXPECT_EQ(graphics.GetTextures()[0], graphics.GetFont());
    EXPECT_EQ(graphics.GetTextures()[1], bitmap);

    GLint bound = 0, width = 0, height = 0, minFilter = 0, magFilter = 0;
    // The level and filter queries below read whichever texture is bound, so they depend on this
    // binding.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), bitmap->texture) << "the texture stays bound";
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    // Each row takes 3 * 4 = 12 bytes, a multiple of OpenGL's default pack alignment of 4, so the
    // read-back has no padding.
    std::vector<uint8_t> texels(3 * 2 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), bitmap->pixels.get()));
}

TEST_F(Textures, ReleaseFreesOnlyBitmapsNobodyElseHolds)
{
    std::vector<std::shared_ptr<Bitmap>> held;
    for (const char* name : {"0.png", "1.png", "2.png"})
    {
        held.push_back(MakeBitmap(1, 1, name));
        graphics.UploadTexture(held.back());
    }
    EXPECT_EQ(graphics.ReleaseUnusedTextures(), 0u) << "every bitmap still in use";

    // A weak pointer watches the bitmap without counting as a holder.
    std::weak_ptr<Bitmap> first = held[0];
    // The id is copied now because the bitmap will be gone when OpenGL is asked about it.
    GLuint firstTexture = held[0]->texture;
    held[0].reset();
    LogCapture log;
    // The list goes from font, 0, 1, 2 to font, 2, 1.
    EXPECT_EQ(graphics.ReleaseUnusedTextures(), 1u);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(glIsTexture(firstTexture), GL_FALSE);
    EXPECT_TRUE(log.Lines().empty()) << "the texture was released before the bitmap went";
    // The font, listed first, stays: the system holds it.
    ASSERT_EQ(graphics.GetTextures().size(), 3u);
    EXPECT_EQ(graphics.GetTextures()[0], graphics.GetFont());
    EXPECT_EQ(graphics.GetTextures()[1]->name, "2.png") << "the last entry moves into the hole";
    EXPECT_EQ(graphics.GetTextures()[2]->name, "1.png");

    // The moved entry is examined next: both free at once.
    held.clear();
    // Freeing 2 moves 1 into its slot; a scan that stepped past that slot would release only one.
    EXPECT_EQ(graphics.ReleaseUnusedTextures(), 2u);
    ASSERT_EQ(graphics.GetTextures().size(), 1u);
    EXPECT_EQ(graphics.GetTextures()[0], graphics.GetFont());
}

TEST_F(Textures, ShutdownReleasesTheListedTextures)
{
    // This reference keeps the bitmap alive through the shutdown, so its cleared id can be read.
    std::shared_ptr<Bitmap> kept = MakeBitmap(1, 1, "kept.png");
    graphics.UploadTexture(kept);
    graphics.Shutdown();
    EXPECT_EQ(kept->texture, 0u);
    EXPECT_TRUE(graphics.GetTextures().empty());
    // Capturing starts after the shutdown, so only messages from the bitmap's own destruction
    // count.
    LogCapture log;
    kept.reset();
    EXPECT_TRUE(log.Lines().empty()) << "no texture left to leak";
}
} // namespace
