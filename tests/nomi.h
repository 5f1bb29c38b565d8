// Every table row is a struct whose `nome` names it: GoogleTest prints the row
// as its name, and testing::PrintToStringParamName() makes that the test's name.
#ifndef CIFRARIO_PROVE_NOMI_H
#define CIFRARIO_PROVE_NOMI_H

#include <ostream>
#include <utility>

// In the including file's own unnamed namespace, where its rows are declared,
// so that argument-dependent lookup finds it; only types with a `nome` match.
namespace {

template <typename Riga, typename = decltype(std::declval<const Riga &>().nome)>
std::ostream &operator<<(std::ostream &os, const Riga &riga)
{
    return os << riga.nome;
}

} // namespace

#endif
