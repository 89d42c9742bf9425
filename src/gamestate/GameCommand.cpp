#include "core/global.h"
#include "gamestate/GameCommand.h"

bool GameCommand::IsPlayable( CStdString *psWhy ) const
{
	if( psWhy )
		*psWhy = "game commands are not built yet";
	return false;
}

void GameCommand::ApplyToAllPlayers() const {}
void GameCommand::Apply( int ) const {}
