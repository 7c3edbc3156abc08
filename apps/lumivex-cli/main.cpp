#include <cstdio>

int main(int argc, char** argv) {
    std::puts("usage: lumivex-cli --machine DIR <command> ...");
    return argc > 1 ? 2 : 0;
}
