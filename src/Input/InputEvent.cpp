#include "Input/InputEvent.h"

namespace Input
{
const char* const EventNames[14] = {"Quit",    "Activate",   "Minimize",    "Close",     "SizeChanged",
                                    "KeyDown", "KeyUp",      "Char",        "MouseMove", "MouseDown",
                                    "MouseUp", "MouseWheel", "FileDropped", ""};
} // namespace Input
