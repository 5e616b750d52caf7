#pragma once

namespace tidemark {

// Hands the heap's free pages back to the system. The program rests for hours between short
// bursts of drawing (a pull, a card); without this the memory a burst freed stays resident.
void returnFreedMemory();

} // namespace tidemark
