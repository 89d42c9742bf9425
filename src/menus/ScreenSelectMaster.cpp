/*
 * Runs a themed choice screen: icons, previews, cursors and an optional scroller, spread over up
 * to two pages. Init builds the elements and the m_aNext table; MenuMove then walks that table
 * through Move, which ends in ChangeSelection or, across pages, ChangePage. MenuStart marks
 * players as done through DoMenuStart and posts SM_BeginFadingOut, whose handler tweens everything
 * off and posts SM_AllDoneChoosing. With m_bShared set, both players have one set of elements in
 * slot 0 and equal entries in m_iChoice. m_fLockInputSecs blocks moves and choices during tweens
 * and page switches.
 */
#include "core/global.h"
#include "menus/ScreenSelectMaster.h"
#include "menus/ThemeGraphic.h"
#include "actors/ActorScroller.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "sound/GameSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cstdio>

REGISTER_SCREEN_CLASS( ScreenSelectMaster );

// SM_AllDoneChoosing has no branch of its own in HandleScreenMessage; it reaches ScreenSelect
// through the base call there. SM_PlayPostSwitchPage is the second half of a page switch begun by
// ChangePage.
AutoScreenMessage( SM_AllDoneChoosing );
AutoScreenMessage( SM_PlayPostSwitchPage );

namespace
{
// Indexed by MenuDir, so the order must follow that enum. The words also become part of metric
// names such as OptionOrderLeft and of messages such as MenuLeftP1, so changing one breaks the
// themes that use it.
const char *const g_szDirNames[NUM_MENU_DIRS] = { "Up", "Down", "Left", "Right", "Auto" };

void Broadcast( const CStdString &s )
{
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( s );
}
}

ScreenSelectMaster::ScreenSelectMaster( const CStdString &sName ): ScreenSelect( sName )
{
}

ScreenSelectMaster::~ScreenSelectMaster()
{
	// Scroll items first: their scroller is owned here too.
	for( int s = 0; s < NUM_PLAYERS; ++s )
		for( Actor *p: m_apScroll[s] )
			m_pScroller[s]->RemoveChild( p );
	// Each scroller was recorded before its items and is therefore deleted before them. Detaching
	// the items above keeps a dying scroller from still listing them as children.
	for( Actor *p: m_apOwned )
	{
		RemoveChild( p );
		delete p;
	}
}

// Records the actor in m_apOwned, which the destructor deletes. The caller only has to add it to a
// parent and must not delete it.
Actor *ScreenSelectMaster::MakeElement( const CStdString &sElement, const CStdString &sActorName )
{
	Actor *p = ThemeGraphic::Make( GetName(), sElement, sActorName );
	m_apOwned.push_back( p );
	return p;
}

// Gives the indices at which m_apCursor, m_pScroller and the previews are used: slot 0 when
// shared, otherwise one per human player. With only player 2 playing that is {0} or {1}. It is
// worked out anew on each call, so someone who joins after Init gains a slot for which Init made
// no elements.
std::vector<int> ScreenSelectMaster::ElementSlots() const
{
	std::vector<int> v;
	if( m_bShared )
		v.push_back( 0 );
	else
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( GAMESTATE->IsHumanPlayer( (PlayerNumber) p ) )
				v.push_back( p );
	return v;
}

