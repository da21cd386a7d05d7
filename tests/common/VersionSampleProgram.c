/* A program that only carries a version table, for the version reader's tests. */
int main(void)
{
    return 0;
}
