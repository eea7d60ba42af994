#include <cstdio>

int main(int, char**)
{
    std::puts("Kelvarine: the shell is not built yet.");
    return 0;
}
