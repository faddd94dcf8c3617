// The game-server wire format: golden frames, the encodings, frame cutting and hostile input.
#include "services/net/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/random.h"
#include "services/net/wire_frames.h"
#include "services/net/wire_game_types.h"
#include "services/net/wire_types.h"

namespace {

using net::Bytes;

// TypeNamesResolveByTheRule compares type pointers, so expected and resolved types have to come
// from this one table.
const net::WireTypes& T() { return net::WireTypes::Game(); }

// Takes two digits at a time and skips the spaces between pairs. The bound i + 1 < size means a
// lone last digit is dropped and an empty text gives no bytes; std::stoi throws on a pair that
// holds no number.
Bytes Hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// Builds the layers from the inside out: the encoded call, a record with marker, command and
// length around it, then the frame header in front.
Bytes CallFrame(const net::WireCall& call, uint8_t command) {
  Bytes payload;
  EXPECT_TRUE(net::EncodeCall(call, payload, nullptr));
  Bytes body;
  net::AppendRecord(body, net::kCallMarker, command, payload);
  Bytes frame;
  net::AppendFrame(frame, body);
  return frame;
}

net::WireCall MakeCall(const std::string& method, std::vector<net::WireParam> params) {
  net::WireCall c;
  c.method = method;
  c.params = std::move(params);
  return c;
}

// Encodes the value alone, with no type name before it, so the expected bytes in the tests begin
// at the object's bitmap.
Bytes Object(const net::WireType* type, const net::WireValue& v) {
  Bytes out;
  net::ByteWriter w(out);
  EXPECT_TRUE(net::EncodeObject(*type, v, w, nullptr));
  return out;
}

/// Every frame body the reader cuts from the stream fed in pieces of the given sizes (cycled).
std::vector<Bytes> Cut(const Bytes& stream, const std::vector<size_t>& pieces,
                       net::FrameReader::Problem* last = nullptr) {
  net::FrameReader reader;
  std::vector<Bytes> bodies;
  size_t at = 0;
  // k walks round the piece sizes and min trims the last piece to what is left. The list must not
  // be empty, since k is taken modulo its size, and one size must be above zero or the loop never
  // ends.
  for (size_t k = 0; at < stream.size(); ++k) {
    const size_t n = std::min(pieces[k % pieces.size()], stream.size() - at);
    reader.Feed(stream.data() + at, n);
    at += n;
    std::span<const uint8_t> body;
    // Starts without a value, so Next has to set it even when it returns false: the check after
    // the loop reads the result of that last call. The span does not own its bytes, hence the copy
    // of each body.
    net::FrameReader::Problem problem;
    while (reader.Next(body, problem)) bodies.emplace_back(body.begin(), body.end());
    if (last != nullptr && problem != net::FrameReader::Problem::None) *last = problem;
  }
  return bodies;
}

}  // namespace

TEST(WireGolden, FramesOfTheGameByteForByte) {
  // 22 00 00 00 is the body length 34 and 77 the check byte. The record follows: marker 44,
  // command 00 and payload length 01 1E, which is 30. The payload is a leading 01, the method
  // name, the type name with its 13 bytes (0D 00), then bitmap 01 and the text. The record's 4
  // bytes and the payload's 30 make the 34.
  EXPECT_EQ(CallFrame(MakeCall("Chat", {net::Param(std::string("hi"))}), net::cmd::kRequest),
            Hex("22 00 00 00 77 44 00 01 1E 01 02 04 00 43 68 61 74 02 0D 00 53 79 73 74 65 6D 2E 53 74 72 69 6E 67"
                " 01 02 02 00 68 69"));

  Bytes body;
  net::AppendRecord(body, net::kRawMarker, net::cmd::kHeartbeat, {});
  Bytes heartbeat;
  net::AppendFrame(heartbeat, body);
  // An empty payload leaves three body bytes: marker 4A, command 08 and length 00. The check byte
  // covers just the four length bytes, so the answer below, with command 09 and the same length,
  // has 68 as well.
  EXPECT_EQ(heartbeat, Hex("03 00 00 00 68 4A 08 00"));
  body.clear();
  net::AppendRecord(body, net::kRawMarker, net::cmd::kHeartbeatAnswer, {});
  Bytes answer;
  net::AppendFrame(answer, body);
  EXPECT_EQ(answer, Hex("03 00 00 00 68 4A 09 00"));

  EXPECT_EQ(net::PearsonHash(Hex("00 00 00 00").data(), 4), 0x06) << "an empty frame's check byte";
}

