#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/character_decoder.h"
#include "console/input/input_event.h"

// What is pasted, read up to the paste's exact end marker and decoded as
// characters: at most PASTE_ROOM of them are kept. The bytes that may be
// the end marker are held back until they are known to be content; a
// match broken off goes on from the longest part of it that may still
// begin the marker, so that a marker whose beginning comes again inside it
// is found all the same.
class PasteReader {
public:
    PasteReader(std::string endMarker, CharacterSet characters);

    // Pasted bytes from the start of `bytes`, up to the end marker and no
    // further; returns how many it took, and whether the marker came.
    struct Taken {
        std::size_t bytes;
        bool ended;
    };
    Taken take(std::string_view bytes);
    // The paste read so far, and a new one begun: whole when its end
    // marker came (`markerCame`) and it fitted its room; cut off, what was
    // held back is content after all.
    Paste end(bool markerCame);

private:
    bool takeByte(unsigned char byte);
    void content(unsigned char byte);
    void addCharacter(char32_t c);
    unsigned char markerAt(std::size_t i) const { return static_cast<unsigned char>(marker_[i]); }

    std::string marker_;
    std::vector<std::size_t> border_;  // by bytes matched less one: where a broken match goes on
    std::size_t matched_ = 0;          // bytes of the marker matched and held back
    CharacterDecoder decoder_;
    Paste paste_;
};
