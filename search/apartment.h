// The component apartment as the program's shell enters and leaves it: once around the whole
// program, besides the entry each RegexObject makes for its own life. The per-thread counter
// belongs to the regular-expression component; the shell reaches it here, through the layer
// that owns the matcher, instead of including the component itself.
#pragma once

namespace quivella {

// Enters the component apartment for the calling thread.
void EnterApartment();
// Leaves the component apartment once; does nothing when the thread is not in it.
void LeaveApartment();

}  // namespace quivella