TEST(WireGolden, ParameterEncodings) {
  EXPECT_EQ(Object(T().string, net::WireValue::Text("")), Hex("01 00")) << "empty text";
  EXPECT_EQ(Object(T().int32, net::WireValue::Bits(0)), Hex("01 00")) << "top-level 32-bit 0";
  // Items stand in the order of the type's members. Inside an object a zero is left out and its
  // bit stays clear, unlike the top-level 0 above. Only the third member is set here, so the
  // bitmap is 04 and the 7 follows as 01 07.
  net::WireValue rank;
  rank.items = {net::WireValue::Bits(0), net::WireValue::Absent(), net::WireValue::Bits(7)};
  EXPECT_EQ(Object(T().rankListData, rank), Hex("04 01 07")) << "RankListData id 0, no name, amount 7";

  // "AddRankList": the enum as an object (bitmap, then its number; bitmap 0 for None), the score as a long.
  Bytes payload;
  ASSERT_TRUE(net::EncodeCall(MakeCall("AddRankList", {net::Param(RankListType::War), net::Param(int64_t{300})}),
                              payload, nullptr));
  Bytes expected = Hex("01 02 0B 00");
  for (char c : std::string("AddRankList")) expected.push_back(static_cast<uint8_t>(c));
  const std::string enumName = "TovanServer.HestraData.RankListType";
  expected.push_back(2);
  expected.push_back(static_cast<uint8_t>(enumName.size()));
  expected.push_back(0);
  expected.insert(expected.end(), enumName.begin(), enumName.end());
  // 01 01 02 is the enum object: bitmap 01, then the number 2 in one byte. 02 0C 00 opens the next
  // type name, 12 bytes long. The score after it is 300, or 0x012C, low byte first.
  for (uint8_t b : Hex("01 01 02 02 0C 00")) expected.push_back(b);
  for (char c : std::string("System.Int64")) expected.push_back(static_cast<uint8_t>(c));
  for (uint8_t b : Hex("01 02 2C 01")) expected.push_back(b);
  EXPECT_EQ(payload, expected);
  EXPECT_EQ(Object(T().rankListType, net::WireValue::Bits(0)), Hex("00")) << "None is not written";
}

TEST(WireEncoding, VarAndTextTable) {
  struct VarCase {
    uint64_t value;
    const char* bytes;
  };
  // A number is a byte count and then that many bytes, lowest first, without high zero bytes. 0
  // needs none and is the single byte 00, while 256 takes two: 02 00 01.
  for (const VarCase& c : std::vector<VarCase>{{0, "00"},
                                               {1, "01 01"},
                                               {255, "01 FF"},
                                               {256, "02 00 01"},
                                               {0x1234, "02 34 12"},
                                               {0xFFFFFFFFu, "04 FF FF FF FF"},  // a 32-bit -1
                                               {~uint64_t{0}, "08 FF FF FF FF FF FF FF FF"}}) {
    Bytes out;
    net::ByteWriter(out).Var(c.value);
    EXPECT_EQ(out, Hex(c.bytes)) << c.value;
    net::ByteReader in(out.data(), out.size());
    uint64_t back = 0;
    EXPECT_TRUE(in.Var(back) && back == c.value && in.AtEnd()) << c.value;
  }
  struct ReadCase {
    const char* bytes;
    int width;
    bool ok;
    uint64_t value;
  };
  // The reader is looser than the writer about zero bytes but strict about width: a count of 5
  // fails for a 4-byte int and 9 fails for 8 bytes, even though the data is all there.
  for (const ReadCase& c : std::vector<ReadCase>{{"02 05 00", 8, true, 5},            // a high zero byte is accepted
                                                 {"05 01 02 03 04 05", 4, false, 0},  // wider than an int
                                                 {"09 01 01 01 01 01 01 01 01 01", 8, false, 0},
                                                 {"03 01 02", 8, false, 0},  // cut short
                                                 {"", 8, false, 0}}) {
    const Bytes b = Hex(c.bytes);
    net::ByteReader in(b.data(), b.size());
    uint64_t v = 0;
    EXPECT_EQ(in.Var(v, c.width), c.ok) << c.bytes;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.bytes;
    } else {
      EXPECT_EQ(in.Left(), b.size()) << "a failed read moves nothing: " << c.bytes;
    }
  }

  struct TextCase {
    std::string text;
    const char* bytes;
  };
  // The length counts UTF-8 bytes, not characters, so 中 has length 3. A non-empty text gets a
  // two-byte length even where one byte would do: 02 02 00 for hi.
  for (const TextCase& c : std::vector<TextCase>{{"", "00"}, {"hi", "02 02 00 68 69"}, {"中", "02 03 00 E4 B8 AD"}}) {
    Bytes out;
    EXPECT_TRUE(net::ByteWriter(out).Text(c.text));
    EXPECT_EQ(out, Hex(c.bytes)) << c.text;
  }
  Bytes big;
  // 65535 is the largest length two bytes can hold; with the count byte and the length bytes that
  // makes 65538. One character more is refused before a single byte is written.
  EXPECT_TRUE(net::ByteWriter(big).Text(std::string(65535, 'a')));
  EXPECT_EQ(big.size(), 65538u);
  Bytes tooBig;
  EXPECT_FALSE(net::ByteWriter(tooBig).Text(std::string(65536, 'a')));
  EXPECT_TRUE(tooBig.empty());

  struct TextRead {
    const char* bytes;
    bool ok;
    std::string text;
  };
  // Reading also takes lengths of one and four bytes. The claimed length is held against the bytes
  // that remain, so FF FF FF FF with one byte of data fails.
  for (const TextRead& c : std::vector<TextRead>{{"00", true, ""},
                                                 {"01 02 68 69", true, "hi"},
                                                 {"04 02 00 00 00 68 69", true, "hi"},
                                                 {"02 00 00", true, ""},
                                                 {"05 02 00 00 00 00 68 69", false, ""},  // five length bytes
                                                 {"04 FF FF FF FF 68", false, ""},        // longer than the data
                                                 {"02 03 00 68 69", false, ""}}) {
    const Bytes b = Hex(c.bytes);
    net::ByteReader in(b.data(), b.size());
    // The preset text makes the empty cases count: for 00 the reader has to clear s, not just
    // leave it alone.
    std::string s = "unchanged";
    EXPECT_EQ(in.Text(s), c.ok) << c.bytes;
    if (c.ok) {
      EXPECT_EQ(s, c.text) << c.bytes;
    }
  }
}

