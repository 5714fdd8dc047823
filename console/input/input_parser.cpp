#include "console/input/input_parser.h"

#include <csignal>
#include <cstring>

namespace {

// What bytes that are no character of the locale are read as: one refused key.
constexpr char32_t REPLACEMENT_CHARACTER = 0xfffd;

std::string asBytes(std::u32string_view marker)
{
    std::string bytes;
    for (const char32_t c : marker) bytes += static_cast<char>(c);
    return bytes;
}

}  // namespace

InputParser::InputParser(const KeyTable& table, const PasteMarkers& paste, TerminalCharacters terminal,
                         std::chrono::milliseconds escapeDelay, CharacterSet characters)
    : lookup_(table, paste.end.empty() ? std::string() : asBytes(paste.start)),
      grammar_(mouseReportAfter(table.mousePrefix)),
      pasteEnd_(paste.start.empty() ? std::string() : asBytes(paste.end)),
      terminal_(terminal),
      escapeDelay_(escapeDelay),
      characterSet_(characters)
{
    // For each length of the end marker matched, the longest part of it that
    // is also its beginning: where the match goes on after a byte that
    // breaks it.
    endBorder_.assign(pasteEnd_.size(), 0);
    for (std::size_t i = 1, border = 0; i < pasteEnd_.size(); ++i) {
        while (border > 0 && pasteEnd_[i] != pasteEnd_[border]) border = endBorder_[border - 1];
        if (pasteEnd_[i] == pasteEnd_[border]) ++border;
        endBorder_[i] = border;
    }
}

std::vector<InputEvent> InputParser::feed(std::string_view bytes, Clock::time_point when)
{
    Events events;
    if (bytes.empty()) return events;
    if (const auto due = deadline(); due && when >= *due) events = expire(when);
    lastByte_ = when;
    for (std::size_t i = 0; i < bytes.size();) {
        if (inPaste_) {
            i += takePasted(bytes.substr(i), events);
            continue;
        }
        take(static_cast<unsigned char>(bytes[i]), events);
        ++i;
    }
    if (pending_.empty() && !inPaste_) emit(grammar_.idle(), events);
    return events;
}

std::optional<InputParser::Clock::time_point> InputParser::deadline() const
{
    if (!lastByte_) return std::nullopt;
    if (inPaste_) return *lastByte_ + PASTE_SILENCE;
    if (!pending_.empty() || decoderPending() || grammar_.inSequence()) return *lastByte_ + escapeDelay_;
    return std::nullopt;
}

std::vector<InputEvent> InputParser::expire(Clock::time_point now)
{
    Events events;
    const auto due = deadline();
    if (!due || now < *due) return events;
    if (inPaste_) {
        endPaste(false, events);
        return events;
    }
    if (!pending_.empty()) resolvePending(true, events);
    if (inPaste_) return events;  // the start marker was all that had come
    if (decoderPending()) {
        resetDecoder();  // a character begun and never ended
        emit(grammar_.character(REPLACEMENT_CHARACTER), events);
    }
    emit(grammar_.pause(), events);
    return events;
}

void InputParser::take(unsigned char byte, Events& events)
{
    if (inPaste_) {
        pasteByte(byte, events);
        return;
    }
    if (!pending_.empty()) {
        pending_ += static_cast<char>(byte);
        resolvePending(false, events);
        return;
    }
    if (grammar_.takesBytes()) {
        emit(grammar_.character(byte), events);
        return;
    }
    if (!decoderPending() && grammar_.beginsKey(byte)) {
        emit(grammar_.breakInto(byte), events);
        if (const auto signal = signalOf(byte)) {
            // As the terminal would, even just after an Escape, which is
            // then a refused key of its own.
            emit(grammar_.pause(), events);
            events.push_back(TerminalSignal{*signal, terminal_.discardInput});
            return;
        }
        if (lookup_.begins(byte)) {
            pending_ = static_cast<char>(byte);
            resolvePending(false, events);
            return;
        }
    }
    decode(byte, events);
}

void InputParser::resolvePending(bool final, Events& events)
{
    for (;;) {
        if (!final && lookup_.continues(pending_)) return;
        const std::string bytes = std::move(pending_);
        pending_.clear();
        std::size_t used = 1;
        if (const KeyLookup::Entry* entry = lookup_.longestMatch(bytes)) {
            used = entry->bytes.size();
            meaningOf(*entry, events);
        } else {
            decode(static_cast<unsigned char>(bytes.front()), events);  // no table's string: the grammar's
        }
        // What followed is read afresh: it may begin a string of its own.
        for (std::size_t i = used; i < bytes.size(); ++i) take(static_cast<unsigned char>(bytes[i]), events);
        if (!final || pending_.empty()) return;
    }
}

