#pragma once
/* The product name in the version resource of the simulated device's two
   libraries (the stand-ins built under the vendor's file names), by which
   the plug-in and zvhost tell them from the vendor's. Plain C: the
   resource compiler reads it too. */
#define ZV_SIMULATED_DEVICE_PRODUCT "zvsim simulated device"