void ScreenSelectMaster::Init()
{
	ScreenSelect::Init();

	m_bShared = MetricB( "SharedPreviewAndCursor", true );
	m_iNumIconParts = MetricI( "NumIconParts", 0 );
	m_iNumPreviewParts = MetricI( "NumPreviewParts", 0 );
	m_iNumCursorParts = MetricI( "NumCursorParts", 0 );
	// Without this metric every choice lies on page 1, and no move changes the page.
	m_iNumChoicesOnPage1 = MetricI( "NumChoicesOnPage1", (int) m_aGameCommands.size() );
	m_bWrapCursor = MetricB( "WrapCursor", false );
	m_bWrapScroller = MetricB( "WrapScroller", false );
	m_bAllowRepeatingInput = MetricB( "AllowRepeatingInput", false );
	m_bShowScroller = MetricB( "ShowScroller", false );
	const int iNumChoices = (int) m_aGameCommands.size();

	// The start choice.
	int iDefault = 0;
	// The first choice with this name wins; if none matches, both players start on choice 0.
	const CStdString sDefault = MetricS( "DefaultChoice" );
	for( int c = 0; c < iNumChoices; ++c )
		if( m_aGameCommands[c].m_sName == sDefault )
		{
			iDefault = c;
			break;
		}
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_iChoice[p] = iDefault;
		m_bChosen[p] = false;
	}

	const std::vector<int> aSlots = ElementSlots();
	// Names carry a player suffix only when the cursors are separate: the first part is
	// CursorPart1 when shared and CursorPart1P2 for player 2 otherwise. Theme metrics and commands
	// are looked up by these names.
	for( int s: aSlots )
		for( int i = 0; i < m_iNumCursorParts; ++i )
		{
			Actor *p = m_bShared ? MakeElement( ssprintf( "Cursor Part%d", i + 1 ), ssprintf( "CursorPart%d", i + 1 ) ) :
				MakeElement( ssprintf( "Cursor Part%d P%d", i + 1, s + 1 ), ssprintf( "CursorPart%dP%d", i + 1, s + 1 ) );
			m_apCursor[s].push_back( p );
			AddChild( p );
		}

	if( m_bShowScroller )
	{
		for( int s: aSlots )
		{
			ActorScroller *pScroller = new ActorScroller;
			m_apOwned.push_back( pScroller );
			pScroller->Load( MetricF( "ScrollerSecondsPerItem", 0.2f ), MetricF( "ScrollerNumItemsToDraw", 5 ),
				MetricB( "ScrollerFastCatchup", false ), MetricS( "ScrollerTransform" ), false );
			pScroller->SetName( m_bShared ? CStdString( "Scroller" ) : ssprintf( "ScrollerP%d", s + 1 ) );
			m_pScroller[s] = pScroller;
			AddChild( pScroller );
		}
		// Items go in by choice number, so an item's position in the scroller equals its choice
		// index. ChangeSelection and TweenOnScreen rely on that when they pass a choice as the
		// item to scroll to.
		for( int c = 0; c < iNumChoices; ++c )
			for( int s: aSlots )
			{
				const CStdString &sChoice = m_aGameCommands[c].m_sName;
				Actor *p = m_bShared ? MakeElement( "Scroll Choice" + sChoice, "Scroll" ) :
					MakeElement( ssprintf( "Scroll Choice%s P%d", sChoice.c_str(), s + 1 ), ssprintf( "ScrollP%d", s + 1 ) );
				m_apScroll[s].push_back( p );
				m_pScroller[s]->AddChild( p );
			}
	}

	// Icons are indexed by part and choice, previews by part, choice and slot. Preview slots that
	// get no actor stay null, and the code that plays commands on them checks for that.
	m_apIcon.assign( m_iNumIconParts, std::vector<Actor *>( iNumChoices, nullptr ) );
	m_apPreview.assign( m_iNumPreviewParts, std::vector<std::vector<Actor *>>( iNumChoices, std::vector<Actor *>( NUM_PLAYERS, nullptr ) ) );
	for( int c = 0; c < iNumChoices; ++c )
	{
		const CStdString &sChoice = m_aGameCommands[c].m_sName;
		for( int i = 0; i < m_iNumIconParts; ++i )
		{
			Actor *p = MakeElement( ssprintf( "Icon Part%d Choice%s", i + 1, sChoice.c_str() ), ssprintf( "IconPart%dChoice%s", i + 1, sChoice.c_str() ) );
			m_apIcon[i][c] = p;
			AddChild( p );
		}
		for( int i = 0; i < m_iNumPreviewParts; ++i )
			for( int s: aSlots )
			{
				Actor *p = m_bShared ? MakeElement( ssprintf( "Preview Part%d Choice%s", i + 1, sChoice.c_str() ), ssprintf( "PreviewPart%d", i + 1 ) ) :
					MakeElement( ssprintf( "Preview Part%d Choice%s P%d", i + 1, sChoice.c_str(), s + 1 ), ssprintf( "PreviewPart%dP%d", i + 1, s + 1 ) );
				m_apPreview[i][c][s] = p;
				AddChild( p );
			}
	}

	for( int page = 0; page < 2; ++page )
	{
		m_pMore[page] = MakeElement( ssprintf( "more page%d", page + 1 ), ssprintf( "MorePage%d", page + 1 ) );
		AddChild( m_pMore[page] );
		m_pExplanation[page] = MakeElement( ssprintf( "explanation page%d", page + 1 ), ssprintf( "ExplanationPage%d", page + 1 ) );
		AddChild( m_pExplanation[page] );
	}

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_iChoice[p] = std::max( 0, std::min( m_iChoice[p], iNumChoices - 1 ) );
		m_bChosen[p] = false;
	}

	m_soundChange.Load( THEME->GetPath( EC_SOUNDS, GetName(), "change" ), true );
	if( ANNOUNCER )
		m_soundDifficult.Load( ANNOUNCER->GetPathTo( "select difficulty challenge" ), 1000 );
	m_soundStart.Load( THEME->GetPath( EC_SOUNDS, GetName(), "start" ) );

	// The next-choice table: neighbours, then the theme's overrides.
	for( int d = 0; d < NUM_MENU_DIRS; ++d )
	{
		// Stepping left from choice 0 of 4 gives (-1 + 4) % 4 = 3 with wrapping, and max(0, -1) =
		// 0 without. Adding the count first keeps the remainder from going negative. An end that
		// leads to itself makes Move give up. Auto wraps whatever the theme says, so that a search
		// from the last choice can still reach the earlier ones.
		m_aNext[d].assign( iNumChoices, -1 );
		const bool bDecreasing = d == MENU_DIR_UP || d == MENU_DIR_LEFT;
		const bool bWrap = d == MENU_DIR_AUTO || m_bWrapCursor;
		for( int c = 0; c < iNumChoices; ++c )
		{
			int iNext = c + ( bDecreasing ? -1 : +1 );
			if( bWrap )
				iNext = ( iNext + iNumChoices ) % iNumChoices;
			else
				iNext = std::max( 0, std::min( iNext, iNumChoices - 1 ) );
			m_aNext[d][c] = iNext;
		}

		const CStdString sMetric = CStdString( "OptionOrder" ) + g_szDirNames[d];
		std::vector<CStdString> asEntries;
		split( MetricS( sMetric ), ",", asEntries, true );
		for( const CStdString &sEntry: asEntries )
		{
			// Read as themes have always written them: what follows the two
			// numbers (a blank before the next comma) is not looked at.
			unsigned iFrom, iTo;
			// An entry that does not parse is logged and skipped, which leaves the neighbour
			// computed above in place.
			if( sscanf( sEntry.c_str(), "%u:%u", &iFrom, &iTo ) != 2 )
			{
				LOG->Warn( "%s::%s parse error", GetName().c_str(), sMetric.c_str() );
				continue;
			}
			if( iFrom < 1 || iTo < 1 || (int) iFrom > iNumChoices || (int) iTo > iNumChoices )
			{
				LOG->Warn( "%s::%s out of range", GetName().c_str(), sMetric.c_str() );
				continue;
			}
			// Themes count from 1, the table from 0: the entry "1:3" makes choice 2 the one that
			// follows choice 0 in this direction.
			m_aNext[d][iFrom - 1] = iTo - 1;
		}
	}

	// Needs the finished m_aNext, because a player standing on an unplayable choice is moved along
	// it. It comes before TweenOnScreen so that focus, cursors and page are set up for the choice
	// the player ends on.
	UpdateSelectableChoices();
	TweenOnScreen();

	m_fLockInputSecs = MetricB( "OverrideLockInputSeconds", false ) ? MetricF( "LockInputSeconds", 0 ) : GetTweenTimeLeft();
	// MenuMove and MenuStart test for a lock above 0, so this tiny value still holds input back
	// until Update has counted it down.
	if( m_fLockInputSecs == 0 )
		m_fLockInputSecs = 0.0001f;
}

