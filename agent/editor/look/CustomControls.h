#pragma once

// The product's own controls: push button, bitmap button with hover, radio button with a
// picture, link, block progress bar. Each paints itself; the style sheet (LookStyle.h) does
// the rest of a window.

#include "agent/editor/look/CustomBitmapButton.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/CustomLink.h"
#include "agent/editor/look/CustomProgressCtrl.h"
#include "agent/editor/look/CustomRadioButton.h"
#include "agent/editor/look/LookColors.h"
