#include "lsp/reply_bodies.h"

#include <gtest/gtest.h>

namespace lexicomp {
namespace {

using nlohmann::json;

TEST(ErrorBody, IsTheBytesOfTheReplyBuiltAsJson) {
  const json ids[] = {nullptr,        0,         -7, int64_t{1} << 53, "h", "quote \" and \\",
                      "\xC3\xA9\x01", "\xFF bad"};
  const std::string messages[] = {"",
                                  "the message is not valid JSON",
                                  "a/b ~ {x} \x7F",
                                  "unknown method 'a\"b\\c'",
                                  std::string("nul \0 and \x1F tab\t", 17),
                                  "\xC3\x28 cut \xE2\x82",
                                  "caf\xC3\xA9 \xF0\x9F\x98\x80"};
  for (const json& id : ids) {
    for (const std::string& message : messages) {
      SCOPED_TRACE(body_of(id) + " " + body_of(json(message)));
      json built = {
          {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32601}, {"message", message}}}};
      EXPECT_EQ(error_body(id, -32601, message), body_of(built));
    }
  }
  EXPECT_EQ(error_body(nullptr, -32700, "x"),
            R"({"error":{"code":-32700,"message":"x"},"id":null,"jsonrpc":"2.0"})");
}

}  // namespace
}  // namespace lexicomp
