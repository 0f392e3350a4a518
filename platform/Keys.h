// Virtual-key codes carried by key messages. The values are the Windows ones, since the controls
// index their key table with them; the names are ours.
#pragma once

namespace platform::keys {

constexpr int Backspace = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Alt = 0x12;  // only ever in system-key messages
constexpr int Pause = 0x13;
constexpr int CapsLock = 0x14;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int PageUp = 0x21;
constexpr int PageDown = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int Digit0 = 0x30;  // Digit0 + n for the digit n
constexpr int A = 0x41;       // A + n for the n-th letter, up to Z
constexpr int Z = 0x5A;
constexpr int Numpad0 = 0x60;  // Numpad0 + n
constexpr int Multiply = 0x6A;
constexpr int Add = 0x6B;
constexpr int Subtract = 0x6D;
constexpr int Decimal = 0x6E;
constexpr int Divide = 0x6F;
constexpr int F1 = 0x70;  // F1 + n - 1 for Fn, up to F12
constexpr int F10 = 0x79;
constexpr int F12 = 0x7B;
constexpr int Plus = 0xBB;  // the = and + key of a US keyboard
constexpr int Minus = 0xBD;

}  // namespace platform::keys
