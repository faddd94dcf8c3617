// The draws of recruiting (names, portraits, code characters) and the unique codes of officials and generals.
#pragma once

#include <string>
#include <vector>

#include "engine/mono_singleton.h"
#include "engine/random.h"

/// Where recruiting takes its plain draws from: the game's seeded source unless a test scripts it. The rolls
/// that decide rarity, resource, upgrade and tactics come from the game record's pre-rolled queues instead.
class RecruitDraws {
 public:
  virtual ~RecruitDraws() = default;
  /// Uniform integer in [min, maxExclusive); min when the range is empty.
  virtual int Range(int min, int maxExclusive) { return Random::Range(min, maxExclusive); }

  /// The source in use.
  static RecruitDraws& Source() { return current_ != nullptr ? *current_ : Default(); }
  /// Puts a source in place (the caller keeps it alive); null puts the game's own back.
  static void Use(RecruitDraws* source) { current_ = source; }
  /// A uniformly drawn entry of list; "" for an empty list (nothing is drawn then).
  static std::string Pick(const std::vector<std::string>& list) {
    if (list.empty()) return "";
    return list[static_cast<size_t>(Source().Range(0, static_cast<int>(list.size())))];
  }

 private:
  static RecruitDraws& Default() {
    static RecruitDraws game;
    return game;
  }
  static inline RecruitDraws* current_ = nullptr;
};

/// The code generator shared by officials, generals and what the game server grants.
class GetSCN : public MonoSingleton<GetSCN> {
 public:
  static constexpr const char* kDefaultAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string str = kDefaultAlphabet;  ///< the characters a code is drawn from
  int length = 12;                     ///< kept for the record of the scene; GetCode draws by eights

  /// A code that equals no entry of exsitCode: 8 characters drawn from the scene's alphabet (the default one
  /// without a GetSCN in the scene), then 8 more appended while it still equals an entry, so a retried code
  /// is 16, 24, … characters long.
  static std::string GetCode(const std::vector<std::string>& exsitCode);
};
