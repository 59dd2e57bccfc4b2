#pragma once

class QWidget;

// The screens' short transitions. Their length is Timers::durations().animationMs;
// at 0 (or while the window is not shown) the end state is applied at once.
namespace Animations {

// Shows or hides a section by moving its height between its natural height
// and 0 on an ease-in-out curve; a hidden section is hidden once it reaches 0.
// Calling it again with the same wish leaves a running change alone.
void slideVisible(QWidget* section, bool shown);

// Fades a just-shown window in while it grows from a smaller size about its
// centre to its own, overshooting a little at the end (ease-out-back).
void popIn(QWidget* window);

} // namespace Animations
