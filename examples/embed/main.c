#include <stdio.h>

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
    printf("%zu bytes, adler32 %08lx\n", sizeof greeting, adler32(greeting, sizeof greeting));
    return 0;
}
