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

bool resourcesComplete() {
  // Set by the page while files it still downloads are missing from the tree (web/pre.js).
  return EM_ASM_INT({ return Module['zvResourcesPending'] ? 0 : 1; }) != 0;
}

}  // namespace engine::browser

#endif  // __EMSCRIPTEN__
