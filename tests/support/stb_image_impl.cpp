// The image reader's code for the tests that decode written pictures.
// Built as C++20, where shifts of signed values that run past the top bit
// are defined: the library's bit packing relies on them.
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"
