#ifndef SCREEN_SELECT_MASTER_H
#define SCREEN_SELECT_MASTER_H

// The theme's general choice screen: choices drawn as theme elements (icons,
// previews, scroller items, cursors, page elements), moved through with the
// four directions along a table the theme can rearrange, and confirmed with
// Start. The selection is shared by all players or kept per player; choices
// are split into two pages, and a move onto the other page moves everybody.

#include "core/global.h"
#include "menus/ScreenSelect.h"
#include "sound/RageSound.h"
#include "sound/RandomSample.h"
#include <vector>

class ActorScroller;

enum MenuDir { MENU_DIR_UP, MENU_DIR_DOWN, MENU_DIR_LEFT, MENU_DIR_RIGHT, MENU_DIR_AUTO, NUM_MENU_DIRS };

class ScreenSelectMaster: public ScreenSelect
{
public:
	explicit ScreenSelectMaster( const CStdString &sName );
	~ScreenSelectMaster() override;

	void Init() override;
	void Update( float fDelta ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	void MenuUp( PlayerNumber pn, InputEventType type ) override { MenuMove( pn, type, MENU_DIR_UP ); }
	void MenuDown( PlayerNumber pn, InputEventType type ) override { MenuMove( pn, type, MENU_DIR_DOWN ); }
	void MenuLeft( PlayerNumber pn, InputEventType type ) override { MenuMove( pn, type, MENU_DIR_LEFT ); }
	void MenuRight( PlayerNumber pn, InputEventType type ) override { MenuMove( pn, type, MENU_DIR_RIGHT ); }
	void MenuStart( PlayerNumber pn ) override;
	using ScreenSelect::MenuStart;

	int GetSelectionIndex( PlayerNumber pn ) override { return m_iChoice[pn]; }
	void UpdateSelectableChoices() override;

	bool HasChosen( PlayerNumber pn ) const { return m_bChosen[pn]; }
	float GetInputLock() const { return m_fLockInputSecs; }
	// Where a move from the choice leads (-1: nowhere).
	int GetNextChoice( MenuDir dir, int iChoice ) const { return m_aNext[dir][iChoice]; }
	int GetPage( int iChoice ) const;
	int GetCurrentPage() const;

protected:
	bool Move( PlayerNumber pn, MenuDir dir );
	bool ChangeSelection( PlayerNumber pn, MenuDir dir, int iNewChoice );
	bool ChangePage( int iNewChoice );
	float DoMenuStart( PlayerNumber pn );
	float GetCursorX( PlayerNumber pn, int iPart );
	float GetCursorY( PlayerNumber pn, int iPart );
	bool AnyChoicePlayable() const;
	// Playable now, or, on a screen that players who have not joined may
	// use, once pn's side joins: the Start that takes the choice joins that
	// side first when the coins allow it.
	bool IsChoicePlayable( int iChoice, PlayerNumber pn ) const;
	void TweenOnScreen();
	void TweenOffScreen();

private:
	void MenuMove( PlayerNumber pn, InputEventType type, MenuDir dir );
	Actor *MakeElement( const CStdString &sElement, const CStdString &sActorName );
	bool Shared() const { return m_bShared; }
	// The players whose elements are kept: the one slot of the shared
	// selection, or each human player.
	std::vector<int> ElementSlots() const;
	std::vector<Actor *> &Cursors( int iSlot ) { return m_apCursor[iSlot]; }
	void PlayOnPreviews( int iChoice, int iSlot, const CStdString &sCommand );
	void PlayOnIcons( int iChoice, const CStdString &sCommand );
	void PlaceCursors( PlayerNumber pn, int iSlot, const CStdString &sCommand );

	bool m_bShared = true;
	int m_iNumIconParts = 0, m_iNumPreviewParts = 0, m_iNumCursorParts = 0, m_iNumChoicesOnPage1 = 0;
	bool m_bWrapCursor = false, m_bWrapScroller = false, m_bAllowRepeatingInput = false, m_bShowScroller = false;

	int m_iChoice[NUM_PLAYERS] = {};
	bool m_bChosen[NUM_PLAYERS] = {};
	float m_fLockInputSecs = 0;
	std::vector<int> m_aNext[NUM_MENU_DIRS];

	// [part][choice]
	std::vector<std::vector<Actor *>> m_apIcon;
	// [part][choice][slot]; the shared selection uses slot 0.
	std::vector<std::vector<std::vector<Actor *>>> m_apPreview;
	// [slot][part]
	std::vector<Actor *> m_apCursor[NUM_PLAYERS];
	ActorScroller *m_pScroller[NUM_PLAYERS] = {};
	// [slot][choice]
	std::vector<Actor *> m_apScroll[NUM_PLAYERS];
	Actor *m_pMore[2] = {}, *m_pExplanation[2] = {};
	std::vector<Actor *> m_apOwned;

	RageSound m_soundChange, m_soundStart;
	RandomSample m_soundDifficult;
};

#endif
