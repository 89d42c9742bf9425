#ifndef GAME_COMMAND_H
#define GAME_COMMAND_H

// A theme's choice of game, style, mode, options or screen, written as a
// command text. A stand-in: no command is playable yet.

#include "core/global.h"

class GameCommand
{
public:
	void Load( const CStdString &sCommand ) { m_sCommand = sCommand; }
	// False, with the reason, when the command cannot be applied now.
	bool IsPlayable( CStdString *psWhy = nullptr ) const;
	void ApplyToAllPlayers() const;
	void Apply( int iSlot ) const;

private:
	CStdString m_sCommand;
};

#endif