// Pages count from 1, while m_pMore and m_pExplanation count from 0, hence the "- 1" where they
// are indexed. With 3 choices on page 1, choice 2 gives page 1 and choice 3 gives page 2.
int ScreenSelectMaster::GetPage( int iChoice ) const
{
	return iChoice >= m_iNumChoicesOnPage1 ? 2 : 1;
}

// Either player's choice would give the same page, since ChangePage moves both together and
// ChangeSelection stays within a page. Player 1 stands in when there is no valid master player.
int ScreenSelectMaster::GetCurrentPage() const
{
	PlayerNumber pn = GAMESTATE->m_MasterPlayerNumber;
	if( pn < 0 || pn >= NUM_PLAYERS )
		pn = PLAYER_1;
	return GetPage( m_iChoice[pn] );
}

// Reads where the icon's tween will end, not where it is now, so a cursor set during a tween still
// lands beside the icon. An icon bound for 200 with an offset of 15 gives 215. Without icon parts
// the offset alone is the position.
float ScreenSelectMaster::GetCursorX( PlayerNumber pn, int iPart )
{
	float fX = 0;
	if( m_iNumIconParts > 0 )
		fX = m_apIcon[0][m_iChoice[pn]]->DestTweenState().pos.x;
	return fX + MetricF( ssprintf( "CursorPart%dP%dOffsetXFromIcon", iPart + 1, pn + 1 ), 0 );
}

