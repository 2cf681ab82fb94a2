#pragma once

namespace quintarel {

// Lets the calling thread yield the processor to the others: for background work whose answer
// can wait, such as counting a preview's lines, so the window's own thread stays responsive even
// when every core is busy. Does nothing where the system refuses.
void LowerThisThreadsPriority();

} // namespace quintarel
