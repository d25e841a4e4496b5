#include "lsp/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexicomp {
namespace {

// Every frame the reader gives for `stream` fed in pieces of `piece` bytes: a body, or
// "!" and the fault.
std::vector<std::string> frames_of(const std::string& stream, size_t piece) {
  MessageReader reader;
  std::vector<std::string> out;
  for (size_t at = 0; at < stream.size(); at += piece) {
    reader.feed(std::string_view(stream).substr(at, piece));
    Frame frame;
    while (reader.next(frame))
      out.push_back(frame.ok ? frame.body : "!" + std::string(frame.fault));
  }
  return out;
}

TEST(MessageReader, CutsTheStreamWhateverPiecesItComesIn) {
  struct Case {
    std::string stream;
    std::vector<std::string> frames;
  };
  const std::vector<Case> cases = {
      {framed("{}") + framed("[1]"), {"{}", "[1]"}},
      {"content-length: 2\r\nContent-Type: x\r\n\r\n{}", {"{}"}},
      {"Content-Length:  3 \r\n\r\nabc", {"abc"}},
      {"Content-Length: 0\r\n\r\n", {""}},
      {"Content-Length: x\r\n\r\n{}" + framed("ok"), {"!Content-Length is not a number", "ok"}},
      {"Content-Length: 1x\r\n\r\n" + framed("ok"), {"!Content-Length is not a number", "ok"}},
      {"X: 1\r\n\r\n" + framed("ok"), {"!no Content-Length header", "ok"}},
      {"cOnTeNt-LeNgTh: 2\r\n\r\n{}", {"{}"}},
      // Only that name counts, whatever names stand beside it.
      {"Content-Lengths: 9\r\nX-A-Header-Name-Past-Sixteen: 9\r\nContent-Length: 2\r\n\r\n{}",
       {"{}"}},
      {"Content-Lengt: 2\r\n\r\n{}" + framed("ok"), {"!no Content-Length header", "ok"}},
      // After a fault, every 'c' and 'C' may start the next header, and only a whole one does.
      {"Content-Length: x\r\n\r\ncCcontent-lengtCONTENT-LENGTHcC" + framed("ok"),
       {"!Content-Length is not a number", "ok"}},
      {"garbage\r\n\r\n" + framed("ok"), {"!malformed header line", "ok"}},
      {"Content-Length: 100\r\n\r\n{\"a\":1}" + framed("ok"),
       {"!the message is shorter than its Content-Length", "ok"}},
      {"Content-Length: 99999999999\r\n\r\n" + framed("ok"),
       {"!Content-Length above the limit of 64 MiB", "ok"}},
      {std::string(9000, 'h') + framed("ok"), {"!header longer than 8 KiB", "ok"}},
      // A body may hold the header's words inside a string: it is a body all the same.
      {framed("\"Content-Length: 5\""), {"\"Content-Length: 5\""}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {c.stream.size(), size_t{1}, size_t{7}}) {
      SCOPED_TRACE(c.stream.substr(0, 60) + " in pieces of " + std::to_string(piece));
      EXPECT_EQ(frames_of(c.stream, piece), c.frames);
    }
  }
}

TEST(MessageReader, ABodyStillComingIsPartialAndNotAFrame) {
  MessageReader reader;
  reader.feed("Content-Length: 10\r\n\r\n12345");
  Frame frame;
  EXPECT_FALSE(reader.next(frame));
  EXPECT_TRUE(reader.partial());
  reader.feed("67890");
  ASSERT_TRUE(reader.next(frame));
  EXPECT_EQ(frame.body, "1234567890");
  EXPECT_FALSE(reader.partial());
}

}  // namespace
}  // namespace lexicomp
