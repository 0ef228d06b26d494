/* Writes the embedded logo to standard output, through the page's lines. */
#include <stdio.h>
/* snippet: includes */

int main(void)
{
    FILE *out = stdout;
    /* snippet: body */
    return fflush(out) == 0 ? 0 : 1;
}