float ScreenSelectMaster::GetCursorY( PlayerNumber pn, int iPart )
{
	float fY = 0;
	if( m_iNumIconParts > 0 )
		fY = m_apIcon[0][m_iChoice[pn]]->DestTweenState().pos.y;
	return fY + MetricF( ssprintf( "CursorPart%dP%dOffsetYFromIcon", iPart + 1, pn + 1 ), 0 );
}

bool ScreenSelectMaster::AnyChoicePlayable() const
{
	for( int c = 0; c < (int) m_aGameCommands.size(); ++c )
		if( IsChoicePlayable( c, PLAYER_1 ) || IsChoicePlayable( c, PLAYER_2 ) )
			return true;
	return false;
}

bool ScreenSelectMaster::IsChoicePlayable( int iChoice, PlayerNumber pn ) const
{
	const GameCommand &gc = m_aGameCommands[iChoice];
	if( gc.IsPlayable() )
		return true;
	// A side that has not joined may still be offered a choice if the theme allows it, joining is
	// possible and there are enough coins. The range check on pn must stay ahead of the
	// m_bSideIsJoined lookup.
	if( !MetricB( "AllowDisabledPlayerInput", false ) || pn < 0 || pn >= NUM_PLAYERS || GAMESTATE->m_bSideIsJoined[pn] ||
		!GAMESTATE->PlayersCanJoin() || GAMESTATE->m_iCoins < GAMESTATE->GetCoinsNeededToJoin() )
		return false;
	// Asked as if the side had joined; nothing else reads the game state
	// meanwhile.
	GAMESTATE->m_bSideIsJoined[pn] = true;
	const bool bPlayable = gc.IsPlayable();
	// The flag was false on the way in, as checked above, so false restores it. No return may slip
	// in between the two assignments, or the side would stay joined without having paid.
	GAMESTATE->m_bSideIsJoined[pn] = false;
	return bPlayable;
}

void ScreenSelectMaster::PlayOnIcons( int iChoice, const CStdString &sCommand )
{
	for( int i = 0; i < m_iNumIconParts; ++i )
		ActorUtil::LoadAndPlayCommand( *m_apIcon[i][iChoice], GetName(), sCommand );
}

void ScreenSelectMaster::PlayOnPreviews( int iChoice, int iSlot, const CStdString &sCommand )
{
	for( int i = 0; i < m_iNumPreviewParts; ++i )
		if( Actor *p = m_apPreview[i][iChoice][iSlot] )
			ActorUtil::LoadAndPlayCommand( *p, GetName(), sCommand );
}

// pn decides the choice and the offset metrics, iSlot which actors are placed; the two can differ
// when the cursor is shared. The position is set before the command, so tweens in the command
// start from there.
void ScreenSelectMaster::PlaceCursors( PlayerNumber pn, int iSlot, const CStdString &sCommand )
{
	for( int i = 0; i < (int) m_apCursor[iSlot].size(); ++i )
	{
		Actor *p = m_apCursor[iSlot][i];
		p->SetXY( GetCursorX( pn, i ), GetCursorY( pn, i ) );
		ActorUtil::LoadAndPlayCommand( *p, GetName(), sCommand );
	}
}

