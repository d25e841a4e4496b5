// The status page of --report as a real browser sees it: the DOM that headless Chromium builds
// from it, and the pixels it paints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::TempDir;
using testing_support::Workspace;

// Seven strings: a Latin-1 byte and markup in a text, a tab (a control code of the game) and a
// name with a byte above 0x7F.
const char* const MASTER =
    "##name English\n"
    "STR_A:Hello\n"
    "STR_B:{NUM} item{P \"\" s}\n"
    "STR_C:Caf\xe9 <b>bold</b> & \"q\"\n"
    "STR_D:Tab\there\n"
    "STR_E:{STRING} and {CURRENCY}\n"
    "STR_F:Far\n"
    "STR_\xc4:\xdc"
    "ber\n";

const char* const GERMAN =
    "##name German\n##ownname Deutsch\nSTR_A:Hallo\nSTR_B:{NUM} Ding{P \"\" e}\nSTR_C::\n"
    "STR_D:x\nSTR_E:{STRING} und {CURRENCY}\nSTR_F:Weit\nSTR_\xc4:\xfc"
    "ber\n";
// One translated, one rejected, five missing, one unknown.
const char* const FRENCH = "##name French\nSTR_A:Bonjour\nSTR_B:{CURRENCY}\nSTR_Z:x\n";
// Names and texts that would be markup if they were not escaped; two translated, one
// rejected (twice), four missing.
const char* const HOSTILE =
    "##name <script>x</script>\xc4\xf6 & \"q\"\n"
    "##ownname </details><b>x</b>\n"
    "STR_A:<script>alert(1)</script>\n"
    "STR_B:{CURRENCY} <i>faux</i>\n"
    "STR_B:{STRING} </details><b>y</b> \xe9\n"
    "STR_E:{STRING} et {CURRENCY}\n";

