// Draws N Square components of 32 by 32 pixels per frame on a 1280x720 view with vsync off, and the same
// quads built once and drawn with a single call as the floor, in the same run; prints the median frame times
// and their ratio. Usage: bench_draw [folder holding Shaders/ and Fonts/], default "Data". Runs on SDL's
// offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include "DrawScene.h"

int main(int argc, char** argv)
{
    DrawScene::Stage stage(argc > 1 ? argv[1] : "Data");
    std::printf("squares  squares ms/frame  single draw ms/frame  squares/single\n");
    for (size_t count : {1000u, 10000u, 50000u})
    {
        std::vector<DrawScene::Placed> placed;
        double squares = stage.Components(count, false, nullptr, &placed);
        double single = stage.SingleDraw(placed, nullptr);
        std::printf("%7zu  %16.2f  %20.2f  %14.2f\n", count, squares, single, squares / single);
        std::fflush(stdout);
    }
    return 0;
}
