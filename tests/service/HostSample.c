/* Stands in for the desktop program: carries its version note and waits until it is ended. */
#include <unistd.h>

int main(void)
{
    for (;;)
        pause();
}