// The browser: $LEXICOMP_CHROMIUM, else chromium or chromium-browser on PATH; "" when none.
std::string find_chromium() {
  if (const char* given = std::getenv("LEXICOMP_CHROMIUM"); given != nullptr && *given != '\0') {
    return given;
  }
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const char* names[] = {"chromium", "chromium-browser"};
    for (const char* name : names) {
      fs::path candidate = fs::path(dir) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return "";
}

// Run the browser headless on `url` with `extra` flags, its stdout into `out`, in a profile of
// its own. Its whole process group is killed if it takes longer than two minutes.
int run_chromium(const std::string& chromium, const std::vector<std::string>& extra,
                 const std::string& url, const fs::path& out) {
  TempDir profile;
  std::vector<std::string> args = {chromium,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.path().string()};
  // Its sandbox refuses to start as root.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(url);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setpgid(0, 0);
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int null = open("/dev/null", O_RDWR);
    if (fd < 0 || null < 0) _exit(127);
    dup2(null, 0);
    dup2(fd, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  int wait_status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (waitpid(pid, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Helpers it started and left behind are of its group.
  kill(-pid, SIGKILL);
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// Decodes a PNG (8-bit RGB or RGBA, the form Chromium writes) with the standard library's
// zlib and counts its pixels: "width height distinct translated rejected missing", the last
// three being the pixels near each bar colour.
const char* const PNG_PIXELS = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat, head = 8, b'', None
while pos < len(data):
    size, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + size]
    if kind == b'IHDR':
        head = struct.unpack('>IIBBBBB', body)
    elif kind == b'IDAT':
        idat += body
    pos += 12 + size
width, height, depth, colour, _, _, interlace = head
assert depth == 8 and colour in (2, 6) and interlace == 0, head
bpp = 3 if colour == 2 else 4
raw = zlib.decompress(idat)
stride = width * bpp
zero = bytes(stride)
prev = bytearray(stride)
rows = {}
for y in range(height):
    kind = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    if kind == 2 and line == zero:
        line = bytearray(prev)
    elif kind == 2:
        line = bytearray((p + q) & 255 for p, q in zip(line, prev))
    elif kind != 0:
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            else:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows[bytes(line)] = rows.get(bytes(line), 0) + 1
    prev = line
counts = {}
for key, times in rows.items():
    for x in range(0, stride, bpp):
        counts[key[x:x + 3]] = counts.get(key[x:x + 3], 0) + times
def near(r, g, b):
    return sum(n for k, n in counts.items()
               if abs(k[0] - r) <= 8 and abs(k[1] - g) <= 8 and abs(k[2] - b) <= 8)
print(width, height, len(counts), near(0x2d, 0xa4, 0x4e), near(0xcf, 0x22, 0x2e),
      near(0xc4, 0xcc, 0xd4))
)";

std::string png_pixels(const fs::path& png) {
  TempDir dir;
  dir.write("pixels.py", PNG_PIXELS);
  std::string command =
      "python3 " + (dir.path() / "pixels.py").string() + " " + png.string() + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string out;
  char chunk[4096];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
  int status = pclose(pipe);
  return status == 0 ? out : "python3 failed: " + out;
}

// Every test here needs the browser; without one each is skipped, saying how to get it.
class StatusPageBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium = find_chromium();
    if (chromium.empty()) {
      GTEST_SKIP() << "no browser: neither chromium nor chromium-browser is on PATH and "
                      "LEXICOMP_CHROMIUM is not set (Debian: apt-get install chromium)";
    }
  }
  std::string chromium;
};

TEST_F(StatusPageBrowser, RowsPercentagesAndHostileNamesInTheDomAndAPaintedPage) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  ws.write("lang/german.txt", GERMAN);
  ws.write("lang/french.txt", FRENCH);
  ws.write("lang/hostile.txt", HOSTILE);
  ProcessResult r = ws.run({"--all", "--check", "--report=status.html"});
  ASSERT_EQ(0, r.status) << r.err;
  std::string page = ws.read("status.html");
  // Another process (with other hash keys) writes the same bytes: nothing of the moment in it.
  ASSERT_EQ(0, ws.run({"--all", "--check", "--report=again.html"}).status);
  EXPECT_EQ(page, ws.read("again.html"));

  const std::string url = "file://" + (ws.path() / "status.html").string();
  const fs::path dom_file = ws.path() / "dom.html";
  ASSERT_EQ(0, run_chromium(chromium, {"--dump-dom"}, url, dom_file));
  std::string dom = ws.read("dom.html");
  ASSERT_NE(std::string::npos, dom.find("</html>")) << dom;

  // One row per translation, in name order, with the record's numbers.
  size_t table = dom.find("<table class=\"s\">");
  ASSERT_NE(std::string::npos, table);
  std::string summary = dom.substr(table, dom.find("</table>", table) - table);
  EXPECT_EQ(3u, occurrences(summary, "<tr><td><a href=")) << summary;
  const struct {
    const char* file;
    const char* cells;
  } rows[] = {
      {"lang/french.txt",
       "<td class=\"n pc\">14.2%</td>.*<td class=\"n\">1</td><td class=\"n\">1</td><td "
       "class=\"n\">5</td><td class=\"n\">1</td>"},
      {"lang/german.txt",
       "<td class=\"n pc\">100.0%</td>.*<td class=\"n\">7</td><td class=\"n\">0</td><td "
       "class=\"n\">0</td><td class=\"n\">0</td>"},
      {"lang/hostile.txt",
       "<td class=\"n pc\">28.5%</td>.*<td class=\"n\">2</td><td class=\"n\">1</td><td "
       "class=\"n\">4</td><td class=\"n\">0</td>"},
  };
  size_t previous = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].file);
    std::string head =
        "<tr><td><a href=\"#t" + std::to_string(i + 1) + "\">" + rows[i].file + "</a></td>";
    size_t at = summary.find(head);
    ASSERT_NE(std::string::npos, at);
    EXPECT_LT(previous, at);
    previous = at;
    std::string row = summary.substr(at, summary.find("</tr>", at) - at);
    std::string cells = rows[i].cells;
    size_t gap = cells.find(".*");
    size_t first = row.find(cells.substr(0, gap));
    ASSERT_NE(std::string::npos, first) << row;
    EXPECT_NE(std::string::npos, row.find(cells.substr(gap + 2), first)) << row;
  }

  // The hostile names are text: escaped in the serialised DOM, and no element came of them.
  EXPECT_EQ(0u, occurrences(dom, "<script"));
  EXPECT_EQ(2u, occurrences(dom, "&lt;script&gt;x&lt;/script&gt;\xc3\x84\xc3\xb6 &amp; \"q\""));
  EXPECT_EQ(1u, occurrences(dom, "&lt;/details&gt;&lt;b&gt;x&lt;/b&gt;"));
  EXPECT_EQ(1u, occurrences(dom, "{STRING} &lt;/details&gt;&lt;b&gt;y&lt;/b&gt; \xc3\xa9"));
  EXPECT_EQ(1u, occurrences(dom, "{CURRENCY} &lt;i&gt;faux&lt;/i&gt;"));
  EXPECT_EQ(0u, occurrences(dom, "<b>x</b>"));
  EXPECT_EQ(0u, occurrences(dom, "<b>y</b>"));
  EXPECT_EQ(0u, occurrences(dom, "<i>faux"));
  EXPECT_EQ(3u, occurrences(dom, "<details>"));
  EXPECT_EQ(3u, occurrences(dom, "</details>"));
  // Latin-1 bytes as the characters the game shows, control codes marked.
  EXPECT_NE(std::string::npos, dom.find("STR_\xc3\x84:\xc3\x9c"
                                        "ber\n"));
  EXPECT_NE(std::string::npos, dom.find("STR_C:Caf\xc3\xa9 &lt;b&gt;bold&lt;/b&gt; &amp; \"q\""));
  EXPECT_NE(std::string::npos, dom.find("STR_D:Tab<span class=\"x\">\\x09</span>here"));

  // Painted, not blank: the three colours of the bars are there, in amounts that only bars
  // give (the legend's swatches are a few hundred pixels). The PNG is decoded in full, so an
  // image of one colour, or of text alone, cannot pass.
  const fs::path png = ws.path() / "shot.png";
  ASSERT_EQ(0, run_chromium(chromium, {"--screenshot=" + png.string(), "--window-size=1200,900"},
                            url, ws.path() / "shot.out"));
  ASSERT_TRUE(fs::exists(png));
  std::istringstream pixels(png_pixels(png));
  int width = 0, height = 0, distinct = 0, translated = 0, rejected = 0, missing = 0;
  ASSERT_TRUE(pixels >> width >> height >> distinct >> translated >> rejected >> missing)
      << pixels.str();
  EXPECT_EQ(1200, width);
  EXPECT_EQ(900, height);
  EXPECT_LT(20, distinct);
  EXPECT_LT(2000, translated) << pixels.str();
  EXPECT_LT(300, rejected) << pixels.str();
  EXPECT_LT(2000, missing) << pixels.str();
}

