#include <stdio.h>

#include "greeting_txt.h"

/* The size, then the bytes in hex, so a script can check them against the
   file; a missing 0 after the last byte shows as an error. */
int main(void) {
    printf("%zu ", greeting_txt_size);
    for (size_t i = 0; i < greeting_txt_size; ++i) printf("%02x", greeting_txt[i]);
    printf("\n");
    return greeting_txt[greeting_txt_size] == 0 ? 0 : 1;
}
