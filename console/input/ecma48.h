#pragma once

// The byte classes and controls of ECMA-48 that the input parser reads
// sequences by: what may stand inside a CSI, what begins a string, the
// 8-bit forms of what ESC and a character begin.
namespace ecma48 {

constexpr char32_t ESCAPE = 0x1b;
constexpr char32_t BELL = 0x07;
constexpr char32_t CTRL_L = 0x0c;
constexpr char32_t DEL = 0x7f;
constexpr char32_t C1_DCS = 0x90;
constexpr char32_t C1_SS3 = 0x8f;
constexpr char32_t C1_SOS = 0x98;
constexpr char32_t C1_CSI = 0x9b;
constexpr char32_t C1_ST = 0x9c;
constexpr char32_t C1_OSC = 0x9d;
constexpr char32_t C1_PM = 0x9e;
constexpr char32_t C1_APC = 0x9f;

constexpr bool isParameter(char32_t c)
{
    return c >= 0x30 && c <= 0x3f;
}
constexpr bool isIntermediate(char32_t c)
{
    return c >= 0x20 && c <= 0x2f;
}
// What can stand inside a CSI or SS3: a control character or a byte beyond
// ASCII cannot, and is a key of its own.
constexpr bool isSequenceCharacter(char32_t c)
{
    return c >= 0x20 && c < DEL;
}
// ESC and one of these begins a string (OSC, DCS, SOS, PM, APC) that only
// BEL or the string terminator ends.
constexpr bool startsString(char32_t c)
{
    return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}
constexpr bool isC1String(char32_t c)
{
    return c == C1_DCS || c == C1_SOS || c == C1_OSC || c == C1_PM || c == C1_APC;
}

}  // namespace ecma48
