// The one translation unit that holds the image writer's code, linked into
// the stand-in libraries and the host tool (never into the plug-in).
// Built as C++20, where shifts of signed values that run past the top bit
// are defined: the library's bit packing relies on them.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
