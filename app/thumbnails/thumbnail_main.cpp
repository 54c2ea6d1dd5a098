// dpv_thumbnail: decodes one image file, given as its standard input, into a thumbnail for the
// viewer, in a process of its own (see c_DecodeProcess.h).
#include "thumbnails/c_DecodeProcess.h"

int main(int argc, char** argv) { return AppCore::RunDecoderProgram(argc, argv, AppCore::DecodeImageThumb); }
