#ifndef SCREEN_NAME_ENTRY_H
#define SCREEN_NAME_ENTRY_H

// The older name entry: each player holding a fill-in record gets a
// receptor row; a fixed alphabet scrolls up past the receptors, a letter a
// beat of a clock of the screen's own, and a step on a column takes the
// letter at its receptor into that place of the name. Start (or the menu
// timer) finishes a player; the theme's next screen follows the last.

#include "core/global.h"
#include "engine/Screen.h"
#include "actors/BitmapText.h"
#include "actors/Transition.h"
#include "playfield/ReceptorArrowRow.h"
#include "sound/RageSound.h"
#include "widgets/MenuTimer.h"
#include <vector>

class ScreenNameEntry: public Screen
{
public:
	enum { MAX_COLS = 10, NUM_LETTERS = 30 };

	explicit ScreenNameEntry( const CStdString &sName );
	~ScreenNameEntry() override;
	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn ) override;

	// The letter at the receptors, and how far (in letters, −0.5 to 0.5)
	// the alphabet is from standing exactly on it.
	static int NearestLetterIndex( float fBeat );
	static float NearestLetterOffset( float fBeat );

	// What tests look at.
	float GetFakeBeat() const { return m_fFakeBeat; }
	bool IsEntering( PlayerNumber pn ) const { return m_bStillEnteringName[pn]; }
	CStdStringW GetSelectedName( PlayerNumber pn ) const { return m_sSelectedName[pn]; }
	const std::vector<int> &GetColumnToPosition( PlayerNumber pn ) const { return m_ColToStringIndex[pn]; }
	const BitmapText &GetSelectedLetter( PlayerNumber pn, int iCol ) const { return m_textSelectedChars[pn][iCol]; }
	int GetStepsPlayed() const { return m_iStepsPlayed; }
	const ReceptorArrowRow &GetReceptorRow( PlayerNumber pn ) const { return m_ReceptorArrowRow[pn]; }

private:
	bool Build();
	void BuildPlayer( PlayerNumber pn, const CStdString &sFeats );
	float NearestLetterY( float fBeat ) const { return NearestLetterOffset( fBeat ) * m_fCharsSpacingY; }

	float m_fCharsZoomSmall, m_fCharsZoomLarge, m_fCharsSpacingY;
	RageColor m_ScrollingCharsColor, m_SelectedCharsColor;
	float m_fReceptorArrowsY;
	int m_iNumCharsToDrawBehind, m_iNumCharsToDrawTotal;
	int m_iMaxLength = 0;
	bool m_bWarnedNegativeSpeed = false;

	ReceptorArrowRow m_ReceptorArrowRow[NUM_PLAYERS];
	BitmapText m_textSelectedChars[NUM_PLAYERS][MAX_COLS];
	BitmapText m_textScrollingChars[NUM_PLAYERS][MAX_COLS];
	BitmapText m_textCategory[NUM_PLAYERS];
	MenuTimer m_Timer;
	Transition m_In, m_Out;
	RageSound m_soundStep;
	int m_iStepsPlayed = 0;

	float m_fFakeBeat = 0;
	CStdStringW m_sSelectedName[NUM_PLAYERS];
	bool m_bStillEnteringName[NUM_PLAYERS] = {};
	std::vector<int> m_ColToStringIndex[NUM_PLAYERS];
	bool m_bFirstUpdate = true;
};

#endif
