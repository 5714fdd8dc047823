#include "console/input/paste_reader.h"

#include <cstring>
#include <utility>

PasteReader::PasteReader(std::string endMarker, CharacterSet characters)
    : marker_(std::move(endMarker)), border_(marker_.size(), 0), decoder_(characters)
{
    // For each length of the marker matched, the longest part of it that is
    // also its beginning.
    for (std::size_t i = 1, border = 0; i < marker_.size(); ++i) {
        while (border > 0 && marker_[i] != marker_[border]) border = border_[border - 1];
        if (marker_[i] == marker_[border]) ++border;
        border_[i] = border;
    }
}

PasteReader::Taken PasteReader::take(std::string_view bytes)
{
    std::size_t taken = 0;
    if (matched_ == 0) {
        // Up to where the end marker may begin, everything is content.
        const void* found = std::memchr(bytes.data(), marker_.front(), bytes.size());
        taken = found == nullptr ? bytes.size()
                                 : static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        for (std::size_t i = 0; i < taken && paste_.whole; ++i) content(static_cast<unsigned char>(bytes[i]));
        if (taken == bytes.size()) return {taken, false};
    }
    const bool ended = takeByte(static_cast<unsigned char>(bytes[taken]));
    return {taken + 1, ended};
}

bool PasteReader::takeByte(unsigned char byte)
{
    // What is held is the marker's first matched_ bytes and `byte`: the
    // longest end of that which may still begin the marker stays held, and
    // what goes before it is content.
    std::size_t matched = matched_;
    while (matched > 0 && markerAt(matched) != byte) matched = border_[matched - 1];
    if (markerAt(matched) == byte) ++matched;
    const std::size_t released = matched_ + 1 - matched;
    for (std::size_t i = 0; i < released; ++i) content(i < matched_ ? markerAt(i) : byte);
    matched_ = matched;
    return matched_ == marker_.size();
}

Paste PasteReader::end(bool markerCame)
{
    if (!markerCame)
        for (std::size_t i = 0; i < matched_; ++i) content(markerAt(i));
    matched_ = 0;
    if (decoder_.pending()) {
        decoder_.reset();
        addCharacter(REPLACEMENT_CHARACTER);
    }
    Paste paste = std::exchange(paste_, {});
    paste.whole = paste.whole && markerCame;
    return paste;
}

void PasteReader::content(unsigned char byte)
{
    if (paste_.text.size() >= PASTE_ROOM) {
        paste_.whole = false;  // past its room, there is no need to decode it
        return;
    }
    bool readAgain = false;
    if (const auto c = decoder_.decode(byte, readAgain)) addCharacter(*c);
    if (readAgain) content(byte);
}

void PasteReader::addCharacter(char32_t c)
{
    if (paste_.text.size() < PASTE_ROOM)
        paste_.text += c;
    else
        paste_.whole = false;
}
