#ifndef SCORE_DISPLAY_ALIVE_TIME_H
#define SCORE_DISPLAY_ALIVE_TIME_H

// A text a theme places through an actor file: how long a player has stayed
// alive over the stages played so far, as "MM:SS.hh".

#include "core/global.h"
#include "actors/BitmapText.h"
#include "core/PlayerNumber.h"

class XmlNode;

class ScoreDisplayAliveTime: public BitmapText
{
public:
	Actor *Copy() const override { return new ScoreDisplayAliveTime( *this ); }
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;
	void Update( float fDeltaTime ) override;
	void PushSelf( lua_State *L ) override;

	PlayerNumber GetPlayerNumber() const { return m_PlayerNumber; }
	// The player a read-out node names: "PlayerNumber" as a Lua expression.
	// A missing or unknown player is a theme error naming the file, and
	// PLAYER_INVALID (the read-out then stays empty).
	static PlayerNumber ReadPlayerNumber( const CStdString &sDir, const XmlNode *pNode, const CStdString &sClass );

private:
	PlayerNumber m_PlayerNumber = PLAYER_INVALID;
};

#endif
