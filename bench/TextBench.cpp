// Draws N TextSprite components per frame (default 2,000 strings of 16 bytes, 14 of them glyphs, in cells
// of 16 by 16 pixels) on a 1280x720 view with vsync off; prints the median frame time. Usage: TextBench
// [folder holding Shaders/ and Fonts/, default "Data"] [count]. Runs on SDL's offscreen driver unless
// SDL_VIDEODRIVER says otherwise.
#include "DrawScene.h"

int main(int argc, char** argv)
{
    DrawScene::Stage stage(argc > 1 ? argv[1] : "Data");
    size_t count = argc > 2 ? static_cast<size_t>(std::strtoul(argv[2], nullptr, 10)) : 2000u;
    std::printf("texts  text ms/frame\n");
    double ms = stage.Texts(count);
    std::printf("%5zu  %14.2f\n", count, ms);
    std::fflush(stdout);
    return 0;
}
