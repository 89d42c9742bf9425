#ifndef SCREEN_ENDING_H
#define SCREEN_ENDING_H

// Closes a game: for each player who played with a persistent profile,
// seven statistic lines read from that profile and a note to take the
// memory card; then the game state is reset, so that the attract loop
// follows with a clean one. Start moves on at once.

#include "core/global.h"
#include "menus/ScreenAttract.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"

class ScreenEnding: public ScreenAttract
{
public:
	enum { NUM_LINES = 7 };
	explicit ScreenEnding( const CStdString &sName );
	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;

	// Lines counted from 0; the value needs the player's profile.
	static CStdString GetStatsLineTitle( PlayerNumber pn, int iLine );
	static CStdString GetStatsLineValue( PlayerNumber pn, int iLine );

	const BitmapText &GetTitle( PlayerNumber pn, int iLine ) const { return m_textStatsTitle[pn][iLine]; }
	const BitmapText &GetValue( PlayerNumber pn, int iLine ) const { return m_textStatsValue[pn][iLine]; }
	const Sprite &GetRemoveCard( PlayerNumber pn ) const { return m_sprRemoveMemoryCard[pn]; }

private:
	void FillTestData();

	BitmapText m_textStatsTitle[NUM_PLAYERS][NUM_LINES];
	BitmapText m_textStatsValue[NUM_PLAYERS][NUM_LINES];
	Sprite m_sprRemoveMemoryCard[NUM_PLAYERS];
};

#endif
