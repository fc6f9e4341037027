/*
 * Moves the button at once but only computes the list's rectangle, so the caller must still place
 * the list itself.
 */
#include "ui/list_layout.h"

#include "ui/rect_geometry.h"

namespace cassivo {

bool LayOutListAboveButton(Dialog& dialog, int listId, int buttonId, ListLayout& layout) {
    if (!dialog.GetControlRect(listId, layout.list))
        return false;
    RECT client;
    GetClientRect(dialog.Handle(), &client);
    layout.width = client.right;
    layout.height = client.bottom;
    layout.margin = layout.list.left;

    layout.list.right = layout.width - layout.margin;
    RECT button;
    // Without the button the list keeps its present bottom edge, and the result is still true.
    if (dialog.GetControlRect(buttonId, button)) {
        RECT moved = MovedTo(button, layout.margin + Width(button), layout.height - layout.margin);
        dialog.SetControlRect(buttonId, moved);
        layout.list.bottom = moved.top - layout.margin;
    }
    return true;
}

} // namespace cassivo
