// Keyed message digests: HMAC (RFC 2104) with SHA-512, through the system's libcrypto on the
// desktop and engine/platform/sha512.h in the browser (the same digests).
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The 64-byte HMAC-SHA512 of `message` under `key`, as 128 lower-case hexadecimal digits.
// Empty only if libcrypto fails, which it does not for these inputs.
std::string hmacSha512Hex(std::string_view key, std::string_view message);

}  // namespace engine
