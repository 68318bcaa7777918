/*
 * Checks the mapping between Unicode characters and X keysyms in both directions, and the names
 * given to keysyms.
 */
#include "autotype/keysyms.h"

#include <gtest/gtest.h>

TEST(Keysyms, CharacterToKeysym)
{
    struct Case {
        char32_t c;
        std::uint32_t keysym;
    };
    // Latin-1 characters keep their code and € has its own keysym; other characters get 0x1000000
    // plus the code point, so ł (U+0142) gives 0x1000142. Control characters, surrogates and
    // values past U+10FFFF give 0.
    const Case cases[] = {
        {U'a', 0x61},         {U'~', 0x7e},        {U' ', 0x20},         {0xa0, 0xa0},
        {U'é', 0xe9},         {U'Ú', 0xda},        {U'ÿ', 0xff},         {U'€', 0x20ac},
        {U'ł', 0x1000142},    {U'ƒ', 0x1000192},   {0x1f600, 0x101f600}, {U'\t', Keysyms::Tab},
        {U'\n', Keysyms::Return}, {0x01, 0},       {0x7f, 0},            {0x85, 0},
        {0xd800, 0},          {0x110000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Keysyms::ForCharacter(c.c), c.keysym) << std::hex << static_cast<std::uint32_t>(c.c);
        // Only printable characters must map back; Tab and Return have keysyms but no character,
        // as the Tab check below shows.
        if (c.keysym && c.c >= 0x20) {
            EXPECT_EQ(Keysyms::CharacterOf(c.keysym), c.c);
        }
    }
    EXPECT_EQ(Keysyms::CharacterOf(Keysyms::Tab), 0u);
}

TEST(Keysyms, Names)
{
    EXPECT_EQ(Keysyms::Name(Keysyms::Shift_L), "Shift_L");
    // F1 plus 15 is named F16, so function keys are counted on from F1.
    EXPECT_EQ(Keysyms::Name(Keysyms::F1 + 15), "F16");
    EXPECT_EQ(Keysyms::Name('a'), "a");
    EXPECT_EQ(Keysyms::Name(Keysyms::Space), "space");
    EXPECT_EQ(Keysyms::Name(Keysyms::EuroSign), QString::fromUtf8("€"));
}
