/*
 * Each locale is looked up once and kept in a function's static; the keys' locale starts from the
 * user's and gives way to UTF-8 only where that one is missing or knows just ASCII.
 */
#include "locali.h"

#include <cstring>

#include <langinfo.h>

namespace {

bool soloascii(locale_t locale)
{
    const char *codifica = nl_langinfo_l(CODESET, locale);
    return std::strcmp(codifica, "ANSI_X3.4-1968") == 0 ||
           std::strcmp(codifica, "US-ASCII") == 0;
}

} // namespace

locale_t localeutente()
{
    static locale_t utente = nullptr;
    if (utente == nullptr)
        utente = newlocale(LC_CTYPE_MASK, "", nullptr);
    // The environment may name a locale that is not installed.
    if (utente == nullptr)
        utente = newlocale(LC_CTYPE_MASK, "C", nullptr);
    return utente;
}

locale_t localetasti()
{
    static locale_t tasti = nullptr;
    if (tasti != nullptr)
        return tasti;
    tasti = localeutente();
    // A locale that knows only ASCII would drop every other byte typed,
    // which the kernel's line mode passes on.
    if (tasti == nullptr || soloascii(tasti)) {
        const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        // Where the system has no C.UTF-8, the user's own locale stays.
        if (utf8 != nullptr)
            tasti = utf8;
    }
    return tasti;
}

bool utenteutf8()
{
    static const bool utf8 =
        std::strcmp(nl_langinfo_l(CODESET, localeutente()), "UTF-8") == 0;
    return utf8;
}
