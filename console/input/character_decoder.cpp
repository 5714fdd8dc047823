#include "console/input/character_decoder.h"

CharacterDecoder::Result CharacterDecoder::take(unsigned char byte, char32_t& character)
{
    const char c = static_cast<char>(byte);
    wchar_t wide = 0;
    const std::size_t result = std::mbrtowc(&wide, &c, 1, &state_);
    if (result == static_cast<std::size_t>(-2)) {
        pending_ = true;
        return Result::Incomplete;
    }
    if (result == static_cast<std::size_t>(-1)) {
        reset();
        return Result::Invalid;
    }
    pending_ = false;
    character = static_cast<char32_t>(wide);
    return Result::Character;
}

void CharacterDecoder::reset()
{
    state_ = std::mbstate_t{};
    pending_ = false;
}
