/*
 * Defines the shared colour-page host; Send prefers the installed hook, falls back to the pipeline
 * manager, and drops the message when neither is present.
 */
#include "blocks/ColorPageHost.h"

#include "engine/c_PipelineManager.h"

namespace Blocks
{

ColorPageHost COLORHOST;

void ColorPageHost::Send(std::string target, std::string message, std::vector<std::string> args)
{
    if (sendAppMessage)
        sendAppMessage(std::move(target), std::move(message), std::move(args));
    else if (AppCore::PMPTR)
        AppCore::PMPTR->SendAppMessage(std::move(target), std::move(message), std::move(args));
}

}  // namespace Blocks
