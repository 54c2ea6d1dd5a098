#pragma once
// The walls around the decoder program: what its processes may still do once they hold files a
// stranger wrote.

namespace AppCore
{

// In a decoding process, its limits set, before it reads the image.
bool ConfineDecode();
// In the long-lived process that receives the decodes, forks a process for each and waits for it.
bool ConfineDecoderServer();

}  // namespace AppCore
