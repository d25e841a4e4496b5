/*
 * Checks URI decoding against literal pairs, then round trips through both conversions, then root
 * prefixes at their borders.
 */
#include "lsp/uris.h"

#include <gtest/gtest.h>

namespace lexicomp {
namespace {

TEST(Uris, FileUrisToPathsAndBack) {
  struct Case {
    const char* uri;
    const char* path;  // "" for a URI that names no local file
  };
  // %C3%BC decodes to two separate bytes, and a fragment is dropped while the incomplete %2
  // survives.
  for (Case c :
       {Case{"file:///home/a/lang/de.txt", "/home/a/lang/de.txt"},
        Case{"file:///home/my%20game/lang/%C3%BC.txt", "/home/my game/lang/\xC3\xBC.txt"},
        Case{"file://localhost/x/y.txt", "/x/y.txt"}, Case{"file:///c%3A/x.txt#frag", "/c:/x.txt"},
        Case{"file:///bad%2", "/bad%2"}, Case{"file://otherhost/x.txt", ""},
        Case{"untitled:Untitled-1", ""}, Case{"file:", ""}}) {
    EXPECT_EQ(path_of_uri(c.uri), c.path) << c.uri;
  }
  // A bare # or ? would cut the path on the way back, so equality shows that both were escaped.
  for (const char* path : {"/home/my game/lang/\xC3\xBC.txt", "/a/b%c#d?e.txt", "/plain/x_y-z.~"}) {
    EXPECT_EQ(path_of_uri(uri_of_path(path)), path);
  }
  EXPECT_EQ(uri_of_path("/a b/c"), "file:///a%20b/c");
}

TEST(Uris, RelativeToTheRootOnlyUnderIt) {
  EXPECT_EQ(relative_to("/ws", "/ws/lang/de.txt"), "lang/de.txt");
  EXPECT_EQ(relative_to("/ws/", "/ws/lang/de.txt"), "lang/de.txt");
  EXPECT_EQ(relative_to("/ws", "/wsx/lang/de.txt"), "/wsx/lang/de.txt");
  EXPECT_EQ(relative_to("/ws", "/ws"), "/ws");
  // Root / is itself the separator, so only one character is dropped.
  EXPECT_EQ(relative_to("/", "/lang/de.txt"), "lang/de.txt");
}

}  // namespace
}  // namespace lexicomp
