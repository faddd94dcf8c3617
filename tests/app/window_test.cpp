// The window under a virtual display: the executable writes a real frame; Chinese texts are drawn, not boxes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "services/content_box.h"
#include "services/net/wire_game_types.h"
#include "support/game_process.h"
#include "support/loopback_game_server.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "engine/ui_build.h"
#ifdef CIV_WINDOW
#include "engine/audio.h"
#include "engine/sdl/mixer.h"
#include "engine/sdl/window.h"
#endif

namespace {

// Runs the game executable, or this test binary again, in child processes and judges them by exit
// status, captured log and screenshot pixels. Shell hands back a command's status and merged
// output, while ReadPng unpacks a screenshot into a Picture that At and Colours then sample. The
// drawing tests go through xvfb-run and skip themselves without it; the first test instead removes
// the display and expects a refusal. Where a run needs the player's consent, an earlier headless
// run has to store it in the same data directory first. The mixer test works in this process and
// needs no display.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Pixels lie row by row, three bytes each: in a picture 720 wide, (2, 1) starts at byte (720 +
  // 2) * 3 = 2166. Nothing is checked here, so the caller keeps x and y inside the picture.
  std::array<uint8_t, 3> At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Reads PNG's big-endian integers: 00 00 02 D0 gives 720. Each char goes through uint8_t first,
// because a signed char such as 0x89 would otherwise spread its sign bit over the upper bytes. The
// caller makes sure that four bytes remain at i.
uint32_t Be32(const std::string& s, size_t i) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(s[i])) << 24) | (static_cast<uint32_t>(static_cast<uint8_t>(s[i + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[i + 2])) << 8) | static_cast<uint8_t>(s[i + 3]);
}

