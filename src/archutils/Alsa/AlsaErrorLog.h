#ifndef ALSA_ERROR_LOG_H
#define ALSA_ERROR_LOG_H

// The ALSA library prints its own errors on standard error (an open of a
// missing /dev/snd/seq, say), which a machine without sound hardware shows
// at every start. Installed, each distinct message goes to the engine's log
// once instead.

namespace AlsaErrorLog
{
	// Safe to call from any thread, any number of times.
	void Install();
}

#endif