TEST(WireEncoding, TypeNamesResolveByTheRule) {
  struct Case {
    const char* name;
    const net::WireType* type;
  };
  // Types are compared by address, so ListOf and ArrayOf must give the same pointer each time for
  // the same element type. A trailing & or * does not change the result, and an unknown element
  // type makes the whole list unknown.
  for (const Case& c : std::vector<Case>{
           {"System.String", T().string},
           {"System.Collections.Generic.List`1[System.String]", T().ListOf(T().string)},
           {"System.String[]", T().ArrayOf(T().string)},
           {"TovanServer.HestraData.RankListData&", T().rankListData},
           {"System.Collections.Generic.List`1[TovanServer.HestraData.RankListData]", T().ListOf(T().rankListData)},
           {"General*", T().general},
           {"Foo.Bar", nullptr},
           {"System.Collections.Generic.List`1[Foo]", nullptr},
       }) {
    EXPECT_EQ(T().Resolve(c.name), c.type) << c.name;
  }
}

TEST(WireEncoding, GameTypesComeBackAsTheyWent) {
  General g;
  g.chaName = "项羽";
  g.tacticID = {"冲锋", "", "埋伏"};
  g.spriteId = "立绘_1";
  g.sncCode = "abcdEFGH";
  g.rarity = 4;
  Character c;
  c.chaName = "萧何";
  c.fixResID = "木头";
  c.id = "x1";
  c.rarity = -1;  // a negative int takes four bytes and reads back
  c.level = 3;
  SaveData settings;
  settings.Set("关闭公告", "true");
  settings.Set("k", "");
  std::optional<std::vector<RankListData>> ranks = std::vector<RankListData>{{1, "甲", 900}, {0, "", -7}};

  const net::WireCall sent = MakeCall("Many", {net::Param(g), net::Param(c), net::Param(settings), net::Param(ranks),
                                               net::Param(true), net::Param(std::string("末"))});
  Bytes payload;
  ASSERT_TRUE(net::EncodeCall(sent, payload, nullptr));
  net::WireCall got;
  std::string error;
  // The checks here are ASSERTs because the code below indexes params, which would run past the
  // end after a failed or short decode.
  ASSERT_TRUE(net::DecodeCall(payload.data(), payload.size(), T(), got, &error)) << error;
  ASSERT_EQ(got.params.size(), 6u);
  EXPECT_EQ(got.method, "Many");
  const General g2 = net::WireTraits<General>::From(got.params[0].value);
  EXPECT_EQ(g2.chaName, g.chaName);
  EXPECT_EQ(g2.tacticID, g.tacticID);
  EXPECT_EQ(g2.sncCode, g.sncCode);
  EXPECT_EQ(g2.rarity, 4);
  const Character c2 = net::WireTraits<Character>::From(got.params[1].value);
  EXPECT_EQ(c2.rarity, -1);
  EXPECT_EQ(c2.level, 3);
  EXPECT_EQ(c2.fixResID, "木头");
  const SaveData s2 = net::WireTraits<SaveData>::From(got.params[2].value);
  EXPECT_TRUE(s2.GetBool("关闭公告"));
  EXPECT_EQ(s2.dataMap.size(), 2u);
  const auto r2 = net::WireTraits<std::optional<std::vector<RankListData>>>::From(got.params[3].value);
  ASSERT_TRUE(r2.has_value());
  ASSERT_EQ(r2->size(), 2u);
  EXPECT_EQ((*r2)[1].amount, -7);
  EXPECT_TRUE(net::WireTraits<bool>::From(got.params[4].value));
  EXPECT_EQ(got.params[5].value.text, "末");

  // An empty list and an absent one are written alike, and both arrive absent.
  const std::optional<std::vector<std::string>> none, empty = std::vector<std::string>{};
  EXPECT_EQ(Object(T().ListOf(T().string), net::WireValue::Absent()), Hex("00"));
  EXPECT_EQ(Object(T().ListOf(T().string), net::Param(empty).value), Hex("00"));
}

