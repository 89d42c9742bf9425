#ifndef QUIT_FLAG_H
#define QUIT_FLAG_H

// The program's quit flag: the game loop ends at the next frame once it is
// set. Set from the window's close message, signals, the quit key and the
// theme's exit screen; safe from any thread or signal handler.

void RequestQuit();
bool IsQuitRequested();
// For a new run of the loop (tests).
void ClearQuitRequest();

#endif
