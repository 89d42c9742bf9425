#ifndef ONLINE_HOOKS_H
#define ONLINE_HOOKS_H

// What the gameplay screen asks of the online-play client, which sits above
// it: whether it is connected, the start requests (0 while the stage loads,
// 1 ready to start, which waits for the server), the song-over report, each
// player's life for the server (life x 10000), the three scoreboard
// columns and each judged step's offset. The engine fills the hooks when it
// starts; an unfilled hook answers as a client that is not connected.

#include "core/global.h"
#include "core/PlayerNumber.h"
#include <functional>

struct OnlineHooks
{
	std::function<bool()> IsConnected;
	std::function<void( int iRequest )> StartRequest;
	std::function<void()> ReportSongOver;
	std::function<void( PlayerNumber, int iLife )> SetPlayerLife;
	// True when the column (0..2) changed since the last call; clears it.
	std::function<bool( int iColumn )> ChangedScoreboard;
	std::function<CStdString( int iColumn )> GetScoreboard;
	// The offset of a player's last judged step, which the next step-status
	// report carries.
	std::function<void( PlayerNumber, float fSeconds )> SetLastStepOffset;

	bool Connected() const { return IsConnected && IsConnected(); }
};

// The one set of hooks; tests assign and restore it whole.
OnlineHooks &ONLINEHOOKS();

#endif
