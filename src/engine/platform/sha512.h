// SHA-512 (FIPS 180-4) and HMAC-SHA512 (RFC 2104) in plain C++. The browser build's digest
// (its page would otherwise carry a static libcrypto for this one function); the desktop build
// digests with the system's libcrypto, and the suite checks the two against each other.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine {

using Sha512Digest = std::array<unsigned char, 64>;

Sha512Digest sha512(std::string_view message);
Sha512Digest hmacSha512(std::string_view key, std::string_view message);
// A digest as lower-case hexadecimal digits, two a byte.
std::string hexDigits(const Sha512Digest& digest);

}  // namespace engine
