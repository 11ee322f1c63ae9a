/* The image writer's code for the stand-in libraries. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
