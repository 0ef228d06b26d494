#include <stdio.h>
#include <string.h>

/* hexarray_embed_data(): the bytes in a unit of their own, declared here. */
#include "greeting_text_txt.h"

/* hexarray_embed(): the same bytes as elements in an initializer of our own. */
static const unsigned char greeting[] = {
#include "greeting text.txt.inc"
};

/* Adler-32, so a script can check the embedded bytes against the file. */
static unsigned long adler32(const unsigned char* p, size_t n) {
    unsigned long a = 1, b = 0;
    for (size_t i = 0; i < n; ++i) {
        a = (a + p[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

int main(void) {
    if (greeting_text_txt_size != sizeof greeting ||
        memcmp(greeting_text_txt, greeting, sizeof greeting) != 0 || greeting_text_txt[sizeof greeting] != 0) {
        fprintf(stderr, "hexarray_embed_data() and hexarray_embed() disagree\n");
        return 1;
    }
    printf("%zu bytes, adler32 %08lx\n", greeting_text_txt_size, adler32(greeting_text_txt, greeting_text_txt_size));
    return 0;
}
