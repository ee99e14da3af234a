#pragma once

namespace Forms {

// Registers how the form's own kinds of control appear to screen readers:
// the window as a frame named by its caption, buttons and a clickable image
// with a press action, the picture box as a progress bar, and any control
// that a page covers as not showing. Safe to call more than once.
void installAccessibility();

} // namespace Forms