// Following a row's link opens that row's section, and only it: its target is inside the
// section, which a browser reveals on a fragment's navigation. The page has no script.
TEST_F(StatusPageBrowser, FollowingARowsLinkOpensItsSection) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  ws.write("lang/broken.txt", "STR_A:x\nno colon\nSTR_Q:q\n");
  ws.write("lang/fatal.txt", "STR_A:x\n##plural 99\n");
  ws.write("lang/german.txt", GERMAN);
  ASSERT_EQ(1, ws.run({"--all", "--check", "--report=status.html"}).status);
  ASSERT_EQ(0u, occurrences(ws.read("status.html"), "<script"));
  const char* files[] = {"lang/broken.txt", "lang/fatal.txt", "lang/german.txt"};
  for (size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(files[i]);
    const std::string url =
        "file://" + (ws.path() / "status.html").string() + "#t" + std::to_string(i + 1);
    ASSERT_EQ(0, run_chromium(chromium, {"--dump-dom"}, url, ws.path() / "dom.html"));
    std::string dom = ws.read("dom.html");
    ASSERT_NE(std::string::npos, dom.find("</html>")) << dom;
    EXPECT_EQ(3u, occurrences(dom, "<details"));
    EXPECT_EQ(1u, occurrences(dom, "<details open=\"\">")) << dom;
    EXPECT_NE(std::string::npos,
              dom.find(std::string("<details open=\"\"><summary><b>") + files[i] + "</b>"));
  }
  // Without a fragment every section stays closed.
  ASSERT_EQ(0,
            run_chromium(chromium, {"--dump-dom"}, "file://" + (ws.path() / "status.html").string(),
                         ws.path() / "dom.html"));
  EXPECT_EQ(0u, occurrences(ws.read("dom.html"), " open"));
}

}  // namespace
}  // namespace lexicomp
