/*
 * Writes two embedded arrays to standard output with no separator, logo_png first.
 */
#include <stdio.h>

#include "_8x8_bin.h"
#include "logo_png.h"

int main(void) {
    fwrite(logo_png, 1, logo_png_size, stdout);
    fwrite(_8x8_bin, 1, _8x8_bin_size, stdout);
    return 0;
}
