// What a shell screen draws with: the screen layers, the buttons, pictures and texts in the
// game's conventions, the layout, the player's language and the timer and transition registry.
// The Shell makes it from its managers; it holds references only and is copied freely.
#pragma once

#include "shell/lang.h"
#include "shell/layers.h"
#include "shell/tntManager.h"
#include "shell/ux/buttonClass.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

struct ScreenKit {
  const Layers& layers;
  ButtonClass& buttons;
  UxUtils& uxUtils;
  VisualUtils& visualUtils;
  Language& lang;
  TntManager& tnt;
};

}  // namespace shell
