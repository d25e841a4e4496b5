#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lexicomp {

// One message taken off the stream: its body, or what was wrong with the bytes where one
// should have been.
struct Frame {
  bool ok = false;
  std::string body;
  std::string_view fault;  // one of the reader's own fixed texts
};

// Cuts a byte stream into `Content-Length` framed messages. Bytes come in any pieces; a
// malformed header, or a body cut short by the next header, is one faulty frame, and reading
// goes on at the next "Content-Length:".
class MessageReader {
 public:
  static constexpr size_t MAX_HEADER = 8192;
  static constexpr size_t MAX_BODY = 64u << 20;

  void feed(std::string_view bytes);
  // The next frame, if a whole one (or a fault) is there.
  bool next(Frame& frame);
  // Bytes of a message begun but not complete.
  bool partial() const { return start_ < buffer_.size(); }

 private:
  enum class State { HEADER, BODY, SKIP };
  std::string_view held() const { return std::string_view(buffer_).substr(start_); }
  void drop(size_t count);
  // Leave SKIP, or a cut body, at the next header; false when none has come yet.
  bool resync(size_t from);
  bool read_header(Frame& frame);
  bool read_body(Frame& frame);

  std::string buffer_;
  size_t start_ = 0;  // bytes before it are used up
  State state_ = State::HEADER;
  size_t length_ = 0;   // of the body being read
  size_t scanned_ = 0;  // of the held bytes, searched already for an end or a header
};

// `body` with its header, as it goes on the wire.
std::string framed(std::string_view body);

}  // namespace lexicomp