/// Reads the window's screenshots: 8-bit RGB, stored deflate blocks, filter 0 (what the window writes).
bool ReadPng(const std::string& path, Picture& pic, std::string& why) {
  std::ifstream f(path, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as an empty string, so it is reported here as well.
  if (s.size() < 8 || s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return why = "not a PNG", false;
  std::string z;
  // A chunk is a 4-byte length, a 4-byte type, n bytes of data and a 4-byte CRC, hence 12 + n per
  // step and data at i + 8. The CRC is skipped, not verified.
  for (size_t i = 8; i + 12 <= s.size();) {
    const uint32_t n = Be32(s, i);
    const std::string type = s.substr(i + 4, 4);
    if (i + 12 + n > s.size()) return why = "truncated chunk", false;
    if (type == "IHDR") {
      pic.width = static_cast<int>(Be32(s, i + 8));
      pic.height = static_cast<int>(Be32(s, i + 12));
      if (s[i + 16] != 8 || s[i + 17] != 2) return why = "not 8-bit RGB", false;
    } else if (type == "IDAT") {
      // The pixel stream may be split over several IDAT chunks; only their joined data forms one
      // zlib stream.
      z += s.substr(i + 8, n);
    }
    i += 12 + n;
  }
  std::string raw;
  // Starts at 2 to pass the zlib header. A stored block has one head byte, a little-endian length
  // in two bytes and that length's complement in two more, so its data begins at i + 5.
  for (size_t i = 2; i < z.size();) {
    const auto head = static_cast<uint8_t>(z[i]);
    // Bits 1 and 2 of the head hold the block type, and zero means stored. Any other type would
    // need a real inflater.
    if ((head & 6) != 0) return why = "compressed block", false;
    const size_t len = static_cast<uint8_t>(z[i + 1]) | (static_cast<size_t>(static_cast<uint8_t>(z[i + 2])) << 8);
    raw += z.substr(i + 5, len);
    i += 5 + len;
    // Bit 0 marks the last block. Without this stop the checksum that ends the zlib stream would
    // be read as another block.
    if (head & 1) break;
  }
  // Each row is led by a filter byte: 720 pixels take 720 * 3 + 1 = 2161 bytes.
  const size_t row = static_cast<size_t>(pic.width) * 3 + 1;
  if (pic.width <= 0 || raw.size() != row * static_cast<size_t>(pic.height)) return why = "bad pixel data size", false;
  for (int y = 0; y < pic.height; ++y) {
    if (raw[static_cast<size_t>(y) * row] != 0) return why = "filtered row", false;
    // Copies the row without its filter byte. Rows are appended, so the Picture passed in must
    // start with no pixels.
    pic.rgb.insert(pic.rgb.end(), raw.begin() + static_cast<long>(static_cast<size_t>(y) * row + 1),
                   raw.begin() + static_cast<long>(static_cast<size_t>(y + 1) * row));
  }
  return true;
}

// Counts the distinct colours in a half-open rectangle, clipped to the picture, so one lying
// wholly outside gives 0. A flat area gives 1, while text raises the count through the blended
// shades at its glyph edges; that is how the tests tell drawn text from an empty box.
size_t Colours(const Picture& p, int x0, int y0, int x1, int y1) {
  std::set<uint32_t> seen;
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
      const auto c = p.At(x, y);
      seen.insert((static_cast<uint32_t>(c[0]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[2]);
    }
  return seen.size();
}

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

struct ShellResult {
  // Stays -1 when the command cannot be started or its shell is ended by a signal, so neither case
  // can pass for a normal exit code.
  int status = -1;
  std::string out;
};

// Runs the command to its end and blocks until then. The output is drained before pclose, since a
// child facing a full pipe would stop writing and never exit.
ShellResult Shell(const std::string& cmd) {
  ShellResult r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// The process id keeps test runs going on at the same time apart; the removal clears what an
// earlier process with the same id may have left.
std::filesystem::path Fresh(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() / ("civ_window_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// The display libraries keep caches for the life of the process; only our own code's leaks matter here.
const char* kEnv = "ASAN_OPTIONS=detect_leaks=0 ";

}  // namespace

TEST(Window, WithoutADisplayTheGameSaysWhatToDo) {
  const auto dir = Fresh("nodisplay");
  // No display server, and drivers that start but show on no screen: one line, no endless invisible run.
  for (const char* driver : {"x11", "offscreen", "dummy"}) {
    const ShellResult r = Shell(std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=") + driver + " " + kEnv +
                                CIV_EXE + " --seconds 30 --data-dir " + dir.string());
    // Status 2 is the refusal looked for: 0 would mean that the game ran with nothing to show it
    // on.
    EXPECT_EQ(r.status, 2) << driver << ": " << r.out;
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << driver << ": " << r.out;
  }
  std::filesystem::remove_all(dir);
}

TEST(Window, ExecutableWritesTheLastFrameUnderXvfb) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  const auto dir = Fresh("exe");
  const std::string data = (dir / "data").string();
  const std::string shot = (dir / "shot.png").string();
  // A returning player: the first run (headless) gives the consent the window would ask for.
  ASSERT_EQ(Shell(std::string(kEnv) + CIV_EXE + " --headless --seconds 2 --data-dir " + data).status, 0);
  // xvfb-run takes its first argument as the program to start, so env has to stand before the
  // variable assignment in kEnv.
  const ShellResult r = Shell(std::string("xvfb-run -a -s '-screen 0 800x1400x24' env ") + kEnv + CIV_EXE +
                      " --seconds 4 --log --screenshot " + shot + " --data-dir " + data);
  ASSERT_EQ(r.status, 0) << r.out;
  Picture pic;
  std::string why;
  ASSERT_TRUE(ReadPng(shot, pic, why)) << why;
  EXPECT_GT(pic.width, 100);
  EXPECT_GT(pic.height, pic.width);  // the portrait layout
  EXPECT_GT(Colours(pic, 0, 0, pic.width, pic.height), 1u) << "one flat colour: nothing was drawn\n" << r.out;
  // The window's own count of what it drew: Chinese labels, none with a glyph the font lacks.
  const size_t at = r.out.find(" Chinese, ");
  ASSERT_NE(at, std::string::npos) << r.out;
  // The count stands between the preceding comma and " Chinese, ": from ", 12 Chinese, " this cuts
  // out "12".
  const size_t from = r.out.rfind(", ", at) + 2;
  EXPECT_GT(std::stol(r.out.substr(from, at - from)), 0) << "no Chinese label was drawn\n" << r.out;
  // The leading space matters: without it "10 missing glyphs" would match too.
  EXPECT_NE(r.out.find(" 0 missing glyphs"), std::string::npos) << r.out;
  // A failed ASSERT returns before this line, which leaves the screenshot and the data on disk.
  std::filesystem::remove_all(dir);
}

TEST(Window, TheChatBoxRankListsAndVersionNoticeFromTheServerAreDrawn) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  const auto dir = Fresh("services");
  const std::string data = (dir / "data").string();
  using Lines = std::optional<std::vector<std::string>>;
  using Ranks = std::optional<std::vector<RankListData>>;
  LoopbackGameServer server;
  std::atomic<bool> named{false};
  server.On("Login", [&named](const net::WireCall&, LoopbackGameServer& s) {
    s.SendCall("LoginCallback", {net::Param(true), net::Param(std::string("欢迎"))});
    // exchange returns the old value, so the first login alone gets the name change; later ones
    // fall through to the history, the chat line and the version.
    if (!named.exchange(true)) {
      s.SendCall("ChangeNameCallBack", {net::Param(true), net::Param(std::string("张三丰")), net::Param(std::string("改名成功"))});
      return;
    }
    s.SendCall("HistortMsg", {net::Param(Lines(std::vector<std::string>{
                                 "李四：早上好", ContentBox::AgeUpLine("王五", "青铜时代"), "赵六：<color=#FF0000>红字</color>"}))});
    s.SendCall("Chat", {net::Param(std::string("张三丰：大家好"))});
    // The chat run below expects this high number to bring up the notice 有新版本.
    s.SendCall("CheckVersion", {net::Param(std::string("99999"))});
  });
  server.On("GetRankList", [](const net::WireCall&, LoopbackGameServer& s) {
    s.SendCall("SendRankBack", {net::Param(RankListType::Civilization),
                                net::Param(Ranks(std::vector<RankListData>{{1, "甲文明", 9'100'000}, {2, "乙文明", 8'000}}))});
  });
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());

  // A first, headless run gives the consent the window would ask for and takes the name from the server.
  {
    // The long duration is not meant to run out: the test ends the game itself once the rename
    // callback is in the log, and status 0 then asks for an orderly exit.
    Game first({"--headless", "--seconds", "100000", "--speed", "1", "--log", "--data-dir", data, "--server", address});
    ASSERT_NE(first.WaitFor("改名回调"), std::string::npos) << first.output;
    first.Terminate();
    ASSERT_EQ(first.Wait(), 0) << first.output;
  }
  auto run = [&](const std::string& window, const std::string& shot) {
    return Shell(std::string("xvfb-run -a -s '-screen 0 800x1400x24' env ") + kEnv + CIV_EXE + " --seconds 12 --log --open " +
                 window + " --screenshot " + shot + " --server " + address + " --data-dir " + data);
  };
  auto drawn = [](const ShellResult& r, const std::string& text) {
    // The closing newline makes the text match to its end, so a longer label that merely begins
    // with it does not count.
    return r.out.find("window text: " + text + "\n") != std::string::npos;
  };

  const std::string chatShot = (dir / "chat.png").string();
  const ShellResult chat = run("chat", chatShot);
  ASSERT_EQ(chat.status, 0) << chat.out;
  EXPECT_NE(chat.out.find(" 0 missing glyphs"), std::string::npos) << chat.out;
  for (const char* line : {"李四：早上好", "王五 进入了青铜时代！", "张三丰：大家好", "有新版本", "发送", "全部"})
    EXPECT_TRUE(drawn(chat, line)) << line << "\n" << chat.out;
  EXPECT_TRUE(drawn(chat, "赵六：<color=#FF0000>红字</color>")) << "a player's tags are shown as typed\n" << chat.out;
  Picture pic;
  std::string why;
  ASSERT_TRUE(ReadPng(chatShot, pic, why)) << why;
  // The box's coordinates are in a layout 720 units wide; s turns them into pixels. In a picture
  // 1440 wide s is 2, and x = 8 becomes 16.
  const float s = static_cast<float>(pic.width) / 720.0f;
  // The open box's lines: glyphs over its backdrop.
  EXPECT_GT(Colours(pic, static_cast<int>(8 * s), static_cast<int>(628 * s), static_cast<int>(712 * s), static_cast<int>(1188 * s)),
            10u);

  const ShellResult ranks = run("ranks", (dir / "ranks.png").string());
  ASSERT_EQ(ranks.status, 0) << ranks.out;
  // The scores sent as 9'100'000 and 8'000 must appear shortened, as 9.10M and 8.00K.
  for (const char* text : {"排行榜", "甲文明", "9.10M", "乙文明", "8.00K"}) EXPECT_TRUE(drawn(ranks, text)) << text << "\n" << ranks.out;
  std::filesystem::remove_all(dir);
}

#ifdef CIV_WINDOW
// Runs in a child process under the virtual display (the parent re-runs this binary with the filter).
TEST(Window, ToolkitDrawsChineseTextsAndTheWorld) {
  // The variable tells the child from the parent. Without it the child would start yet another
  // child instead of drawing.
  if (std::getenv("CIV_WINDOW_TEST_CHILD") == nullptr) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    // Resolved here, because within the command /proc/self would mean a different process.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter has to repeat this test's name. If the two differ, gtest finds nothing to run and
    // by default still exits with 0, so the parent would pass with nothing drawn.
    const ShellResult r = Shell(std::string("xvfb-run -a -s '-screen 0 800x1400x24' env CIV_WINDOW_TEST_CHILD=1 ") + kEnv + self +
                        " --gtest_filter=Window.ToolkitDrawsChineseTextsAndTheWorld");
    EXPECT_EQ(r.status, 0) << r.out;
    return;
  }
  using namespace engine;
  FrameLoop::Reset();
  std::string error;
  auto window = sdl::Window::Open({}, error);
  ASSERT_NE(window, nullptr) << error;
  ASSERT_FALSE(window->fontPath().empty());

  Canvas* canvas = ui::MakeCanvas("Canvas");
  ui::MakePanel(canvas->gameObject(), "Bar", {0, 0, 720, 120}, Color::FromBytes(0x2F, 0x35, 0x42));
  Text* label = ui::MakeText(canvas->gameObject(), "Age", {20, 20, 680, 80}, "<color=#BADC58>张三 进入了青铜时代！</color>", 40);
  ui::MakeButton(canvas->gameObject(), "Build", {260, 1100, 200, 90}, "建造");
  auto* bar = ui::MakePanel(canvas->gameObject(), "Progress", {60, 1000, 600, 30}, Color::FromBytes(0x44, 0xBD, 0x32));
  bar->fillAmount = 0.5f;
  // A multi-line input with a report longer than its box: wrapped, its last lines at the box's bottom.
  InputField* report = ui::MakeInputField(canvas->gameObject(), "Report", {60, 160, 600, 200}, "请描述");
  report->multiLine = true;
  report->fontSize = 26;
  std::string longReport;
  for (int i = 0; i < 12; ++i) longReport += "第" + std::to_string(i + 1) + "次建造以后游戏卡住了，";
  report->SetText(longReport);
  window->SetWorldPainter([](WorldPainter& p) {
    p.FillRect({0, 0}, {2, 2}, Color::FromBytes(0xC0, 0x80, 0x40));
    p.Label({0, 0}, "市场", 0.5f);
  });
  const auto dir = Fresh("toolkit");
  const std::string shot = (dir / "frame.png").string();
  ASSERT_TRUE(window->PumpEvents());
  ASSERT_TRUE(window->Render(shot, &error)) << error;

  const auto stats = window->textStats();
  // The label, the button, the report and the world's 市场 all hold Chinese, so the bound leaves one
  // to spare.
  EXPECT_GE(stats.cjkTexts, 3);
  EXPECT_EQ(stats.missingGlyphs, 0);
  Picture pic;
  ASSERT_TRUE(ReadPng(shot, pic, error)) << error;
  const float s = canvas->scaleFactor();
  // The rectangle is in canvas units; the factor s converts it to the screenshot's pixels.
  const Rect r = CanvasRectOf(label->gameObject());
  // The label's box holds its green glyphs over the bar's colour, and many shades of their edges.
  EXPECT_GT(Colours(pic, static_cast<int>(r.x * s), static_cast<int>(r.y * s), static_cast<int>((r.x + r.w) * s),
                    static_cast<int>((r.y + r.h) * s)),
            10u);
  // The report's lowest band holds glyphs (its last lines), and so does its top band (earlier ones).
  EXPECT_GT(Colours(pic, static_cast<int>(70 * s), static_cast<int>(310 * s), static_cast<int>(650 * s),
                    static_cast<int>(350 * s)),
            3u);
  // The report's box spans y 160 to 360 and x 60 to 660. Both bands stay 10 units inside it, so
  // its outer edge adds no colours to the count.
  EXPECT_GT(Colours(pic, static_cast<int>(70 * s), static_cast<int>(170 * s), static_cast<int>(650 * s),
                    static_cast<int>(210 * s)),
            3u);
  // The progress bar is filled to its middle only.
  const int barY = static_cast<int>(1015 * s);
  // The bar runs from x = 60 to 660, so half filled it ends at 360: 200 lies in the filled part
  // and 600 beyond it.
  EXPECT_EQ(pic.At(static_cast<int>(200 * s), barY), (std::array<uint8_t, 3>{0x44, 0xBD, 0x32}));
  EXPECT_NE(pic.At(static_cast<int>(600 * s), barY), (std::array<uint8_t, 3>{0x44, 0xBD, 0x32}));
  // The world tile sits at the centre of the window.
  EXPECT_EQ(pic.At(pic.width / 2 + 3, pic.height / 2 + 20), (std::array<uint8_t, 3>{0xC0, 0x80, 0x40}));
  window.reset();
  FrameLoop::Reset();
  std::filesystem::remove_all(dir);
}
#endif

#ifdef CIV_WINDOW
TEST(Window, MixerPlaysTracksAndOneShotsOnTheDummyDevice) {
  using namespace engine;
  // The driver has to be set before the mixer opens its device. It is unset right after, so that
  // later code in this process does not inherit it.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto mixer = sdl::OpenMixer(error);
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_NE(mixer, nullptr) << error;
  auto tone = audio::synth::ToClip("tone", audio::synth::Tone(440, 440, 0.2f));
  auto stereo = audio::synth::ToClip("pad", audio::synth::Tone(220, 330, 0.5f), true);
  // Nothing below is compared with an expected value: the test passes if these calls and the
  // mixer's destruction run without a crash.
  mixer->PlayOneShot(tone, 0.5f);
  mixer->PlayTrack(1, stereo, 1, true);
  mixer->SetTrackVolume(1, 0.25f);
  mixer->PlayTrack(1, tone, 2.0f, false);  // replaces what the track played; the volume is clamped
  mixer->SetTrackVolume(2, 0.5f);          // an unknown track is ignored
  // A null clip must be accepted as well.
  mixer->PlayOneShot(nullptr, 1);
  mixer->StopTrack(1);
  mixer->StopAll();
  mixer.reset();
}
#endif
