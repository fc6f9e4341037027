// The layout the resizable windows share: a list that keeps its left offset as the margin on the
// right, and ends one margin above a button that stays in the bottom-left corner.
#pragma once

#include "ui/dialog.h"

#include <windows.h>

namespace cassivo {

struct ListLayout {
    RECT list{};    // where the list goes; the caller sets it once its other controls are placed
    int width = 0;  // of the client area
    int height = 0; // of the client area
    int margin = 0;
};

// Places the corner button and works out the list's rectangle; false when the list is missing.
bool LayOutListAboveButton(Dialog& dialog, int listId, int buttonId, ListLayout& layout);

} // namespace cassivo