void ScreenSelectMaster::UpdateSelectableChoices()
{
	for( int c = 0; c < (int) m_aGameCommands.size(); ++c )
	{
		// Both players see the same icons, so only one side can be asked: player 2 when it is the
		// master, otherwise player 1.
		const CStdString sCommand = IsChoicePlayable( c, GAMESTATE->m_MasterPlayerNumber == PLAYER_2 ? PLAYER_2 : PLAYER_1 ) ? "Enabled" : "Disabled";
		PlayOnIcons( c, sCommand );
		// m_apScroll is empty for a slot without a scroller, and the size check then skips it.
		for( int s = 0; s < NUM_PLAYERS; ++s )
			if( c < (int) m_apScroll[s].size() )
				m_apScroll[s][c]->PlayCommand( sCommand );
	}
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		// Whoever stands on a choice that is not playable is sent on to the next playable one in
		// Auto order. If there is none, Move returns false and the choice stays.
		if( GAMESTATE->IsHumanPlayer( pn ) && !IsChoicePlayable( m_iChoice[p], pn ) )
			Move( pn, MENU_DIR_AUTO );
	}
}

// Follows m_aNext past unplayable choices: going right from 0 with 1 unplayable lands on 2. Themes
// can write loops into the table, so each visited choice is marked and meeting one again ends the
// search. True means that the selection changed, which MenuMove needs to know before it plays a
// sound.
bool ScreenSelectMaster::Move( PlayerNumber pn, MenuDir dir )
{
	if( !AnyChoicePlayable() )
		return false;
	const int iNumChoices = (int) m_aGameCommands.size();
	std::vector<bool> abSeen( iNumChoices, false );
	int iNew = m_iChoice[pn];
	abSeen[iNew] = true;
	for( ;; )
	{
		iNew = m_aNext[dir][iNew];
		if( iNew < 0 || abSeen[iNew] )
			return false;
		abSeen[iNew] = true;
		if( IsChoicePlayable( iNew, pn ) )
			return ChangeSelection( pn, dir, iNew );
	}
}

bool ScreenSelectMaster::ChangeSelection( PlayerNumber pn, MenuDir dir, int iNewChoice )
{
	const int iOld = m_iChoice[pn];
	if( iNewChoice == iOld )
		return false;
	// ChangePage sets the choices itself and may refuse, so nothing may be changed before this
	// point.
	if( GetPage( iNewChoice ) != GetPage( iOld ) )
		return ChangePage( iNewChoice );

	// Both entries must stay equal when shared, because other methods then read only player 1's.
	if( m_bShared )
		m_iChoice[PLAYER_1] = m_iChoice[PLAYER_2] = iNewChoice;
	else
		m_iChoice[pn] = iNewChoice;

	const int iSlot = m_bShared ? 0 : pn;
	PlayOnPreviews( iOld, iSlot, "LoseFocus" );
	PlayOnPreviews( iNewChoice, iSlot, "GainFocus" );
	PlayOnIcons( iOld, "LoseFocus" );
	PlayOnIcons( iNewChoice, "GainFocus" );
	// The command first, then the destination: a "stoptweening" in it would
	// otherwise drop a move made while the last one still tweens.
	for( int i = 0; i < (int) m_apCursor[iSlot].size(); ++i )
	{
		Actor *p = m_apCursor[iSlot][i];
		ActorUtil::LoadAndPlayCommand( *p, GetName(), "Change" );
		p->SetXY( GetCursorX( pn, i ), GetCursorY( pn, i ) );
	}

	if( m_bShowScroller && m_pScroller[iSlot] )
	{
		ActorScroller *pScroller = m_pScroller[iSlot];
		// Only Left counts as a decreasing direction.
		const bool bIncreasing = dir != MENU_DIR_LEFT;
		const bool bWrapped = bIncreasing ? iNewChoice < iOld : iNewChoice > iOld;
		if( m_bWrapScroller && bWrapped )
		{
			// Going right from 4 to 0 among 5 choices shifts the scroller by -5, from item 4 to
			// item -1. It then rolls one item forward to 0 instead of four back.
			const float fShift = (float) m_aGameCommands.size() * ( iNewChoice > iOld ? +1 : -1 );
			pScroller->SetCurrentItem( pScroller->GetCurrentItem() + fShift );
			pScroller->SetDestinationItem( pScroller->GetDestinationItem() + fShift );
		}
		pScroller->SetDestinationItem( (float) iNewChoice );
		const int iFocus = m_iChoice[m_bShared ? PLAYER_1 : pn];
		for( int c = 0; c < (int) m_apScroll[iSlot].size(); ++c )
			m_apScroll[iSlot][c]->PlayCommand( c == iFocus ? "GainFocus" : "LoseFocus" );
	}
	return true;
}

