// Tests of the keyed save library: round trips, encryption, damaged files, interrupted writes.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/ordered_map.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/storage/save_file.h"

namespace {

namespace stdfs = std::filesystem;
using Kind = SaveError::Kind;

// A sample record with a text, a number and a list; the defaulted comparison lets tests check a
// loaded value as a whole.
struct Squad {
  std::string name;
  int level = 0;
  std::vector<int> members;
  bool operator==(const Squad&) const = default;
};
// Ties the fields to JSON under their own names, so a Squad can be loaded from text such as
// {"name":"骑兵","level":2,"members":[5]}.
CIV_RECORD(Squad, name, level, members)

class SaveFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string pattern = (stdfs::temp_directory_path() / "civ_storage_save_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    oldPersistent_ = engine::Paths::PersistentDataPath();
    // Default() refers to settings shared by the whole process. This is a copy, which TearDown
    // assigns back.
    oldDefault_ = SaveFile::Default();
    engine::Paths::SetPersistentDataPath(dir_);
    logToken_ = engine::LogStream().Subscribe([this](const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Warning) warnings_.push_back(m);
    });
    // The path is relative and resolves under the persistent data path set above; File() relies on
    // the same rule.
    settings_.path = "Files/kyfile_test.sav";
    // Each test of this fixture runs once plain and once encrypted, as the parameter says.
    settings_.encrypt = GetParam();
    settings_.password = GetParam() ? "correct horse" : "";
  }
  void TearDown() override {
    engine::LogStream().Unsubscribe(logToken_);
    SaveFile::Default() = oldDefault_;
    engine::Paths::SetPersistentDataPath(oldPersistent_);
    std::error_code ec;
    stdfs::remove_all(dir_, ec);
  }

  stdfs::path File() const { return dir_ / settings_.path; }
  // A file that cannot be read comes back as "", the same as an empty one.
  std::string Bytes() const { return engine::fs::ReadFile(File()).value_or(""); }
  // The stream does not create folders, so a save or create_directories must have come first.
  void Put(const std::string& bytes) const { std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(File().parent_path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  stdfs::path dir_;
  stdfs::path oldPersistent_;
  SaveSettings oldDefault_;
  SaveSettings settings_;
  engine::Event<const std::string&, const std::string&, engine::LogType>::Token logToken_ = 0;
  std::vector<std::string> warnings_;
};

/// Runs f and returns the kind of SaveError it threw; fails the test if it threw nothing or something else.
template <class F>
std::optional<Kind> ErrorKind(F f) {
  try {
    f();
  } catch (const SaveError& e) {
    return e.kind();
  } catch (const std::exception& e) {
    // An exception of another type is recorded as a failure here, so the returned nullopt does not
    // hide it.
    ADD_FAILURE() << "not a SaveError: " << e.what();
    return std::nullopt;
  }
  return std::nullopt;
}


/// The events a reader of one key sees, as text: "{", "}", "[", "]", "k:name", "s:text", "n:12", "b:1",
/// "null"; it stops the read (returns false) after stopAfter events.
class EventLog final : public nlohmann::json_sax<Json> {
 public:
  std::vector<std::string> events;
  // The default is never reached in practice, so a log reads to the end unless a test lowers it.
  size_t stopAfter = SIZE_MAX;

  bool null() override { return Add("null"); }
  bool boolean(bool v) override { return Add("b:" + std::to_string(v)); }
  bool number_integer(number_integer_t v) override { return Add("n:" + std::to_string(v)); }
  // Signed and unsigned integers get the same "n:" form, so expected lists need not depend on
  // which one the parser picks.
  bool number_unsigned(number_unsigned_t v) override { return Add("n:" + std::to_string(v)); }
  // Keeps the number as written in the file instead of formatting the double again.
  bool number_float(number_float_t, const string_t& text) override { return Add("n:" + text); }
  bool string(string_t& v) override { return Add("s:" + v); }
  bool binary(binary_t&) override { return Add("binary"); }
  bool start_object(std::size_t) override { return Add("{"); }
  bool key(string_t& k) override { return Add("k:" + k); }
  bool end_object() override { return Add("}"); }
  bool start_array(std::size_t) override { return Add("["); }
  bool end_array() override { return Add("]"); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

 private:
  bool Add(std::string e) {
    events.push_back(std::move(e));
    // The event is stored before the test, so with stopAfter = 2 the first returns true (1 < 2),
    // the second returns false, and the log holds exactly two.
    return events.size() < stopAfter;
  }
};

/// A plain save file of the first format version holding content, built byte by byte.
std::string PlainFileV1(const std::string& content) {
  // The length 6 is needed because the last header byte is zero, which would otherwise end the
  // string early.
  std::string file = std::string("CIVS\x01\x00", 6);
  unsigned char digest[32];
  // The checksum covers the header as well as the content, but not itself. The file is then 6
  // header bytes, 32 checksum bytes and the content from offset 38.
  const std::string hashed = file + content;
  EVP_Digest(hashed.data(), hashed.size(), digest, nullptr, EVP_sha256(), nullptr);
  file.append(reinterpret_cast<const char*>(digest), sizeof digest);
  return file + content;
}

TEST_P(SaveFileTest, ValuesOfSeveralTypesReadBackEqual) {
  const std::string text = "汉字 \"quoted\"\n\ttab";
  const std::map<std::string, int> prices{{"木材", 5}, {"石头", -3}};
  engine::OrderedMap<std::string, int> stock;
  stock["粮食"] = 3;
  stock["木材"] = 1;
  const Squad squad{"弓手", 7, {1, 2, 3}};

  // Written as a subtraction because 2147483648 does not fit an int, so the lowest int has no
  // direct literal.
  SaveFile::Save("int", -2147483647 - 1, settings_);
  SaveFile::Save("text", text, settings_);
  SaveFile::Save("prices", prices, settings_);
  SaveFile::Save("stock", stock, settings_);
  SaveFile::Save("kyData", squad, settings_);
  SaveFile::Save("int", 42, settings_);  // overwriting a key keeps the others

  ASSERT_TRUE(stdfs::is_regular_file(File()));
  EXPECT_EQ(SaveFile::Load<int>("int", settings_), 42);
  EXPECT_EQ(SaveFile::Load<std::string>("text", settings_), text);
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((SaveFile::Load<std::map<std::string, int>>("prices", settings_)), prices);
  const auto stockBack = SaveFile::Load<engine::OrderedMap<std::string, int>>("stock", settings_);
  ASSERT_EQ(stockBack.size(), 2u);
  // In sorted order "木材" would come first, so "粮食" in front shows that insertion order survived
  // the file.
  EXPECT_EQ(stockBack.begin()->first, "粮食");
  EXPECT_EQ(SaveFile::Load<Squad>("kyData", settings_), squad);
  // Nothing of the content shows in an encrypted file.
  if (settings_.encrypt) {
    EXPECT_EQ(Bytes().find("kyData"), std::string::npos);
  }
}

TEST_P(SaveFileTest, KeysCanBeTestedAndDeleted) {
  EXPECT_FALSE(SaveFile::FileExists(settings_));
  // A missing file simply means no key; a damaged one makes the same call throw.
  EXPECT_FALSE(SaveFile::KeyExists("kyData", settings_));
  EXPECT_EQ(ErrorKind([&] { SaveFile::Load<int>("kyData", settings_); }), Kind::MissingFile);
  EXPECT_EQ(SaveFile::Load("kyData", 9, settings_), 9);
  SaveFile::DeleteKey("kyData", settings_);  // nothing to delete: no error, no file
  EXPECT_FALSE(SaveFile::FileExists(settings_));

  SaveFile::Save("kyData", 1, settings_);
  SaveFile::Save("gameDataBack", 2, settings_);
  EXPECT_TRUE(SaveFile::FileExists(settings_));
  EXPECT_TRUE(SaveFile::KeyExists("kyData", settings_));
  // "gameData" is the beginning of the stored "gameDataBack", so keys must match as a whole and
  // not by prefix.
  EXPECT_EQ(ErrorKind([&] { SaveFile::Load<int>("gameData", settings_); }), Kind::MissingKey);
  EXPECT_EQ(SaveFile::Load("gameData", 9, settings_), 9);

  SaveFile::DeleteKey("kyData", settings_);
  EXPECT_FALSE(SaveFile::KeyExists("kyData", settings_));
  EXPECT_EQ(SaveFile::Load<int>("gameDataBack", settings_), 2);
  SaveFile::DeleteFile(settings_);
  EXPECT_FALSE(SaveFile::FileExists(settings_));
}

TEST_P(SaveFileTest, CutShortGarbageAndAlteredFilesAreErrors) {
  SaveFile::Save("kyData", Squad{"骑兵", 3, {4, 5}}, settings_);
  const std::string good = Bytes();
  // Keeps the offsets used below in range and apart: at 61 bytes or more, size - 17 is at least
  // 44, past the largest fixed offset of 38.
  ASSERT_GT(good.size(), 60u);

  std::vector<std::pair<std::string, std::string>> cases;
  // In the first plain format, 3 cuts inside the tag, 6 leaves the header alone, 37 lacks one
  // checksum byte and 38 leaves no content.
  for (size_t n : {size_t{0}, size_t{3}, size_t{6}, size_t{37}, size_t{38}, good.size() / 2, good.size() - 1})
    cases.emplace_back("cut to " + std::to_string(n), good.substr(0, n));
  cases.emplace_back("plain JSON", R"({"kyData":{"name":"x"}})");
  cases.emplace_back("header then garbage", good.substr(0, 6) + std::string(200, '\x5a'));
  cases.emplace_back("other version", good.substr(0, 4) + '\x02' + good.substr(5));
  cases.emplace_back("extra byte", good + 'x');
  // One flipped bit in the header, the checksum or key-derivation fields, the IV, the content and the end.
  for (size_t at : {size_t{0}, size_t{4}, size_t{5}, size_t{6}, size_t{9}, size_t{10}, size_t{25}, size_t{26},
                    size_t{37}, size_t{38}, good.size() / 2, good.size() - 17, good.size() - 1}) {
    // The lowest and the highest bit of each of the 13 offsets, which makes 26 cases.
    for (unsigned char bit : {0x01, 0x80}) {
      std::string bad = good;
      bad[at] = static_cast<char>(bad[at] ^ bit);
      cases.emplace_back("bit " + std::to_string(bit) + " flipped at " + std::to_string(at), bad);
    }
  }

  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    Put(bytes);
    const auto kind = ErrorKind([&] { SaveFile::Load<Squad>("kyData", settings_); });
    // Both kinds are accepted because, with encryption, altered bytes can look just like a wrong
    // password.
    EXPECT_TRUE(kind == Kind::Damaged || kind == Kind::WrongPasswordOrDamaged);
    // Answering false would let a caller take a damaged file for one without the key, so the call
    // must throw.
    EXPECT_TRUE(ErrorKind([&] { SaveFile::KeyExists("kyData", settings_); }).has_value());
    EventLog log;
    const auto saxKind = ErrorKind([&] { SaveFile::LoadSax("kyData", log, settings_); });
    EXPECT_TRUE(saxKind == Kind::Damaged || saxKind == Kind::WrongPasswordOrDamaged);
    EXPECT_EQ(Bytes(), bytes);  // reading never rewrites
  }
}

TEST_P(SaveFileTest, AValueOfAnotherShapeIsDamagedAndNamesTheKey) {
  // The file itself is sound and the JSON valid; the load fails because level is text where Squad
  // needs an int.
  SaveFile::Save("config", Json{{"name", "x"}, {"level", "high"}}, settings_);
  try {
    SaveFile::Load<Squad>("config", settings_);
    FAIL() << "no error";
  } catch (const SaveError& e) {
    EXPECT_EQ(e.kind(), Kind::Damaged);
    EXPECT_NE(std::string(e.what()).find("\"config\""), std::string::npos) << e.what();
  }
  // The default stands in for a missing key or file only, not for a stored value of the wrong
  // shape.
  EXPECT_EQ(ErrorKind([&] { SaveFile::Load("config", 0, settings_); }), Kind::Damaged);
}

TEST_P(SaveFileTest, WriteInterruptedBeforeRenameLeavesOldFileReadable) {
  SaveFile::Save("kyData", 1, settings_);
  const std::string before = Bytes();
  engine::fs::SetFailBeforeRenameForTest(true);
  // Tried with a key the file has and then with a new one, since both paths must leave the old
  // file alone.
  EXPECT_EQ(ErrorKind([&] { SaveFile::Save("kyData", 2, settings_); }), Kind::Io);
  EXPECT_EQ(ErrorKind([&] { SaveFile::Save("config", 3, settings_); }), Kind::Io);
  engine::fs::SetFailBeforeRenameForTest(false);

  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(SaveFile::Load<int>("kyData", settings_), 1);
  // Also shows that the failed save left no trace in memory that later reads would pick up.
  EXPECT_FALSE(SaveFile::KeyExists("config", settings_));
  EXPECT_EQ(Entries(), std::vector<std::string>{File().filename().string()});
}

TEST_P(SaveFileTest, SavingIntoADamagedFileKeepsItAside) {
  stdfs::create_directories(File().parent_path());
  Put("not a save file");
  // There are no readable keys to carry over, so the save moves the old bytes aside and starts a
  // new file.
  SaveFile::Save("kyData", 5, settings_);
  EXPECT_EQ(SaveFile::Load<int>("kyData", settings_), 5);
  EXPECT_EQ(engine::fs::ReadFile(File().string() + ".damaged"), "not a save file");
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find(".damaged"), std::string::npos) << warnings_[0];

  // Deleting a key of a damaged file is refused: the file stays as it is.
  Put("damaged again");
  // The kind is exactly Damaged in both modes: even with encryption on, these bytes are not
  // reported as a possible wrong password.
  EXPECT_EQ(ErrorKind([&] { SaveFile::DeleteKey("kyData", settings_); }), Kind::Damaged);
  EXPECT_EQ(Bytes(), "damaged again");
}

