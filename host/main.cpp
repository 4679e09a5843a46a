#include <cstdio>
int main() { std::puts("cte-host"); return 0; }