// Refuses once a human player has chosen, since the switch moves both players and would change a
// choice already made. The old page's commands play first; the rest follows when
// SM_PlayPostSwitchPage arrives.
bool ScreenSelectMaster::ChangePage( int iNewChoice )
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( GAMESTATE->IsHumanPlayer( (PlayerNumber) p ) && m_bChosen[p] )
			return false;

	const int iNewPage = GetPage( iNewChoice );
	const CStdString sSwitch = ssprintf( "SwitchToPage%d", iNewPage );
	for( int s: ElementSlots() )
		for( Actor *p: m_apCursor[s] )
			ActorUtil::LoadAndPlayCommand( *p, GetName(), "PreSwitchPage" );
	for( int c = 0; c < (int) m_aGameCommands.size(); ++c )
		PlayOnIcons( c, sSwitch );
	// Must run while m_iChoice still holds the old choices, as these are the previews on show.
	if( m_bShared )
		PlayOnPreviews( m_iChoice[PLAYER_1], 0, "PreSwitchPage" );
	else
		for( int s: ElementSlots() )
			PlayOnPreviews( m_iChoice[s], s, "PreSwitchPage" );
	for( int page = 0; page < 2; ++page )
	{
		ActorUtil::LoadAndPlayCommand( *m_pExplanation[page], GetName(), sSwitch );
		ActorUtil::LoadAndPlayCommand( *m_pMore[page], GetName(), sSwitch );
	}
	if( iNewPage == 2 )
	{
		m_soundDifficult.Stop();
		m_soundDifficult.PlayRandom();
	}

	// Both players land on the new choice even when their cursors are separate, which keeps them
	// on one page.
	m_iChoice[PLAYER_1] = m_iChoice[PLAYER_2] = iNewChoice;
	const float fPre = MetricF( "PreSwitchPageSeconds", 0 );
	// Input stays locked for as long as the message is delayed; its handler then sets the lock for
	// the second half.
	m_fLockInputSecs = fPre;
	PostScreenMessage( SM_PlayPostSwitchPage, fPre );
	return true;
}

void ScreenSelectMaster::MenuMove( PlayerNumber pn, InputEventType type, MenuDir dir )
{
	if( m_fLockInputSecs > 0 || m_bChosen[pn] || type == IET_RELEASE )
		return;
	// Held buttons move the cursor only if the theme allows repeats.
	if( type != IET_FIRST_PRESS && !m_bAllowRepeatingInput )
		return;
	if( !Move( pn, dir ) )
		return;
	// Sound and message come only after a move that changed something, so pushing against an end
	// stays silent.
	m_soundChange.Play();
	Broadcast( ssprintf( "Menu%sP%d", g_szDirNames[dir], pn + 1 ) );
}

