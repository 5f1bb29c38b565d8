#include "processo.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <term.h> // last: it defines macros with common names

namespace {

void apriin(const char *percorso, int flag, int fd)
{
    int aperto = open(percorso, flag);
    if (aperto < 0 || dup2(aperto, fd) < 0)
        _exit(127);
    close(aperto);
}

void chiudi(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A run that never happened must not pass for one that ended badly.
void guasto(const char *chiamata)
{
    ADD_FAILURE() << "harness: " << chiamata << " failed: " << std::strerror(errno);
}

// Appends what is ready on `fd` to `dove`; closes it at its end.
void ricevi(int &fd, std::string &dove)
{
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0)
        dove.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
        chiudi(fd);
}

// ru_maxrss is in bytes on macOS and in KiB on Linux and the BSDs.
long inkib(long maxrss)
{
#if defined(__APPLE__)
    return maxrss / 1024;
#else
    return maxrss;
#endif
}

} // namespace

std::vector<char *> lineadicomando(const std::vector<std::string> &argomenti)
{
    std::vector<char *> linea = {const_cast<char *>(CIFRARIO_BINARIO)};
    for (const std::string &argomento : argomenti)
        linea.push_back(const_cast<char *>(argomento.c_str()));
    linea.push_back(nullptr);
    return linea;
}

