#include <cstdio>

int main()
{
    std::puts("corvala-cli");
    return 0;
}
