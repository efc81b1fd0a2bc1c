// A plain C++ program that prints one line: what a headless command's start is measured against.
#include <iostream>

int main() {
    std::cout << "hello 0.1.0\n";
    return 0;
}
