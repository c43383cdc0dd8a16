// rgb565pack: converts BMP_FILE/000.bmp, 001.bmp, ... in the working directory
// into BMP_DATA/BMPDATA.BIN and BMP_DATA/TABLE.BIN. It takes no arguments; any
// that are given are ignored.
#include <cstdio>

#include "conversion_run/conversion_run.h"

int main() { return rgb565pack::RunConversion(".", stdout, stderr); }
