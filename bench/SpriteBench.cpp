// Draws N Sprite components of 32 by 32 pixels per frame on a 1280x720 view with vsync off, the same number
// of Square components, and the sprites' quads built once and drawn with a single call as the floor, all in
// the same run; prints the median frame times and the ratios. Usage: SpriteBench [folder holding Shaders/
// and Fonts/, default "Data"] [one count]. Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise.
#include "DrawScene.h"

int main(int argc, char** argv)
{
    DrawScene::Stage stage(argc > 1 ? argv[1] : "Data");
    std::shared_ptr<Graphics::Bitmap> image = DrawScene::MakeImage();
    std::printf("drawables  sprite ms/frame  square ms/frame  single draw ms/frame  sprite/square  "
                "sprite/single\n");
    std::vector<size_t> counts = {1000u, 10000u, 50000u};
    if (argc > 2)
        counts = {static_cast<size_t>(std::strtoul(argv[2], nullptr, 10))};
    for (size_t count : counts)
    {
        std::vector<DrawScene::Placed> placed;
        double sprite = stage.Components(count, true, image, &placed);
        double square = stage.Components(count, false, image);
        double single = stage.SingleDraw(placed, image);
        std::printf("%9zu  %15.2f  %15.2f  %20.2f  %13.2f  %13.2f\n", count, sprite, square, single,
                    sprite / square, sprite / single);
        std::fflush(stdout);
    }
    return 0;
}
