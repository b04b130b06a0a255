/* Loaded by the shared-object tests. */
int vyn_fixture_answer(void);
int _vyn_fixture_underscored(void);

int vyn_fixture_answer(void)
{
    return 42;
}

/* Reachable as "vyn_fixture_underscored" only through the underscore retry. */
int _vyn_fixture_underscored(void)
{
    return 7;
}
