// Draws N Square components of 32 by 32 pixels per frame on a 1280x720 view with vsync off, and the same
// quads built once and drawn with a single call as the floor, in the same run; prints the median frame times
// and their ratio. Usage: bench_draw [folder holding Shaders/ and Fonts/, default "Data"] [one count]. Runs
// on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include "DrawScene.h"

int main(int argc, char** argv)
{
    DrawScene::Stage stage(argc > 1 ? argv[1] : "Data");
    std::printf("squares  squares ms/frame  single draw ms/frame  squares/single\n");
    std::vector<size_t> counts = {1000u, 10000u, 50000u};
    if (argc > 2)
        counts = {static_cast<size_t>(std::strtoul(argv[2], nullptr, 10))};
    for (size_t count : counts)
    {
        std::vector<DrawScene::Placed> placed;
        double squares = stage.Components(count, false, nullptr, &placed);
        double single = stage.SingleDraw(placed, nullptr);
        std::printf("%7zu  %16.2f  %20.2f  %14.2f\n", count, squares, single, squares / single);
        std::fflush(stdout);
    }
    return 0;
}
