#include "processo.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void apriin(const char *percorso, int flag, int fd)
{
    int aperto = open(percorso, flag);
    if (aperto < 0)
        _exit(127);
    dup2(aperto, fd);
    close(aperto);
}

} // namespace

Esito esegui(const Avvio &avvio)
{
    // A child that stops reading must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    int ingresso[2] = {-1, -1};
    int uscita[2] = {-1, -1};
    if (!avvio.fileingresso && pipe(ingresso) != 0)
        return {};
    if (!avvio.fileuscita && pipe(uscita) != 0)
        return {};

    pid_t figlio = fork();
    if (figlio == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (avvio.fileingresso)
            apriin(avvio.fileingresso, O_RDONLY, STDIN_FILENO);
        else
            dup2(ingresso[0], STDIN_FILENO);
        if (avvio.fileuscita)
            apriin(avvio.fileuscita, O_WRONLY, STDOUT_FILENO);
        else
            dup2(uscita[1], STDOUT_FILENO);
        for (int fd : {ingresso[0], ingresso[1], uscita[0], uscita[1]})
            if (fd > STDERR_FILENO)
                close(fd);
        execl(CIFRARIO_BINARIO, CIFRARIO_BINARIO, static_cast<char *>(nullptr));
        _exit(127);
    }

    if (!avvio.fileingresso) {
        close(ingresso[0]);
        fcntl(ingresso[1], F_SETFL, O_NONBLOCK);
    }
    if (!avvio.fileuscita) {
        close(uscita[1]);
        if (avvio.uscitachiusa) {
            close(uscita[0]);
            uscita[0] = -1;
        }
    }

    Esito esito;
    const auto scadenza =
        std::chrono::steady_clock::now() + std::chrono::seconds(avvio.secondi);
    int scrivi = avvio.fileingresso ? -1 : ingresso[1];
    int leggi = avvio.fileuscita ? -1 : uscita[0];
    std::string pezzo;
    size_t inviato = 0;
    char buffer[65536];
    while (scrivi >= 0 || leggi >= 0) {
        auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
            scadenza - std::chrono::steady_clock::now());
        if (resta.count() <= 0) {
            kill(figlio, SIGKILL);
            esito.scaduto = true;
            break;
        }
        pollfd attese[2] = {{scrivi, POLLOUT, 0}, {leggi, POLLIN, 0}};
        if (poll(attese, 2, static_cast<int>(resta.count())) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (scrivi >= 0 && attese[0].revents) {
            if (inviato == pezzo.size()) {
                pezzo.clear();
                inviato = 0;
                if (!avvio.ingresso(pezzo)) {
                    close(scrivi);
                    scrivi = -1;
                    continue;
                }
            }
            ssize_t n = write(scrivi, pezzo.data() + inviato, pezzo.size() - inviato);
            if (n > 0) {
                inviato += static_cast<size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                close(scrivi); // the child has stopped reading
                scrivi = -1;
            }
        }
        if (leggi >= 0 && attese[1].revents) {
            ssize_t n = read(leggi, buffer, sizeof buffer);
            if (n > 0) {
                esito.uscita.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(leggi);
                leggi = -1;
            }
        }
    }
    if (scrivi >= 0)
        close(scrivi);
    if (leggi >= 0)
        close(leggi);

    // Output closed is not yet the end: wait for the child, within the deadline.
    int stato = 0;
    rusage uso = {};
    for (;;) {
        pid_t fatto = wait4(figlio, &stato, WNOHANG, &uso);
        if (fatto == figlio)
            break;
        if (std::chrono::steady_clock::now() >= scadenza && !esito.scaduto) {
            kill(figlio, SIGKILL);
            esito.scaduto = true;
        }
        usleep(2000);
    }
    esito.terminato = WIFEXITED(stato);
    esito.stato = esito.terminato ? WEXITSTATUS(stato) : -1;
    esito.segnale = WIFSIGNALED(stato) ? WTERMSIG(stato) : 0;
    esito.piccokb = uso.ru_maxrss;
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