TEST(WireFrames, CutFromTheStreamHoweverTheReadsFall) {
  Bytes stream;
  for (const char* text : {"a", "第二", "third"})
    for (uint8_t b : CallFrame(MakeCall("Chat", {net::Param(std::string(text))}), 1)) stream.push_back(b);
  // Single bytes split the headers and even the characters of the second text. With {40, 2} the
  // first read ends two bytes into the second header, because the frame for "a" has 38 bytes: 5 of
  // header and 33 of body.
  for (const std::vector<size_t>& pieces : std::vector<std::vector<size_t>>{{1}, {3, 7}, {stream.size()}, {40, 2}}) {
    const std::vector<Bytes> bodies = Cut(stream, pieces);
    ASSERT_EQ(bodies.size(), 3u) << "pieces of " << pieces[0];
    net::WireCall call;
    net::ByteReader in(bodies[1].data(), bodies[1].size());
    net::RecordView rec;
    ASSERT_TRUE(net::NextRecord(in, rec, nullptr));
    ASSERT_TRUE(net::DecodeCall(rec.data.data(), rec.data.size(), T(), call, nullptr));
    EXPECT_EQ(call.params.at(0).value.text, "第二");
  }
}

TEST(WireFrames, BadCheckByteDropsTheBufferAndBadLengthsAreRefused) {
  const Bytes good = CallFrame(MakeCall("Chat", {net::Param(std::string("ok"))}), 1);
  Bytes spoiled = good;
  // Byte 4 is the check byte, right after the four length bytes, so the length stays correct and
  // only the check can fail.
  spoiled[4] ^= 0x5A;

  // The spoiled frame and the start of a good one arrive together: both go; the next frame is handled.
  net::FrameReader reader;
  Bytes first = spoiled;
  // If just the spoiled frame were dropped, these ten bytes would stay in the buffer and the
  // complete frame fed later would be glued to them. With the buffer emptied the reader starts at
  // a frame boundary again.
  first.insert(first.end(), good.begin(), good.begin() + 10);
  reader.Feed(first.data(), first.size());
  std::span<const uint8_t> body;
  net::FrameReader::Problem problem;
  EXPECT_FALSE(reader.Next(body, problem));
  EXPECT_EQ(problem, net::FrameReader::Problem::BadCheck);
  EXPECT_EQ(reader.Buffered(), 0u);
  reader.Feed(good.data(), good.size());
  EXPECT_TRUE(reader.Next(body, problem));
  EXPECT_EQ(body.size(), good.size() - net::kFrameHeader);

  struct LengthCase {
    int64_t length;
    net::FrameReader::Problem problem;
  };
  // Only a header arrives, with a correct check byte, so the length alone decides. A refused
  // length empties the buffer. The exact maximum is allowed: there is no body yet and no problem,
  // and the 5 header bytes stay while the reader waits for the rest.
  for (const LengthCase& c : std::vector<LengthCase>{{net::kMaxFrameBody + 1, net::FrameReader::Problem::BadLength},
                                                     {-1, net::FrameReader::Problem::BadLength},
                                                     {net::kMaxFrameBody, net::FrameReader::Problem::None}}) {
    Bytes header;
    net::ByteWriter(header).Int32LE(static_cast<int32_t>(c.length));
    header.push_back(net::PearsonHash(header.data(), 4));
    net::FrameReader r;
    r.Feed(header.data(), header.size());
    EXPECT_FALSE(r.Next(body, problem)) << c.length;
    EXPECT_EQ(problem, c.problem) << c.length;
    EXPECT_EQ(r.Buffered(), c.problem == net::FrameReader::Problem::None ? header.size() : 0u) << c.length;
  }
}