void InputParser::meaningOf(const KeyLookup::Entry& entry, Events& events)
{
    switch (entry.meaning) {
    case KeyLookup::Meaning::Key:
        emit(grammar_.tableKey(entry.key), events);
        break;
    case KeyLookup::Meaning::MousePrefix:
        grammar_.mouseReport();
        break;
    case KeyLookup::Meaning::PasteStart:
        emit(grammar_.pasteStart(), events);
        inPaste_ = true;
        paste_ = {};
        endMatched_ = 0;
        break;
    }
}

void InputParser::decode(unsigned char byte, Events& events)
{
    const auto [c, readAgain] = decoded(byte);
    if (c) emit(grammar_.character(*c), events);
    if (readAgain) take(byte, events);  // it may begin a character, or a key, of its own
}

InputParser::Decoded InputParser::decoded(unsigned char byte)
{
    const bool begun = decoderPending();
    char32_t c = 0;
    switch (decodeStep(byte, c)) {
    case CharacterDecoder::Result::Incomplete:
        break;
    case CharacterDecoder::Result::Invalid:
        return {REPLACEMENT_CHARACTER, begun};
    case CharacterDecoder::Result::Character:
        return {c, false};
    }
    return {};
}

CharacterDecoder::Result InputParser::decodeStep(unsigned char byte, char32_t& c)
{
    return characterSet_ == CharacterSet::Utf8 ? utf8Decoder_.take(byte, c) : localeDecoder_.take(byte, c);
}

bool InputParser::decoderPending() const
{
    return characterSet_ == CharacterSet::Utf8 ? utf8Decoder_.pending() : localeDecoder_.pending();
}

void InputParser::resetDecoder()
{
    utf8Decoder_.reset();
    localeDecoder_.reset();
}

std::optional<int> InputParser::signalOf(unsigned char byte) const
{
    if (terminal_.interrupt == byte) return SIGINT;
    if (terminal_.quit == byte) return SIGQUIT;
    if (terminal_.suspend == byte) return SIGTSTP;
    return std::nullopt;
}

void InputParser::emit(const std::optional<SequenceEvent>& event, Events& events)
{
    if (event) std::visit([&](const auto& e) { events.emplace_back(e); }, *event);
}

std::size_t InputParser::takePasted(std::string_view bytes, Events& events)
{
    if (endMatched_ > 0) {
        pasteByte(static_cast<unsigned char>(bytes.front()), events);
        return 1;
    }
    // Up to where the end marker may begin, everything is content; once the
    // paste is past its room, there is no need to decode it.
    const void* found = std::memchr(bytes.data(), pasteEnd_.front(), bytes.size());
    const std::size_t content =
        found == nullptr ? bytes.size() : static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    for (std::size_t i = 0; i < content; ++i) {
        if (paste_.text.size() >= PASTE_ROOM) {
            paste_.whole = false;
            break;
        }
        pasteContent(static_cast<unsigned char>(bytes[i]));
    }
    if (content == bytes.size()) return content;
    pasteByte(static_cast<unsigned char>(bytes[content]), events);
    return content + 1;
}

// The bytes that may be the end marker are held back until they are
// known to be content.
void InputParser::pasteByte(unsigned char byte, Events& events)
{
    const auto at = [this](std::size_t i) { return static_cast<unsigned char>(pasteEnd_[i]); };
    // What is held is the marker's first endMatched_ bytes and `byte`: the
    // longest end of that which may still begin the marker stays held, and
    // what goes before it is content.
    std::size_t matched = endMatched_;
    while (matched > 0 && at(matched) != byte) matched = endBorder_[matched - 1];
    if (at(matched) == byte) ++matched;
    const std::size_t released = endMatched_ + 1 - matched;
    for (std::size_t i = 0; i < released; ++i) pasteContent(i < endMatched_ ? at(i) : byte);
    endMatched_ = matched;
    if (endMatched_ == pasteEnd_.size()) endPaste(true, events);
}

void InputParser::pasteContent(unsigned char byte)
{
    if (paste_.text.size() >= PASTE_ROOM) {
        paste_.whole = false;
        return;
    }
    const auto [c, readAgain] = decoded(byte);
    if (c) pasteCharacter(*c);
    if (readAgain) pasteContent(byte);
}

void InputParser::pasteCharacter(char32_t c)
{
    if (paste_.text.size() < PASTE_ROOM)
        paste_.text += c;
    else
        paste_.whole = false;
}

void InputParser::endPaste(bool whole, Events& events)
{
    if (!whole)  // what was held back is content after all
        for (std::size_t i = 0; i < endMatched_; ++i) pasteContent(static_cast<unsigned char>(pasteEnd_[i]));
    endMatched_ = 0;
    if (decoderPending()) {
        resetDecoder();
        pasteCharacter(REPLACEMENT_CHARACTER);
    }
    Paste paste = std::move(paste_);
    paste.whole = paste.whole && whole;
    paste_ = {};
    inPaste_ = false;
    events.push_back(std::move(paste));
}