void ScreenSelectMaster::MenuStart( PlayerNumber pn )
{
	MenuInput mi;
	mi.player = pn;
	mi.button = MENU_BUTTON_START;
	// Joining comes first, so the press that brings a player in can also make the choice further
	// down.
	const bool bJoined = JoinInput( mi );
	// Without a credit nobody can join, so nobody could take a choice on to
	// its screen: the credits text already asks for coins.
	if( !bJoined && GAMESTATE->GetNumSidesJoined() == 0 && GAMESTATE->m_iCoins < GAMESTATE->GetCoinsNeededToJoin() )
		return;

	if( m_fLockInputSecs > 0 || m_bChosen[pn] || !AnyChoicePlayable() )
		return;

	const GameCommand &gc = m_aGameCommands[m_iChoice[pn]];
	if( SOUND && ANNOUNCER )
		SOUND->PlayOnceFromDir( ANNOUNCER->GetPathTo( ssprintf( "%s comment %s", GetName().c_str(), gc.m_sName.c_str() ) ) );
	if( gc.m_sSound.empty() )
		m_soundStart.Play();

	// A command without a screen is applied on the spot and the screen stays open. m_bChosen is
	// left alone, so the players can go on choosing.
	if( gc.m_sScreen.empty() )
	{
		gc.ApplyToAllPlayers();
		return;
	}

	float fWait = 0;
	if( m_bShared || GetCurrentPage() == 2 )
	{
		// Player 1 first: the order of the messages is part of the contract.
		fWait = DoMenuStart( PLAYER_1 );
		fWait = std::max( fWait, DoMenuStart( PLAYER_2 ) );
		PostScreenMessage( SM_BeginFadingOut, fWait );
		return;
	}
	fWait = DoMenuStart( pn );
	// With separate cursors on page 1, the screen waits until each human player has chosen; only
	// the last one's press starts the fade.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( GAMESTATE->IsHumanPlayer( (PlayerNumber) p ) && !m_bChosen[p] )
			return;
	PostScreenMessage( SM_BeginFadingOut, std::max( 0.0f, fWait ) );
}

// Returns the seconds until the tweens it started are over, for use as the delay before fading
// out. A repeated call for a player who has chosen returns 0 and sends no second message.
float ScreenSelectMaster::DoMenuStart( PlayerNumber pn )
{
	if( m_bChosen[pn] )
		return 0;
	const bool bAnyChosen = m_bChosen[PLAYER_1] || m_bChosen[PLAYER_2];
	m_bChosen[pn] = true;
	Broadcast( ssprintf( "MadeChoiceP%d", pn + 1 ) );
	if( !bAnyChosen )
		return 0;

	float fWait = 0;
	for( Actor *p: m_pMore )
	{
		ActorUtil::OffCommand( *p, GetName() );
		fWait = std::max( fWait, p->GetTweenTimeLeft() );
	}
	for( Actor *p: m_apCursor[m_bShared ? 0 : pn] )
	{
		ActorUtil::LoadAndPlayCommand( *p, GetName(), "Choose" );
		fWait = std::max( fWait, p->GetTweenTimeLeft() );
	}
	return fWait;
}

void ScreenSelectMaster::TweenOnScreen()
{
	for( int c = 0; c < (int) m_aGameCommands.size(); ++c )
	{
		for( int i = 0; i < m_iNumIconParts; ++i )
		{
			Actor *p = m_apIcon[i][c];
			ActorUtil::LoadAndPlayCommand( *p, GetName(), c == m_iChoice[PLAYER_1] ? "GainFocus" : "LoseFocus" );
			// Jumps to the end of the focus command, so the On command starts from the settled
			// look and not from halfway through a focus tween.
			p->FinishTweening();
			ActorUtil::SetXYAndOnCommand( p, GetName(), this );
		}
		for( int i = 0; i < m_iNumPreviewParts; ++i )
			for( int s: ElementSlots() )
			{
				Actor *p = m_apPreview[i][c][s];
				if( p == nullptr )
					continue;
				const int iFocus = m_iChoice[m_bShared ? PLAYER_1 : s];
				ActorUtil::LoadAndPlayCommand( *p, GetName(), c == iFocus ? "GainFocus" : "LoseFocus" );
				p->FinishTweening();
				ActorUtil::SetXYAndOnCommand( p, GetName(), this );
			}
	}

	// Has to follow the loop above, because cursor positions are taken from the icons' positions.
	for( int s: ElementSlots() )
		PlaceCursors( m_bShared ? PLAYER_1 : (PlayerNumber) s, s, "On" );

	if( m_bShowScroller )
		for( int s: ElementSlots() )
		{
			const int iFocus = m_iChoice[m_bShared ? PLAYER_1 : s];
			// Setting both the current and the destination item makes the scroller start on the
			// choice instead of rolling there.
			m_pScroller[s]->SetCurrentAndDestinationItem( (float) iFocus );
			ActorUtil::SetXYAndOnCommand( m_pScroller[s], GetName(), this );
			for( int c = 0; c < (int) m_apScroll[s].size(); ++c )
				m_apScroll[s][c]->PlayCommand( c == iFocus ? "GainFocus" : "LoseFocus" );
		}

	for( int page = 0; page < 2; ++page )
	{
		// Both pages' elements are parked first; only the current page's pair then gets its themed
		// position and On command.
		m_pMore[page]->SetXY( 999, 999 );
		m_pExplanation[page]->SetXY( 999, 999 );
	}
	const int iPage = GetCurrentPage() - 1;
	ActorUtil::SetXYAndOnCommand( m_pExplanation[iPage], GetName(), this );
	ActorUtil::SetXYAndOnCommand( m_pMore[iPage], GetName(), this );

	SortByDrawOrder();
}

