"""A tmux server of a test's own, on a socket in the test's folder. It is
not a daemon but the test's child, so that whatever ends the test ends it
too, with what runs in its panes: a test killed at ctest's deadline leaves
nothing running."""
import os
import signal
import subprocess
import time


class Tmux:
    def __init__(self, cartella, ambiente=None):
        self.presa = os.path.join(cartella, "tmux.sock")
        self.ambiente = ambiente
        # Left by a run that was killed: no server answers on it.
        if os.path.exists(self.presa):
            os.remove(self.presa)
        self.server = subprocess.Popen(
            ["tmux", "-D", "-u", "-S", self.presa, "-f", "/dev/null"], env=ambiente,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        limite = time.monotonic() + 60
        while not os.path.exists(self.presa):
            if self.server.poll() is not None or time.monotonic() > limite:
                self.chiudi()
                raise AssertionError("the tmux server did not start")
            time.sleep(0.01)

    def __call__(self, *argomenti):
        """A tmux command to this server; its output."""
        return subprocess.run(["tmux", "-u", "-S", self.presa, *argomenti], check=True,
                              stdout=subprocess.PIPE, text=True, encoding="utf-8",
                              env=self.ambiente, timeout=60).stdout

    def raccogli(self):
        """Makes the server look again for panes whose process has ended.
        Debian's tmux, built with utempter, runs utempter's helper when a
        pane's terminal closes, with SIGCHLD at its default meanwhile: a
        process that ends then is never reaped, and its pane stays dead
        with no status, until the next SIGCHLD."""
        if self.server.poll() is None:
            os.kill(self.server.pid, signal.SIGCHLD)

    def chiudi(self):
        if self.server.poll() is None:
            subprocess.run(["tmux", "-S", self.presa, "kill-server"],
                           stderr=subprocess.DEVNULL, timeout=60)
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
