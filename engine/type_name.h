// The full name of a type, as the compiler spells it, for objects named after their type.
#pragma once

#include <string>
#include <string_view>

namespace engine {

template <class T>
std::string TypeName() {
  std::string_view p = __PRETTY_FUNCTION__;
  const auto start = p.find("T = ") + 4;
  const auto end = p.find_first_of(";]", start);
  return std::string(p.substr(start, end - start));
}

}  // namespace engine
