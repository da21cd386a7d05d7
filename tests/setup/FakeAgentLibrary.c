/* Stands in for the agent library in a made-up install folder: its unregistration entry point
 * records that it was called (in the file named by LUMIVEIL_TEST_UNREGISTER_MARKER) and
 * succeeds. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((visibility("default"))) int DllUnregisterServer(void)
{
    const char* marker = getenv("LUMIVEIL_TEST_UNREGISTER_MARKER");
    if (!marker)
        return 1;
    FILE* file = fopen(marker, "a");
    if (!file)
        return 1;
    fputs("DllUnregisterServer\n", file);
    fclose(file);
    return 0;
}
