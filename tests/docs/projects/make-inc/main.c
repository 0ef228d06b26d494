#include <stdio.h>

/* The file's bytes in hex, from hexarray's list in an initializer. */
static const unsigned char logo[] = {
#include "logo.png.inc"
};

int main(void) {
    for (size_t i = 0; i < sizeof logo; ++i) printf("%02x", logo[i]);
    printf("\n");
    return 0;
}