TEST(WireFrames, RecordsAreSplitOverFramesByTheirRules) {
  struct Case {
    bool split;
    std::vector<size_t> dataSizes;
    uint8_t marker;
    std::vector<size_t> recordsPerFrame;
  };
  // A 600-byte record takes 605 bytes: marker, command, the count 02 and two length bytes come
  // before the data. The second still fits, as 605 + 5 + 600 + 15 is 1225 and below 1300; the
  // third does not. The last row shows another limit, 1000 records to a frame however small they
  // are.
  for (const Case& c : std::vector<Case>{
           {true, {600, 600, 600}, net::kCallMarker, {2, 1}},  // 1210 + 5 + 600 + 15 reaches 1300
           {true, {1200, 100}, net::kCallMarker, {1, 1}},      // 1205 + 5 + 100 + 15 passes it
           {false, {600, 600, 600}, net::kRawMarker, {3}},     // the upload queue is not split
           {false, {40000, 10}, net::kRawMarker, {1, 1}},      // a large raw record ends its frame
           {false, std::vector<size_t>(1001, 0), net::kRawMarker, {1000, 1}},
       }) {
    Bytes out;
    net::FrameBuilder builder(out, c.split);
    for (size_t n : c.dataSizes) builder.Add(c.marker, 0, Bytes(n, 0x41));
    builder.Finish();
    std::vector<size_t> counts;
    // Counting goes through the reader, so each frame must pass its length and check tests too.
    // NextRecord also ends the loop on a broken record, which would show as a count too low.
    for (const Bytes& body : Cut(out, {out.size()})) {
      net::ByteReader in(body.data(), body.size());
      net::RecordView rec;
      size_t n = 0;
      while (net::NextRecord(in, rec, nullptr)) ++n;
      counts.push_back(n);
    }
    EXPECT_EQ(counts, c.recordsPerFrame) << c.dataSizes.size() << " records of " << c.dataSizes[0];
  }
}

