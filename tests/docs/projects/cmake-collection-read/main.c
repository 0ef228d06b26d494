/* Serves the entry that its command line names through the page's lines,
   read back whole: the body on standard output. */
#include <stdio.h>
#include <string.h>
/* snippet: includes */

static int not_found(void)
{
    fputs("not found\n", stderr);
    return 1;
}

static void send_body(const unsigned char *data, size_t size)
{
    fwrite(data, 1, size, stdout);
}

static int serve(const char *path, size_t path_length)
{
    /* snippet: body */
    return 0;
}

int main(int argc, char **argv)
{
    return argc == 2 ? serve(argv[1], strlen(argv[1])) : 2;
}
