/* Draws the digits 0 to 9 into a monochrome frame buffer, 32 bytes a row,
   from an 8x8 font embedded at build time. */
static const unsigned char font[] = {
#include "digits8x8.bin.inc"
};

#define SCREEN ((volatile unsigned char*)0x4000)
#define SCREEN_ROW 32

void main(void) {
    unsigned char digit, row;
    for (digit = 0; digit < sizeof font / 8; ++digit)
        for (row = 0; row < 8; ++row) SCREEN[row * SCREEN_ROW + digit] = font[digit * 8 + row];
    for (;;) {
    }
}