Esito esegui(const Avvio &avvio)
{
    // A child that stops reading must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    Esito esito;
    int ingresso[2] = {-1, -1};
    int uscita[2] = {-1, -1};
    int errore[2] = {-1, -1};
    auto chiuditutto = [&] {
        for (int *fd :
             {&ingresso[0], &ingresso[1], &uscita[0], &uscita[1], &errore[0], &errore[1]})
            chiudi(*fd);
    };
    if ((!avvio.fileingresso && pipe(ingresso) != 0) ||
        (!avvio.fileuscita && pipe(uscita) != 0) || pipe(errore) != 0) {
        guasto("pipe");
        chiuditutto();
        return esito;
    }

    std::vector<char *> linea = lineadicomando(avvio.argomenti);
    const pid_t figlio = fork();
    if (figlio < 0) {
        guasto("fork");
        chiuditutto();
        return esito;
    }
    if (figlio == 0) {
        signal(SIGPIPE, SIG_DFL);
        // The clear follows the terminal type, and the transcripts hold xterm's.
        if (avvio.terminale)
            setenv("TERM", avvio.terminale, 1);
        else
            unsetenv("TERM");
        // The characters' encoding decides where a long word is cut.
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        if (avvio.codifica)
            setenv("LANG", avvio.codifica, 1);
        else
            unsetenv("LANG");
        if (avvio.fileingresso)
            apriin(avvio.fileingresso, O_RDONLY, STDIN_FILENO);
        else if (dup2(ingresso[0], STDIN_FILENO) < 0)
            _exit(127);
        if (avvio.fileuscita)
            apriin(avvio.fileuscita, O_WRONLY, STDOUT_FILENO);
        else if (dup2(uscita[1], STDOUT_FILENO) < 0)
            _exit(127);
        if (dup2(errore[1], STDERR_FILENO) < 0)
            _exit(127);
        for (int fd :
             {ingresso[0], ingresso[1], uscita[0], uscita[1], errore[0], errore[1]})
            if (fd > STDERR_FILENO)
                close(fd);
        execv(linea[0], linea.data());
        _exit(127);
    }

    chiudi(ingresso[0]);
    chiudi(uscita[1]);
    chiudi(errore[1]);
    if (ingresso[1] >= 0)
        fcntl(ingresso[1], F_SETFL, O_NONBLOCK);
    if (avvio.uscitachiusa)
        chiudi(uscita[0]);

    const auto scadenza =
        std::chrono::steady_clock::now() + std::chrono::seconds(avvio.secondi);
    int &scrivi = ingresso[1];
    int &leggi = uscita[0];
    int &leggierrore = errore[0];
    std::string pezzo;
    size_t inviato = 0;
    while (scrivi >= 0 || leggi >= 0 || leggierrore >= 0) {
        auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
            scadenza - std::chrono::steady_clock::now());
        if (resta.count() <= 0) {
            // Not yet waited for, so the id is still our child's.
            kill(figlio, SIGKILL);
            esito.scaduto = true;
            break;
        }
        // A piece waits until the program has taken all of the one before,
        // while it may still read.
        int inattesa = 0;
        if (avvio.apezzi && scrivi >= 0 && leggi >= 0 && inviato == pezzo.size() &&
            ioctl(scrivi, FIONREAD, &inattesa) != 0)
            inattesa = 0;
        const bool avanti = inattesa == 0;
        pollfd attese[3] = {{avanti ? scrivi : -1, POLLOUT, 0},
                            {leggi, POLLIN, 0},
                            {leggierrore, POLLIN, 0}};
        const int tempo = avanti ? static_cast<int>(resta.count()) : 5;
        if (poll(attese, 3, tempo) < 0) {
            if (errno == EINTR)
                continue;
            guasto("poll");
            kill(figlio, SIGKILL);
            break;
        }
        if (scrivi >= 0 && attese[0].revents) {
            if (inviato == pezzo.size()) {
                pezzo.clear();
                inviato = 0;
                if (!avvio.ingresso(pezzo)) {
                    chiudi(scrivi);
                    continue;
                }
            }
            ssize_t n = write(scrivi, pezzo.data() + inviato, pezzo.size() - inviato);
            if (n > 0)
                inviato += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                chiudi(scrivi); // the child has stopped reading
        }
        if (leggi >= 0 && attese[1].revents)
            ricevi(leggi, esito.uscita);
        if (leggierrore >= 0 && attese[2].revents)
            ricevi(leggierrore, esito.errore);
    }
    chiudi(scrivi);
    chiudi(leggi);
    chiudi(leggierrore);

    // Output closed is not yet the end: wait for the child, within the deadline.
    int stato = 0;
    rusage uso = {};
    for (;;) {
        pid_t fatto = wait4(figlio, &stato, WNOHANG, &uso);
        if (fatto == figlio)
            break;
        if (fatto < 0) {
            if (errno == EINTR)
                continue;
            // Whatever the id is now, it is no longer a child we may signal.
            guasto("wait4");
            return esito;
        }
        if (std::chrono::steady_clock::now() >= scadenza && !esito.scaduto) {
            kill(figlio, SIGKILL);
            esito.scaduto = true;
        }
        usleep(2000);
    }
    esito.terminato = WIFEXITED(stato);
    esito.stato = esito.terminato ? WEXITSTATUS(stato) : -1;
    esito.segnale = WIFSIGNALED(stato) ? WTERMSIG(stato) : 0;
    esito.piccokb = inkib(uso.ru_maxrss);
    return esito;
}

Generatore unavolta(std::string testo)
{
    return [testo = std::move(testo), dato = false](std::string &pezzo) mutable {
        if (dato)
            return false;
        pezzo = testo;
        dato = true;
        return true;
    };
}

Esito esegui(const std::string &ingresso)
{
    Avvio avvio;
    avvio.ingresso = unavolta(ingresso);
    return esegui(avvio);
}

std::string racconta(const Esito &esito)
{
    if (esito.scaduto)
        return "killed at the deadline";
    if (esito.terminato)
        return "exited with status " + std::to_string(esito.stato);
    return "ended by signal " + std::to_string(esito.segnale) + " (" +
           strsignal(esito.segnale) + ")";
}

std::string senzadescrizione(const char *terminale, const char *pacchetto)
{
    int esito = 0;
    if (setupterm(const_cast<char *>(terminale), STDERR_FILENO, &esito) == 0) {
        del_curterm(cur_term);
        return "";
    }
    return std::string("the terminal database has no ") + terminale +
           " (Debian: " + pacchetto + ")";
}
