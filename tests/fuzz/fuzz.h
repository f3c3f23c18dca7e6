#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

/// Ends the run, so that the fuzzer keeps the input, unless the condition holds.
#define REQUIRE(...) ((__VA_ARGS__) ? void() : tw::fuzz::broken(#__VA_ARGS__, __FILE__, __LINE__))

namespace tw::fuzz {

/// Each target defines this: it takes any bytes, and states with `REQUIRE` what must hold for them.
void check(std::string_view input);

[[noreturn]] inline void broken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, condition);
    std::abort();
}

/// For a target with two inputs: what stands before and after the first line "====".
inline std::pair<std::string_view, std::string_view> halves(std::string_view input) {
    constexpr std::string_view kDivider = "\n====\n";
    const auto first = input.substr(0, input.find(kDivider));
    return {first, input.substr(std::min(first.size() + kDivider.size(), input.size()))};
}

}  // namespace tw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::fuzz::check({reinterpret_cast<const char*>(data), size});
    return 0;
}
