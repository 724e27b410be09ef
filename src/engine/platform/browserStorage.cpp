#include "engine/platform/browserStorage.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

namespace engine::browser {

void persistDocuments() {
  // The page's script owns the mount and the copy (web/pre.js).
  EM_ASM({
    if (Module['zvPersistDocuments']) Module['zvPersistDocuments']();
  });
}

}  // namespace engine::browser

#endif  // __EMSCRIPTEN__