TEST_P(SaveFileTest, AValueWrittenAsTextAndReadAsEventsIsTheDocumentsValue) {
  SaveFile::Save("config", 3, settings_);
  SaveFile::Save("kyData", Squad{"弓手", 7, {1, 2}}, settings_);
  SaveFile::Save("after", "z", settings_);
  // The callback appends one JSON value to out. The keys saved before and after kyData show that
  // replacing its text leaves its neighbours intact.
  SaveFile::SaveText("kyData", [](std::string& out) { out += R"({"name":"骑兵","level":2,"members":[5]})"; },
                     settings_);
  SaveFile::SaveText("added", [](std::string& out) { out += "[true,null,1.5]"; }, settings_);
  EXPECT_EQ(SaveFile::Load<Squad>("kyData", settings_), (Squad{"骑兵", 2, {5}}));
  EXPECT_EQ(SaveFile::Load<int>("config", settings_), 3) << "the other keys stay";
  EXPECT_EQ(SaveFile::Load<std::string>("after", settings_), "z");
  EXPECT_EQ(SaveFile::LoadJson("added", settings_), Json::parse("[true,null,1.5]"));

  EventLog log;
  EXPECT_TRUE(SaveFile::LoadSax("kyData", log, settings_));
  // The reader sees the events of the value alone: neither the key "kyData" nor the object around
  // it appears.
  EXPECT_EQ(log.events, (std::vector<std::string>{"{", "k:name", "s:骑兵", "k:level", "n:2", "k:members", "[",
                                                  "n:5", "]", "}"}));
  EventLog scalar;
  EXPECT_TRUE(SaveFile::LoadSax("config", scalar, settings_));
  EXPECT_EQ(scalar.events, std::vector<std::string>{"n:3"});
  EventLog stopping;
  stopping.stopAfter = 2;
  // A reader that stops gives false and no exception, which keeps giving up apart from a damaged
  // file.
  EXPECT_FALSE(SaveFile::LoadSax("kyData", stopping, settings_)) << "the reader gave up";
  EXPECT_EQ(stopping.events.size(), 2u);
  EventLog none;
  EXPECT_EQ(ErrorKind([&] { SaveFile::LoadSax("gameData", none, settings_); }), Kind::MissingKey);
  // The missing key is reported before any event is delivered, so the reader needs no undoing.
  EXPECT_TRUE(none.events.empty());
  SaveSettings missing = settings_;
  missing.path = "Files/none.sav";
  EXPECT_EQ(ErrorKind([&] { SaveFile::LoadSax("kyData", none, missing); }), Kind::MissingFile);
}

