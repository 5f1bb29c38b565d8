// What the two units of the POSIX console share: the terminal's settings,
// changed in one place only, and the line editor that reads from it.
#ifndef CIFRARIO_CONSOLE_POSIX_H
#define CIFRARIO_CONSOLE_POSIX_H

#include <termios.h>

// Puts the terminal in `modo` until ripristinaterminale(). A stop and a
// continue put it back as found and then in `modo` again.
void cambiaterminale(const termios &modo);

// The same for a mode that the line library sets itself: `prepara` runs
// with the signals held, and whatever it set is the mode to come back to.
// The library's own write of its cooked mode, as a line ends, is followed
// at once by ripristinaterminale().
void adottaterminale(void (*prepara)());

// Keys typed from now on wait, unechoed, out of the kernel's line mode, as
// in the pause, until the next change.
void tienitasti();

// The terminal as it was found.
void ripristinaterminale();

// Waits until a key can be read from the terminal, or until the process
// was continued after a stop (the line on screen needs drawing again) or the
// window changed size while the terminal was changed.
enum Risveglio { tasto, ripresa, ridimensionamento };
Risveglio attenditasto();

// Gives both standard streams to the line editor. Nothing of the library
// is set up before the first line is read.
void apririghe();

#endif
