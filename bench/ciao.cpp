// The yardstick for start-up: a C++ program that prints one line.
#include <iostream>

int main()
{
    std::cout << "ciao\n";
}
