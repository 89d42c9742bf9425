#ifndef SCREEN_SELECT_DIFFICULTY_H
#define SCREEN_SELECT_DIFFICULTY_H

// Two pages of pictures that slide sideways (difficulties, then special
// modes), a cursor per human player. A choice for the whole game (Nonstop,
// Oni, Endless, Rave) is shared: taking one takes it for everybody, and once
// somebody took an ordinary choice nobody else may take one of these. On
// page 2 everybody moves and chooses together.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "menus/ScreenSelect.h"
#include "sound/RageSound.h"
#include "sound/RandomSample.h"
#include <vector>

class ScreenSelectDifficulty: public ScreenSelect
{
public:
	explicit ScreenSelectDifficulty( const CStdString &sName );
	~ScreenSelectDifficulty() override;

	void Init() override;
	void Update( float fDeltaTime ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	int GetSelectionIndex( PlayerNumber pn ) override;
	void UpdateSelectableChoices() override;

	void MenuLeft( PlayerNumber pn ) override;
	void MenuRight( PlayerNumber pn ) override;
	void MenuStart( PlayerNumber pn ) override { Choose( pn, false ); }
	using ScreenSelect::MenuLeft;
	using ScreenSelect::MenuRight;
	using ScreenSelect::MenuStart;

	virtual void TweenOffScreen();
	virtual void TweenOnScreen();

	int GetCurrentPage() const { return m_iPage; }
	int GetChoiceOnPage( PlayerNumber pn ) const { return m_iChoiceOnPage[pn]; }
	int GetNumChoicesOnPage( int iPage ) const { return (int) m_aPages[iPage].size(); }
	bool HasChosen( PlayerNumber pn ) const { return m_bChosen[pn]; }
	const ActorFrame &GetPagesFrame() const { return m_framePages; }
	Actor *GetCursor( PlayerNumber pn ) const { return m_pCursor[pn]; }

	static bool IsWholeGame( const GameCommand &gc );

private:
	const GameCommand &Choice( int iPage, int iOnPage ) const { return m_aGameCommands[m_aPages[iPage][iOnPage]]; }
	bool MoveToChoice( PlayerNumber pn, int iOnPage, bool bLinear );
	void ChangePage( int iNewPage );
	void Choose( PlayerNumber pn, bool bOnBehalf );
	// -1 when the player's search finds nothing.
	int FindPlayable( PlayerNumber pn, int iFrom, int iDir ) const;
	bool OtherHasChosen( PlayerNumber pn ) const;
	float CursorX( PlayerNumber pn );
	float CursorY( PlayerNumber pn );
	Actor *MakeGraphic( const CStdString &sElement, const CStdString &sName );
	void MakePlayerElements( PlayerNumber pn );
	void PlaceCursor( PlayerNumber pn );

	std::vector<int> m_aPages[2];
	int m_iPage = 0;
	int m_iChoiceOnPage[NUM_PLAYERS] = {};
	bool m_bChosen[NUM_PLAYERS] = {};
	bool m_bFadingOut = false;
	float m_fLockInputSecs = 0;

	ActorFrame m_framePages;
	std::vector<Actor *> m_apPicture[2], m_apInfo[2];
	Actor *m_pMore[2] = {}, *m_pExplanation[2] = {};
	Actor *m_pShadow[NUM_PLAYERS] = {}, *m_pCursor[NUM_PLAYERS] = {}, *m_pOK[NUM_PLAYERS] = {};
	std::vector<Actor *> m_apOwned;

	RageSound m_soundChange;
	RandomSample m_soundDifficult;
};

#endif
