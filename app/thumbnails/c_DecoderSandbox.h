#pragma once
// The walls around a decode: what a decoder taken over by a hostile file can still do is write a
// thumbnail's bytes to its output and end. Linux on x86-64 only.

namespace AppCore
{

// Drops every right a decode does not need: no new privileges, no further processes or
// descriptors, and a system-call filter that kills the process on anything a decode does not
// use. Called in the decoding process once its limits are set and before a byte of the image is
// read; false when it could not be put in place (the decode must not go on).
bool ConfineDecode();
// The same walls for a decoder reused for one decode after another: besides, it takes requests
// on socket and answers there, and sets each decode's limits. Its hard limits (descriptors among
// them) are set before.
bool ConfineDecodeWorker(int socket);
// The same walls for the long-lived process that forks the decoding ones; wider, since it
// receives requests, forks, limits and confines its children, waits for them and kills them.
// First it drops every capability, for itself and every process it forks, even when started by root.
bool ConfineDecoderServer();

}  // namespace AppCore
