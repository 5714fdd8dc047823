#include <cstdio>

int main()
{
    std::puts("weirs: the screen dialogue is not built yet");
    return 0;
}
