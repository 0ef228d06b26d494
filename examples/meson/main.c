/*
 * Prints the embedded bytes as two hex digits each, then a newline.
 */
#include <stdio.h>

static const unsigned char greeting[] = {
#include "greeting.txt.inc"
};

int main(void) {
    for (size_t i = 0; i < sizeof greeting; ++i) printf("%02x", greeting[i]);
    printf("\n");
    return 0;
}
