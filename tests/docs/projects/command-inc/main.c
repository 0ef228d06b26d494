/* Writes the array that the page's initializer declares to standard output. */
#include <stdio.h>

/* snippet: body */

int main(void)
{
    return fwrite(data, 1, sizeof data, stdout) == sizeof data && fflush(stdout) == 0 ? 0 : 1;
}
