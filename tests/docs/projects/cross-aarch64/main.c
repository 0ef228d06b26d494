/* Writes the embedded logo to standard output. */
#include <stdio.h>
#include "logo_png.h"

int main(void)
{
    return fwrite(logo_png, 1, logo_png_size, stdout) == logo_png_size && fflush(stdout) == 0 ? 0 : 1;
}
