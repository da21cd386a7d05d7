/* A loadable module that only carries a version table, for the version reader's tests. */
int version_sample_module_function(void)
{
    return 7;
}