TEST(SaveFileFormat, FirstVersionFilesStillReadAndOddDocumentsReadAsParsed) {
  std::string pattern = (stdfs::temp_directory_path() / "civ_storage_format_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const stdfs::path dir = pattern;
  SaveSettings s;
  // An absolute path keeps this test independent of the persistent data path, which it does not
  // set.
  s.path = (dir / "old.sav").string();
  // A failed ASSERT_TRUE leaves only this lambda, not the test around it.
  auto put = [&](const std::string& bytes) { ASSERT_TRUE(engine::fs::WriteFileAtomic(s.path, bytes)); };

  // A file as the first format writes it, bytes fixed here once and for all.
  const std::string content = R"({"kyData":{"name":"弓手","level":7,"members":[1,2]},"config":3})";
  // The length 38 is 6 header bytes plus 32 checksum bytes; it must be given because the header
  // contains a zero byte.
  const std::string v1 =
      std::string("CIVS\x01\x00\x05\x55\xa3\xc9\x59\x80\xf1\x96\x77\x34\x83\x1b\xdd\xf3\xb5\xdb\x2d\x08\x6b\x6c"
                  "\x6b\xfe\xa7\x9b\x08\x24\x56\xd9\xc0\xde\x74\xc7",
                  38) +
      content;
  // Ties the helper to the fixed bytes, so the files it builds below have the same layout.
  EXPECT_EQ(v1, PlainFileV1(content));
  put(v1);
  EXPECT_EQ(SaveFile::Load<Squad>("kyData", s), (Squad{"弓手", 7, {1, 2}}));
  EventLog log;
  EXPECT_TRUE(SaveFile::LoadSax("config", log, s));
  EXPECT_EQ(log.events, std::vector<std::string>{"n:3"});

  // A key written twice: the later value is the file's, and the event reader sees both in order.
  put(PlainFileV1(R"({"kyData":1,"kyData":{"level":2}})"));
  EXPECT_EQ(SaveFile::LoadJson("kyData", s), Json::parse(R"({"level":2})"));
  EventLog twice;
  EXPECT_TRUE(SaveFile::LoadSax("kyData", twice, s));
  // Nothing separates the two values, so a reader that fills an object must let the second replace
  // the first.
  EXPECT_EQ(twice.events, (std::vector<std::string>{"n:1", "{", "k:level", "n:2", "}"}));

  // Well-formed JSON that is not an object of keys, or is not JSON at all, is damaged for both readers.
  for (const char* bad : {R"([{"kyData":1}])", "7", R"({"kyData":1} {})", R"({"kyData":[1,}")"}) {
    SCOPED_TRACE(bad);
    // The helper gives each text a correct checksum, so the error can come only from the JSON.
    put(PlainFileV1(bad));
    EventLog events;
    EXPECT_EQ(ErrorKind([&] { SaveFile::LoadJson("kyData", s); }), Kind::Damaged);
    // In the third case kyData is complete before the stray second object, so the event reader
    // must check the file to its end and not stop at the key.
    EXPECT_EQ(ErrorKind([&] { SaveFile::LoadSax("kyData", events, s); }), Kind::Damaged);
  }
  std::error_code ec;
  stdfs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, SaveFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Aes" : "Plain"; });

// A separate fixture, so that its tests can be instantiated for encryption alone while sharing the
// set-up.
class SaveFileCryptoTest : public SaveFileTest {};

TEST_P(SaveFileCryptoTest, WrongPasswordOrModeFailsCleanly) {
  SaveFile::Save("gameData", Squad{"战车", 2, {}}, settings_);
  const std::string before = Bytes();

  SaveSettings wrong = settings_;
  // Differs from the real password only in the case of its first letter.
  wrong.password = "Correct horse";
  SaveSettings plain = settings_;
  plain.encrypt = false;
  for (const SaveSettings* s : {&wrong, &plain}) {
    EXPECT_EQ(ErrorKind([&] { SaveFile::Load<Squad>("gameData", *s); }), Kind::WrongPasswordOrDamaged);
    EXPECT_EQ(ErrorKind([&] { SaveFile::KeyExists("gameData", *s); }), Kind::WrongPasswordOrDamaged);
    // A default must not hide a file that cannot be opened, or a caller could take it for an empty
    // one and save over it.
    EXPECT_EQ(ErrorKind([&] { SaveFile::Load("gameData", Squad{}, *s); }), Kind::WrongPasswordOrDamaged);
  }
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(SaveFile::Load<Squad>("gameData", settings_).name, "战车");

  // Two encryptions of the same content differ (fresh IV), and both open.
  SaveFile::Save("gameData", Squad{"战车", 2, {}}, settings_);
  EXPECT_NE(Bytes(), before);
  EXPECT_EQ(SaveFile::Load<Squad>("gameData", settings_).level, 2);
}

// Only true is passed: a wrong password has no meaning for a plain file.
INSTANTIATE_TEST_SUITE_P(Encrypted, SaveFileCryptoTest, ::testing::Values(true),
                         [](const auto&) { return "Aes"; });

}  // namespace
