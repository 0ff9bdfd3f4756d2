#pragma once

#include <cstdint>

// Window message numbers, style bits and command codes with the values the window procedure and the
// window code rely on. These are our own definitions of those numeric facts.
namespace Platform
{
namespace Msg
{
constexpr uint32_t Null = 0x0000;
constexpr uint32_t Size = 0x0005;
constexpr uint32_t Activate = 0x0006;
constexpr uint32_t Close = 0x0010;
constexpr uint32_t Quit = 0x0012;
constexpr uint32_t GetMinMaxInfo = 0x0024;
constexpr uint32_t KeyDown = 0x0100;
constexpr uint32_t KeyUp = 0x0101;
constexpr uint32_t Char = 0x0102;
constexpr uint32_t SysKeyDown = 0x0104;
constexpr uint32_t SysKeyUp = 0x0105;
constexpr uint32_t SysChar = 0x0106;
constexpr uint32_t SysCommand = 0x0112;
constexpr uint32_t MouseMove = 0x0200;
constexpr uint32_t LButtonDown = 0x0201;
constexpr uint32_t LButtonUp = 0x0202;
constexpr uint32_t RButtonDown = 0x0204;
constexpr uint32_t RButtonUp = 0x0205;
constexpr uint32_t MButtonDown = 0x0207;
constexpr uint32_t MButtonUp = 0x0208;
constexpr uint32_t MouseWheel = 0x020A;
constexpr uint32_t DropFiles = 0x0233;
} // namespace Msg

// System commands (WParam of Msg::SysCommand, masked with 0xFFF0).
namespace SysCmd
{
constexpr uint32_t Minimize = 0xF020;
constexpr uint32_t Maximize = 0xF030;
constexpr uint32_t Close = 0xF060;
constexpr uint32_t Restore = 0xF120;
} // namespace SysCmd

// Window style bits.
namespace Style
{
constexpr int32_t Visible = 0x10000000;
constexpr int32_t Caption = 0x00C00000;
constexpr int32_t ThickFrame = 0x00040000;
} // namespace Style

// Extended window style bits.
namespace ExStyle
{
constexpr int32_t AcceptFiles = 0x00000010;
} // namespace ExStyle

// Indices for GetWindowLong and SetWindowLong.
constexpr int kGwlExStyle = -20;
constexpr int kGwlStyle = -16;

// Commands of ShowWindow.
namespace Show
{
constexpr int Hide = 0;
constexpr int Maximize = 3;
constexpr int Show = 5;
constexpr int Minimize = 6;
constexpr int Restore = 9;
} // namespace Show

// Flags of SetWindowPos.
namespace Pos
{
constexpr uint32_t NoSize = 0x0001;
constexpr uint32_t NoMove = 0x0002;
constexpr uint32_t NoZOrder = 0x0004;
constexpr uint32_t NoActivate = 0x0010;
constexpr uint32_t FrameChanged = 0x0020;
} // namespace Pos

// The active state in the low word of Msg::Activate's WParam.
constexpr uint32_t kWaInactive = 0;
} // namespace Platform
