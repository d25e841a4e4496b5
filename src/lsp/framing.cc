#include "lsp/framing.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace lexicomp {
namespace {

constexpr std::string_view LENGTH_HEADER = "content-length:";
constexpr std::string_view HEADER_END = "\r\n\r\n";

// ASCII only, as header names are; std::tolower was a library call for every byte searched.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where `c` is in `text` at or after `from`, or npos.
size_t find_byte(std::string_view text, char c, size_t from) {
  if (from >= text.size()) return std::string_view::npos;
  const void* found = std::memchr(text.data() + from, c, text.size() - from);
  return found == nullptr ? std::string_view::npos
                          : static_cast<size_t>(static_cast<const char*>(found) - text.data());
}

// Whether `name` (with its colon) is "Content-Length:" in any letter case.
bool is_length_header(std::string_view name) {
  return name.size() == LENGTH_HEADER.size() &&
         std::equal(name.begin(), name.end(), LENGTH_HEADER.begin(),
                    [](char a, char b) { return lower(a) == b; });
}

// Where "Content-Length:" starts in `text` at or after `from`, in any letter case. Only a 'C' or
// a 'c' can start one: memchr finds those many bytes a step, where a loop tried every byte.
size_t find_length_header(std::string_view text, size_t from) {
  if (text.size() < LENGTH_HEADER.size()) return std::string_view::npos;
  const size_t last = text.size() - LENGTH_HEADER.size();
  size_t upper = find_byte(text, 'C', from);
  size_t lower_c = find_byte(text, 'c', from);
  for (;;) {
    const size_t at = std::min(upper, lower_c);
    if (at == std::string_view::npos || at > last) return std::string_view::npos;
    if (is_length_header(text.substr(at, LENGTH_HEADER.size()))) return at;
    if (at == upper) {
      upper = find_byte(text, 'C', at + 1);
    } else {
      lower_c = find_byte(text, 'c', at + 1);
    }
  }
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The body length a header block names, or a fault.
bool parse_header(std::string_view block, size_t& length, std::string_view& fault) {
  bool seen = false;
  while (!block.empty()) {
    size_t end = block.find("\r\n");
    std::string_view line = block.substr(0, end);
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      fault = "malformed header line";
      return false;
    }
    if (!is_length_header(line.substr(0, colon + 1))) continue;
    std::string_view value = trimmed(line.substr(colon + 1));
    if (value.empty() ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      fault = "Content-Length is not a number";
      return false;
    }
    // Past 12 digits it is past the limit, and might not fit.
    length = MessageReader::MAX_BODY + 1;
    if (value.size() <= 12) std::from_chars(value.data(), value.data() + value.size(), length);
    seen = true;
  }
  if (!seen) {
    fault = "no Content-Length header";
    return false;
  }
  if (length > MessageReader::MAX_BODY) {
    fault = "Content-Length above the limit of 64 MiB";
    return false;
  }
  return true;
}

}  // namespace

void MessageReader::feed(std::string_view bytes) {
  // Used-up bytes go once they are most of the buffer, so a long stream costs linear time.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

void MessageReader::drop(size_t count) {
  start_ += count;
  scanned_ = 0;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
    // A large message's room goes with it.
    if (buffer_.capacity() > (1u << 20)) buffer_.shrink_to_fit();
  }
}

bool MessageReader::resync(size_t from) {
  size_t at = find_length_header(held(), from);
  if (at == std::string_view::npos) {
    // A header may be arriving in pieces: its first bytes stay.
    size_t keep = std::min(held().size(), LENGTH_HEADER.size() - 1);
    drop(held().size() - keep);
    return false;
  }
  drop(at);
  state_ = State::HEADER;
  return true;
}

bool MessageReader::read_header(Frame& frame) {
  // Only what came since the last look is searched, with the bytes that may begin the end: a
  // header coming a byte at a time was searched whole for every byte.
  const size_t overlap = HEADER_END.size() - 1;
  size_t end = held().find(HEADER_END, scanned_ > overlap ? scanned_ - overlap : 0);
  if (end == std::string_view::npos) scanned_ = held().size();
  std::string_view fault;
  if (end == std::string_view::npos ? held().size() > MAX_HEADER : end > MAX_HEADER) {
    fault = "header longer than 8 KiB";
  } else if (end == std::string_view::npos) {
    return false;
  } else if (parse_header(held().substr(0, end), length_, fault)) {
    drop(end + HEADER_END.size());
    state_ = State::BODY;
    return false;
  }
  // The next message may begin anywhere after the start of this one, even inside its header.
  frame = {false, {}, fault};
  state_ = State::SKIP;
  resync(1);
  return true;
}

bool MessageReader::read_body(Frame& frame) {
  if (held().size() >= length_) {
    frame = {true, std::string(held().substr(0, length_)), {}};
    drop(length_);
    state_ = State::HEADER;
    return true;
  }
  // A whole header inside a body cannot be JSON (no raw line break stands in a string): the
  // body was cut short, and the next message begins there.
  size_t from = scanned_ > LENGTH_HEADER.size() ? scanned_ - LENGTH_HEADER.size() : 0;
  scanned_ = held().size();
  size_t at = find_length_header(held(), from);
  if (at != std::string_view::npos && held().find(HEADER_END, at) != std::string_view::npos) {
    frame = {false, {}, "the message is shorter than its Content-Length"};
    drop(at);
    state_ = State::HEADER;
    return true;
  }
  if (at != std::string_view::npos) scanned_ = at;
  return false;
}

bool MessageReader::next(Frame& frame) {
  for (;;) {
    switch (state_) {
      case State::SKIP:
        if (!resync(0)) return false;
        break;
      case State::HEADER:
        if (read_header(frame)) return true;
        if (state_ == State::HEADER) return false;
        break;
      case State::BODY:
        return read_body(frame);
    }
  }
}

std::string framed(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace lexicomp
