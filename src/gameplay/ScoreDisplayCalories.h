#ifndef SCORE_DISPLAY_CALORIES_H
#define SCORE_DISPLAY_CALORIES_H

// A number a theme places through an actor file: the calories a player has
// burned over the stages so far, rolling up after each of that player's
// steps ("StepP1", "StepP2").

#include "core/global.h"
#include "actors/RollingNumbers.h"
#include "core/PlayerNumber.h"

class XmlNode;

class ScoreDisplayCalories: public RollingNumbers
{
public:
	Actor *Copy() const override { return new ScoreDisplayCalories( *this ); }
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;
	void Update( float fDeltaTime ) override;
	void PlayCommand( const CStdString &sCommandName, Actor *pParent = nullptr ) override;
	void PushSelf( lua_State *L ) override;

	void Refresh();
	PlayerNumber GetPlayerNumber() const { return m_PlayerNumber; }

private:
	PlayerNumber m_PlayerNumber = PLAYER_INVALID;
	CStdString m_sMessageOnStep;
	bool m_bRefreshed = false;
};

#endif