TEST(WireDecoding, CountsAndLengthsThatLieFailBeforeAnythingIsMade) {
  auto payload = [](const std::string& type, const std::string& valueHex) {
    // The start of a call to the method M: 01, then the text 02 01 00 4D. Cases made here differ
    // only in the type name and the value bytes.
    Bytes p = {0x01, 0x02, 0x01, 0x00, 'M'};
    net::ByteWriter(p).Text(type);
    for (uint8_t b : Hex(valueHex)) p.push_back(b);
    return p;
  };
  struct Case {
    const char* what;
    Bytes data;
  };
  const std::string texts = "System.Collections.Generic.List`1[System.String]";
  const std::string ranks = "System.Collections.Generic.List`1[TovanServer.HestraData.RankListData]";
  // E0 93 04 is 0x0493E0, which is 300000, and each empty text is one real 00 byte. The count
  // agrees with the data, so only a limit on the number of values can refuse it.
  Bytes manyEmpty = payload(texts, "01 03 E0 93 04");  // 300,000 empty texts: more values than one call may make
  manyEmpty.insert(manyEmpty.end(), 300000, 0x00);
  // The claimed counts far exceed the bytes that follow, so they have to be compared with what is
  // left before memory is reserved. A count of 2^56 taken at its word would end in a failed
  // allocation, not in a false return.
  for (const Case& c : std::vector<Case>{
           {"list count of 2^56", payload(texts, "01 08 00 00 00 00 00 00 00 01")},
           {"object list count of 2^40", payload(ranks, "01 06 00 00 00 00 00 01 FF")},
           {"text length of 4 GB", payload("System.String", "01 04 FF FF FF FF 61")},
           {"map count of 2^32", payload("SaveData", "01 05 00 00 00 00 01 00")},
           {"bitmap cut short", payload("General", "")},
           {"an empty payload", Bytes{}},
           {"too many values", manyEmpty},
       }) {
    net::WireCall call;
    std::string error;
    EXPECT_FALSE(net::DecodeCall(c.data.data(), c.data.size(), T(), call, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  const Bytes unknown = payload("Foo.Bar", "01 00");
  net::WireCall call;
  std::string error;
  EXPECT_FALSE(net::DecodeCall(unknown.data(), unknown.size(), T(), call, &error));
  EXPECT_EQ(error, "找不到类型:Foo.Bar");
}

// Random and mutated frames and payloads through the whole receive path: nothing may crash, read out of
// bounds or grow without bound (the sanitizers of the test build watch every step).
TEST(WireDecoding, RandomAndMutatedInputIsHandledSafely) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  engine::Rng rng(20240601);
  General g;
  g.chaName = "将";
  g.tacticID = {"a", "b", "c"};
  g.rarity = 2;
  Character ch;
  ch.chaName = "官";
  ch.level = 1;
  SaveData sd;
  sd.Set("关闭公告", "false");
  Bytes seed;
  for (const net::WireCall& c : {
           MakeCall("Chat", {net::Param(std::string("hello"))}),
           MakeCall("SendRankBack",
                    {net::Param(RankListType::Order), net::Param(std::optional<std::vector<RankListData>>(
                                                          std::vector<RankListData>{{3, "x", 5}, {4, "y", -9}}))}),
           MakeCall("AddGeneral", {net::Param(g)}),
           MakeCall("AddCharacter", {net::Param(ch)}),
           MakeCall("OnReciveSaveData", {net::Param(sd)}),
           MakeCall("HistortMsg",
                    {net::Param(std::optional<std::vector<std::string>>(std::vector<std::string>{"1", "2"}))}),
       }) {
    for (uint8_t b : CallFrame(c, 1)) seed.push_back(b);
  }

  size_t decoded = 0;
  auto consume = [&](const Bytes& stream) {
    net::FrameReader reader;
    size_t at = 0;
    while (at < stream.size()) {
      // Range leaves out its upper bound, which the indexing below relies on too, so a piece has 1
      // to 199 bytes and the loop moves on each time.
      const size_t n = std::min<size_t>(stream.size() - at, static_cast<size_t>(rng.Range(1, 200)));
      reader.Feed(stream.data() + at, n);
      at += n;
      std::span<const uint8_t> body;
      net::FrameReader::Problem problem;
      while (reader.Next(body, problem)) {
        net::ByteReader in(body.data(), body.size());
        net::RecordView rec;
        while (net::NextRecord(in, rec, nullptr)) {
          net::WireCall call;
          if (rec.marker == net::kCallMarker && net::DecodeCall(rec.data.data(), rec.data.size(), T(), call, nullptr))
            ++decoded;
        }
      }
    }
  };
  for (int round = 0; round < 3000; ++round) {
    Bytes stream;
    // Every third round is pure noise of 0 to 399 bytes. The others flip 1 to 5 bits of the good
    // frames; two flips may hit the same bit and cancel out.
    if (round % 3 == 0) {
      stream.resize(static_cast<size_t>(rng.Range(0, 400)));
      for (uint8_t& b : stream) b = static_cast<uint8_t>(rng.Next());
    } else {
      stream = seed;
      const int flips = rng.Range(1, 6);
      for (int f = 0; f < flips; ++f)
        stream[static_cast<size_t>(rng.Range(0, static_cast<int>(stream.size())))] ^=
            static_cast<uint8_t>(1u << rng.Range(0, 8));
    }
    consume(stream);
    // Payloads straight to the decoder too, since a flipped byte usually spoils the frame's check first.
    Bytes payload;
    // Encoded afresh each round, because the next lines damage it. The byte is changed before the
    // cut, since afterwards the payload may be empty and have no valid index. Either decoding
    // result will do, as long as the call returns.
    net::EncodeCall(MakeCall("AddGeneral", {net::Param(g), net::Param(sd)}), payload, nullptr);
    payload[static_cast<size_t>(rng.Range(0, static_cast<int>(payload.size())))] = static_cast<uint8_t>(rng.Next());
    payload.resize(static_cast<size_t>(rng.Range(0, static_cast<int>(payload.size()) + 1)));
    net::WireCall call;
    net::DecodeCall(payload.data(), payload.size(), T(), call, nullptr);
  }
  EXPECT_GT(decoded, 0u) << "some mutated frames still decode, so the decoder's deeper paths ran";
}
