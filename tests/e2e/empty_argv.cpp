// Starts the program named by its first argument with an empty argv, as
// execve allows: the program then has argc 0 and no name. (Linux since 5.18
// passes a single empty name instead.)
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    char* const none[] = {nullptr};
    execve(argv[1], none, environ);
    std::perror(argv[1]);
    return 127;
}