void ScreenSelectMaster::TweenOffScreen()
{
	for( int s: ElementSlots() )
		for( Actor *p: m_apCursor[s] )
			ActorUtil::OffCommand( *p, GetName() );

	const int iPage = GetCurrentPage();
	for( int c = 0; c < (int) m_aGameCommands.size(); ++c )
	{
		// Only elements of the page on show are tweened off.
		if( GetPage( c ) != iPage )
			continue;
		bool bFocused = false;
		if( m_bShared )
			bFocused = c == m_iChoice[PLAYER_1];
		else
			for( int s: ElementSlots() )
				bFocused |= c == m_iChoice[s];
		const CStdString sFocus = bFocused ? "OffFocused" : "OffUnfocused";
		for( int i = 0; i < m_iNumIconParts; ++i )
		{
			ActorUtil::OffCommand( *m_apIcon[i][c], GetName() );
			ActorUtil::LoadAndPlayCommand( *m_apIcon[i][c], GetName(), sFocus );
		}
		// A player who joined on this screen has no previews of their own.
		for( int i = 0; i < m_iNumPreviewParts; ++i )
			for( int s: ElementSlots() )
				if( Actor *p = m_apPreview[i][c][s] )
				{
					ActorUtil::OffCommand( *p, GetName() );
					ActorUtil::LoadAndPlayCommand( *p, GetName(), sFocus );
				}
	}
	if( m_bShowScroller )
		for( ActorScroller *p: m_pScroller )
			if( p )
				ActorUtil::OffCommand( *p, GetName() );
	ActorUtil::OffCommand( *m_pExplanation[iPage - 1], GetName() );
	ActorUtil::OffCommand( *m_pMore[iPage - 1], GetName() );
}

void ScreenSelectMaster::HandleScreenMessage( ScreenMessage sm )
{
	ScreenSelect::HandleScreenMessage( sm );

	if( sm == SM_PlayPostSwitchPage )
	{
		for( int s: ElementSlots() )
			PlaceCursors( m_bShared ? PLAYER_1 : (PlayerNumber) s, s, "PostSwitchPage" );
		if( m_bShared )
			PlayOnPreviews( m_iChoice[PLAYER_1], 0, "PostSwitchPage" );
		else
			for( int s: ElementSlots() )
				PlayOnPreviews( m_iChoice[s], s, "PostSwitchPage" );
		m_fLockInputSecs = MetricF( "PostSwitchPageSeconds", 0 );
	}
	else if( sm == SM_BeginFadingOut )
	{
		// The order matters: GetTweenTimeLeft below can only measure tweens that these two calls
		// have already started.
		TweenOffScreen();
		PlayCommand( "TweenOff" );
		const float fSleep = MetricB( "OverrideSleepAfterTweenOffSeconds", false ) ?
			MetricF( "SleepAfterTweenOffSeconds", 0 ) : GetTweenTimeLeft();
		SCREENMAN->PostMessageToTopScreen( SM_AllDoneChoosing, std::max( 0.0f, fSleep ) );
		StopTimer();
	}
}

void ScreenSelectMaster::Update( float fDelta )
{
	ScreenSelect::Update( fDelta );
	// Stops at 0, which is the unlocked state.
	m_fLockInputSecs = std::max( 0.0f, m_fLockInputSecs - fDelta );
}
