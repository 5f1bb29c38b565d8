// The second yardstick: the one-line program that first looks TERM up in
// the terminal database, as every start of cifrario must for its clear.
#include <iostream>

#include <unistd.h>

#include <term.h>

int main()
{
    int esito = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &esito) == 0)
        del_curterm(cur_term);
    std::cout << "ciao\n";
}
