/* Writes the array that the page's initializer declares to standard output. */
#include <stdio.h>

/* snippet: body */

int main(void)
{
    return fwrite(logo, 1, sizeof logo, stdout) == sizeof logo && fflush(stdout) == 0 ? 0 : 1;
}
