#include "engine/platform/digest.h"

#ifdef ZV_DIGEST_LIBCRYPTO
#include <openssl/evp.h>
#include <openssl/hmac.h>
#else
#include "engine/platform/sha512.h"
#endif

namespace engine {

#ifdef ZV_DIGEST_LIBCRYPTO

std::string hmacSha512Hex(std::string_view key, std::string_view message) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int outLen = 0;
  // HMAC() wants a non-null key pointer even for an empty key.
  static const unsigned char kEmpty = 0;
  const void* keyData = key.empty() ? static_cast<const void*>(&kEmpty) : key.data();
  const unsigned char* msgData = message.empty() ? &kEmpty : reinterpret_cast<const unsigned char*>(message.data());
  if (!HMAC(EVP_sha512(), keyData, static_cast<int>(key.size()), msgData, message.size(), out, &outLen)) {
    return {};
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(outLen * 2);
  for (unsigned int i = 0; i < outLen; ++i) {
    hex += kHex[out[i] >> 4];
    hex += kHex[out[i] & 0x0f];
  }
  return hex;
}

#else

std::string hmacSha512Hex(std::string_view key, std::string_view message) {
  return hexDigits(hmacSha512(key, message));
}

#endif

}  // namespace engine
