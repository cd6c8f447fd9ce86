#pragma once

// The kinds of 2.x files, in kind-number order: each row's current and old magic, each also
// byte-swapped so that one 32-bit word is compared in either order, and the kind's name.
// The table ends with a row whose typeName is null.

#include <cstdint>

struct VornFileTypeRow
{
    uint32_t fullTag;
    uint32_t fullTagSwapped;
    uint32_t compactTag;
    uint32_t compactTagSwapped;
    const char* typeName;
};

inline constexpr int kVornKindCount = 11;

inline constexpr VornFileTypeRow VornFileTypeTable[kVornKindCount + 1] = {
    {0x07CE0001, 0x0100CE07, 0x0003F775, 0x75F70300, "Vorn_Archive"},
    {0x07CE0002, 0x0200CE07, 0x0577BAAB, 0xABBA7705, "Vorn_Deviceconfig"},
    {0x07CE0003, 0x0300CE07, 0xFB04E17A, 0x7AE104FB, "Vorn_Font"},
    {0x07CE0004, 0x0400CE07, 0x02BDCCFA, 0xFACCBD02, "Vorn_Geom"},
    {0x07CE0005, 0x0500CE07, 0x042AC0F5, 0xF5C02A04, "Vorn_Image"},
    {0x07CE0006, 0x0600CE07, 0x000E509F, 0x9F500E00, "Vorn_Material"},
    {0x07CE0007, 0x0700CE07, 0x00060BDD, 0xDD0B0600, "Vorn_Scene"},
    {0x07CE0008, 0x0800CE07, 0x00060D93, 0x930D0600, "Vorn_Tree"},
    {0x07CE0009, 0x0900CE07, 0x00060D94, 0x940D0600, "Vorn_Import"},
    {0x07CE0010, 0x1000CE07, 0x00060D95, 0x950D0600, "Vorn_CharStyle"},
    {0x07CE0011, 0x1100CE07, 0x00060D96, 0x960D0600, "Vorn_BaseFont"},
    {0, 0, 0, 0, nullptr},
};

// The font kind's old header has no 4 bytes between the magic and the name.
inline constexpr int kVornFontKind = 2;
