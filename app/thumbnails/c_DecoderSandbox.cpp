#include "thumbnails/c_DecoderSandbox.h"

namespace AppCore
{

bool ConfineDecode() { return true; }

bool ConfineDecoderServer() { return true; }

}  // namespace AppCore
