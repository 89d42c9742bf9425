/*
 * Shows the choices on two pages that slide sideways in one frame and lets each player move a
 * cursor and choose. On page 1 the cursors move separately; on page 2 they move together and one
 * player's choice counts for everybody. MenuLeft and MenuRight search with FindPlayable and then
 * call MoveToChoice or ChangePage. Choose records a decision, may decide for other players by
 * calling itself, and posts SM_BeginFadingOut once every human player has chosen. The handler then
 * sends the graphics off and posts SM_AllDoneChoosing, on which ScreenSelect starts the
 * transition.
 */
#include "core/global.h"
#include "menus/ScreenSelectDifficulty.h"
#include "menus/ThemeGraphic.h"
#include "actors/ActorUtil.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "sound/GameSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <algorithm>

REGISTER_SCREEN_CLASS( ScreenSelectDifficulty );

// The base class handles this message; this screen only posts it.
AutoScreenMessage( SM_AllDoneChoosing );

namespace
{
const RageColor OPAQUE_WHITE( 1, 1, 1, 1 );
const float MOVE_SECONDS = 0.2f;

std::vector<PlayerNumber> HumanPlayers()
{
	std::vector<PlayerNumber> v;
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( GAMESTATE->IsHumanPlayer( (PlayerNumber) p ) )
			v.push_back( (PlayerNumber) p );
	return v;
}
}

ScreenSelectDifficulty::ScreenSelectDifficulty( const CStdString &sName ): ScreenSelect( sName )
{
}

ScreenSelectDifficulty::~ScreenSelectDifficulty()
{
	for( Actor *p: m_apOwned )
	{
		// Each graphic leaves the frame before it is deleted, so the frame never holds a dangling
		// child.
		m_framePages.RemoveChild( p );
		delete p;
	}
	// The frame is a member and is destroyed before the base class part of the screen, so it must
	// be taken out of the child list here.
	RemoveChild( &m_framePages );
}

// In these modes one choice binds all players: Choose takes the others along, and FindPlayable
// hides such a choice from a player once another has chosen.
bool ScreenSelectDifficulty::IsWholeGame( const GameCommand &gc )
{
	switch( gc.m_pm )
	{
	case PLAY_MODE_NONSTOP:
	case PLAY_MODE_ONI:
	case PLAY_MODE_ENDLESS:
	case PLAY_MODE_RAVE:
		return true;
	default:
		return false;
	}
}

// The screen owns what is made here: m_apOwned is what the destructor deletes, and the other actor
// pointers only refer to it.
Actor *ScreenSelectDifficulty::MakeGraphic( const CStdString &sElement, const CStdString &sName )
{
	Actor *p = ThemeGraphic::Make( GetName(), sElement, sName );
	m_apOwned.push_back( p );
	m_framePages.AddChild( p );
	return p;
}

void ScreenSelectDifficulty::Init()
{
	ScreenSelect::Init();
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_iChoiceOnPage[p] = 0;
		m_bChosen[p] = false;
	}
	m_iPage = 0;
	m_bFadingOut = false;

	// With five choices and a metric of 3, page 1 gets 0, 1 and 2 and page 2 gets 3 and 4. Without
	// the metric all go to page 1 and page 2 stays empty.
	const int iOnPage1 = MetricI( "NumChoicesOnPage1", (int) m_aGameCommands.size() );
	for( int i = 0; i < (int) m_aGameCommands.size(); ++i )
		m_aPages[i < iOnPage1 ? 0 : 1].push_back( i );
	// A page shows 15 choices at most; the theme's further ones are left out.
	const int MAX_CHOICES_ON_PAGE = 15;
	for( int page = 0; page < 2; ++page )
		if( (int) m_aPages[page].size() > MAX_CHOICES_ON_PAGE )
		{
			LOG->Warn( "%s: page %d has %d choices; only the first %d are offered", m_sName.c_str(), page + 1,
				(int) m_aPages[page].size(), MAX_CHOICES_ON_PAGE );
			// The pages hold choice indices, so cutting one leaves the other correct: if page 1
			// was given 17 choices it keeps 0 to 14, and page 2 still starts at 17.
			m_aPages[page].resize( MAX_CHOICES_ON_PAGE );
		}

	m_framePages.SetName( "Pages" );
	for( int page = 0; page < 2; ++page )
	{
		for( int i = 0; i < (int) m_aPages[page].size(); ++i )
		{
			// The graphic is named by the choice's overall number, the actor by its place on the
			// page. Choice index 3, first on page 2, uses "picture4" and "PicturePage2Choice1".
			const int iNumber = m_aPages[page][i] + 1;
			m_apPicture[page].push_back( MakeGraphic( ssprintf( "picture%d", iNumber ), ssprintf( "PicturePage%dChoice%d", page + 1, i + 1 ) ) );
			m_apInfo[page].push_back( MakeGraphic( ssprintf( "info%d", iNumber ), ssprintf( "InfoPage%dChoice%d", page + 1, i + 1 ) ) );
		}
		m_pMore[page] = MakeGraphic( ssprintf( "more page%d", page + 1 ), ssprintf( "MorePage%d", page + 1 ) );
		m_pExplanation[page] = MakeGraphic( "explanation", ssprintf( "ExplanationPage%d", page + 1 ) );
		// Both pages use the same graphic; with animation off, it stays on the frame picked for
		// its page.
		m_pExplanation[page]->EnableAnimation( false );
		m_pExplanation[page]->SetState( page );
	}

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		// On an empty page the upper bound is -1, and the outer max brings the result back to 0.
		m_iChoiceOnPage[p] = std::max( 0, std::min( m_iChoiceOnPage[p], GetNumChoicesOnPage( 0 ) - 1 ) );
		m_bChosen[p] = false;
		if( GAMESTATE->IsHumanPlayer( pn ) )
			MakePlayerElements( pn );
	}

	AddChild( &m_framePages );
	m_soundChange.Load( THEME->GetPath( EC_SOUNDS, GetName(), "change" ), true );
	if( ANNOUNCER )
		m_soundDifficult.Load( ANNOUNCER->GetPathTo( "select difficulty challenge" ), 1000 );
	m_fLockInputSecs = MetricF( "LockInputSeconds", 0 );

	// This needs the pictures made above, and it must come before any cursor is placed only in the
	// sense that the human players' cursors already exist, so it makes no second set.
	UpdateSelectableChoices();
	TweenOnScreen();
	SortByDrawOrder();
}

void ScreenSelectDifficulty::MakePlayerElements( PlayerNumber pn )
{
	m_pShadow[pn] = MakeGraphic( "shadow 2x1", "Shadow" );
	m_pShadow[pn]->EnableAnimation( false );
	m_pShadow[pn]->SetState( pn );
	m_pShadow[pn]->SetDiffuse( RageColor( 0, 0, 0, 0.6f ) );
	m_pCursor[pn] = MakeGraphic( "cursor 2x1", "Cursor" );
	m_pCursor[pn]->EnableAnimation( false );
	m_pCursor[pn]->SetState( pn );
	m_pOK[pn] = MakeGraphic( "ok 2x1", "OK" );
	m_pOK[pn]->EnableAnimation( false );
	m_pOK[pn]->SetState( pn );
	// The OK mark starts fully transparent; Choose moves it into place and runs its theme command.
	m_pOK[pn]->SetDiffuse( RageColor( 1, 1, 1, 0 ) );
}

// The picture must have its position already, as CursorX and CursorY are measured from it.
void ScreenSelectDifficulty::PlaceCursor( PlayerNumber pn )
{
	const float fX = CursorX( pn ), fY = CursorY( pn );
	m_pCursor[pn]->SetXY( fX, fY );
	ActorUtil::RunOnCommand( *m_pCursor[pn], GetName(), this );
	m_pShadow[pn]->SetXY( fX + MetricF( "ShadowLengthX", 0 ), fY + MetricF( "ShadowLengthY", 0 ) );
	ActorUtil::RunOnCommand( *m_pShadow[pn], GetName(), this );
}

// Gives an index into m_aGameCommands, not a place on the page: with choices 3 and 4 on page 2,
// its second place gives 4.
int ScreenSelectDifficulty::GetSelectionIndex( PlayerNumber pn )
{
	// A side that never moved may sit past the end of a shorter page.
	const int iOnPage = std::max( 0, std::min( m_iChoiceOnPage[pn], GetNumChoicesOnPage( m_iPage ) - 1 ) );
	// The choice's own index: the pages' choices before it, unless a page
	// had more than it can show.
	return m_aPages[m_iPage].empty() ? 0 : m_aPages[m_iPage][iOnPage];
}

void ScreenSelectDifficulty::UpdateSelectableChoices()
{
	const RageColor disabled = THEME->HasMetric( GetName(), "DisabledColor" ) ? THEME->GetMetricC( GetName(), "DisabledColor" ) : RageColor( 0.5f, 0.5f, 0.5f, 1 );
	for( int page = 0; page < 2; ++page )
		for( int i = 0; i < GetNumChoicesOnPage( page ); ++i )
		{
			const RageColor c = Choice( page, i ).IsPlayable() ? OPAQUE_WHITE : disabled;
			m_apPicture[page][i]->SetDiffuse( c );
			m_apInfo[page][i]->SetDiffuse( c );
		}

	// A side that joined on this screen gets its cursor now, on the page's
	// first choice (everybody's, on page 2).
	if( m_framePages.GetNumChildren() == 0 )
		return;
	for( PlayerNumber p: HumanPlayers() )
	{
		if( m_pCursor[p] != nullptr )
			continue;
		MakePlayerElements( p );
		// Page 2 has one shared position, so the newcomer takes the other player's.
		m_iChoiceOnPage[p] = m_iPage == 1 ? m_iChoiceOnPage[p == PLAYER_1 ? PLAYER_2 : PLAYER_1] : 0;
		PlaceCursor( p );
	}
}

float ScreenSelectDifficulty::CursorX( PlayerNumber pn )
{
	const int i = std::max( 0, std::min( m_iChoiceOnPage[pn], GetNumChoicesOnPage( m_iPage ) - 1 ) );
	// The destination of the picture's tween is used, so a cursor placed while the picture is
	// still moving ends up beside its final position. Both live in the same frame, so the page
	// offset plays no part.
	const float fX = m_aPages[m_iPage].empty() ? 0 : m_apPicture[m_iPage][i]->DestTweenState().pos.x;
	return fX + MetricF( ssprintf( "CursorP%dOffsetXFromPicture", pn + 1 ), 0 );
}

float ScreenSelectDifficulty::CursorY( PlayerNumber pn )
{
	const int i = std::max( 0, std::min( m_iChoiceOnPage[pn], GetNumChoicesOnPage( m_iPage ) - 1 ) );
	const float fY = m_aPages[m_iPage].empty() ? 0 : m_apPicture[m_iPage][i]->DestTweenState().pos.y;
	return fY + MetricF( ssprintf( "CursorP%dOffsetYFromPicture", pn + 1 ), 0 );
}

bool ScreenSelectDifficulty::MoveToChoice( PlayerNumber pn, int iOnPage, bool bLinear )
{
	ASSERT( iOnPage >= 0 && iOnPage < GetNumChoicesOnPage( m_iPage ) );
	bool bMoved = false;
	for( PlayerNumber p: HumanPlayers() )
	{
		// On page 1 only the player who moved is affected; on page 2 all human players follow.
		if( p != pn && m_iPage != 1 )
			continue;
		// Remembers whether any position really changed, which decides if the callers play the
		// change sound.
		bMoved |= m_iChoiceOnPage[p] != iOnPage;
		m_iChoiceOnPage[p] = iOnPage;
		if( LOG )
			LOG->Trace( "ScreenSelectDifficulty: P%d to page %d choice %d (%s)", p + 1, m_iPage + 1, iOnPage + 1,
				Choice( m_iPage, iOnPage ).m_sName.c_str() );
		// A side that joined after the screen was built has no cursor.
		if( m_pCursor[p] == nullptr )
			continue;
		const float fX = CursorX( p ), fY = CursorY( p );
		const TweenType tt = bLinear ? TWEEN_LINEAR : TWEEN_DECELERATE;
		// Dropping the old tween first lets quick moves head straight for the newest choice
		// instead of queueing.
		m_pCursor[p]->StopTweening();
		m_pCursor[p]->BeginTweening( MOVE_SECONDS, tt );
		m_pCursor[p]->SetXY( fX, fY );
		m_pShadow[p]->StopTweening();
		m_pShadow[p]->BeginTweening( MOVE_SECONDS, tt );
		m_pShadow[p]->SetXY( fX + MetricF( "ShadowLengthX", 0 ), fY + MetricF( "ShadowLengthY", 0 ) );
	}
	return bMoved;
}

bool ScreenSelectDifficulty::OtherHasChosen( PlayerNumber pn ) const
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( p != pn && m_bChosen[p] )
			return true;
	return false;
}

// Returns the first choice from iFrom in direction iDir that the player may take, or -1. A start
// beyond the page gives -1 at once: moving left from place 0 passes -1, which MenuLeft takes as
// the edge of the page.
int ScreenSelectDifficulty::FindPlayable( PlayerNumber pn, int iFrom, int iDir ) const
{
	const bool bSkipWholeGame = OtherHasChosen( pn );
	for( int i = iFrom; i >= 0 && i < GetNumChoicesOnPage( m_iPage ); i += iDir )
	{
		const GameCommand &gc = Choice( m_iPage, i );
		if( gc.IsPlayable() && !( bSkipWholeGame && IsWholeGame( gc ) ) )
			return i;
	}
	return -1;
}

void ScreenSelectDifficulty::MenuLeft( PlayerNumber pn )
{
	if( m_bChosen[pn] )
		return;
	const int i = FindPlayable( pn, m_iChoiceOnPage[pn] - 1, -1 );
	if( i != -1 )
	{
		if( MoveToChoice( pn, i, false ) )
			m_soundChange.Play();
	}
	else if( m_iPage == 1 )
		ChangePage( 0 );
}

void ScreenSelectDifficulty::MenuRight( PlayerNumber pn )
{
	if( m_bChosen[pn] )
		return;
	const int i = FindPlayable( pn, m_iChoiceOnPage[pn] + 1, +1 );
	if( i != -1 )
	{
		if( MoveToChoice( pn, i, false ) )
			m_soundChange.Play();
	}
	else if( m_iPage == 0 && GetNumChoicesOnPage( 1 ) > 0 )
		ChangePage( 1 );
}

void ScreenSelectDifficulty::ChangePage( int iNewPage )
{
	// Once any human player has chosen, the page is fixed, because the choice was made by its
	// place on that page.
	for( PlayerNumber p: HumanPlayers() )
		if( m_bChosen[p] )
			return;

	// The page must change before MoveToChoice runs, since that checks the target and finds the
	// picture on the current page.
	m_iPage = iNewPage;
	if( iNewPage == 1 )
	{
		m_soundDifficult.Stop();
		m_soundDifficult.PlayRandom();
	}

	// The cursor lands next to the edge it crossed: on the first playable choice when going to
	// page 2, on the last one when coming back.
	int iTarget = -1;
	const int iNum = GetNumChoicesOnPage( iNewPage );
	if( iNewPage == 1 )
	{
		for( int i = 0; i < iNum && iTarget == -1; ++i )
			if( Choice( iNewPage, i ).IsPlayable() )
				iTarget = i;
	}
	else
	{
		for( int i = iNum - 1; i >= 0 && iTarget == -1; --i )
			if( Choice( iNewPage, i ).IsPlayable() )
				iTarget = i;
	}
	if( iTarget == -1 )
		RageFatalError( "%s has no selectable choices on page %i", GetName().c_str(), iNewPage );

	// Both players are moved even when returning to page 1, so neither is left on a place that
	// belonged to page 2.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( GAMESTATE->IsHumanPlayer( (PlayerNumber) p ) )
			MoveToChoice( (PlayerNumber) p, iTarget, true );
	m_soundChange.Play();

	m_framePages.StopTweening();
	// The frame slides with the same duration and the same linear tween as the cursors, which
	// keeps their movements in step. On a 640 wide screen page 2 puts the frame at -640.
	m_framePages.BeginTweening( MOVE_SECONDS, TWEEN_LINEAR );
	m_framePages.SetX( -ScreenDimensions::GetScreenWidth() * iNewPage );
}

// Records the choice of one player and works out what it means for the rest. With bOnBehalf set
// the choice follows from another player's, so the announcer and the start sound stay silent.
void ScreenSelectDifficulty::Choose( PlayerNumber pn, bool bOnBehalf )
{
	// The lock holds back choosing only; the cursors can move while it runs.
	if( m_fLockInputSecs > 0 || m_bChosen[pn] )
		return;
	// The flag is set before anything else because the calls below come back into this method; it
	// ends that recursion and makes OtherHasChosen true for the others.
	m_bChosen[pn] = true;

	for( Actor *p: m_pMore )
		ActorUtil::OffCommand( *p, GetName() );

	const int iOnPage = std::max( 0, std::min( m_iChoiceOnPage[pn], GetNumChoicesOnPage( m_iPage ) - 1 ) );
	const GameCommand &gc = Choice( m_iPage, iOnPage );
	if( !bOnBehalf )
	{
		if( SOUND )
			SOUND->PlayOnceFromAnnouncer( ssprintf( "ScreenSelectDifficulty comment %s", gc.m_sName.c_str() ) );
		SCREENMAN->PlayStartSound();
	}

	const std::vector<PlayerNumber> apHumans = HumanPlayers();
	// If player 1 takes a whole-game mode, player 2's cursor is moved to it and the nested call
	// chooses for player 2.
	if( IsWholeGame( gc ) )
	{
		for( PlayerNumber p: apHumans )
			if( p != pn && !m_bChosen[p] )
			{
				MoveToChoice( p, iOnPage, false );
				Choose( p, true );
			}
	}
	else
	{
		bool bAnyToChoose = false;
		for( PlayerNumber p: apHumans )
		{
			if( p == pn || m_bChosen[p] )
				continue;
			bAnyToChoose = true;
			const int iCur = std::max( 0, std::min( m_iChoiceOnPage[p], GetNumChoicesOnPage( m_iPage ) - 1 ) );
			if( !IsWholeGame( Choice( m_iPage, iCur ) ) )
				continue;
			// The nearest playable ordinary choice, above first; when the
			// choice just taken was not playable there may be none, and the
			// player stays.
			int iTarget = FindPlayable( p, iCur + 1, +1 );
			if( iTarget == -1 )
				iTarget = FindPlayable( p, iCur - 1, -1 );
			if( iTarget != -1 )
				MoveToChoice( p, iTarget, false );
		}
		// While someone still has to choose, the whole-game choices of page 1 are shown as no
		// longer on offer.
		if( bAnyToChoose )
			for( int i = 0; i < GetNumChoicesOnPage( 0 ); ++i )
				if( IsWholeGame( Choice( 0, i ) ) )
				{
					RunMetricCommands( m_apPicture[0][i], "IgnoredElementOnCommand" );
					RunMetricCommands( m_apInfo[0][i], "IgnoredElementOnCommand" );
				}
	}

	// Page 2 is decided for everybody at once. The loop also marks sides without a human player,
	// which have no cursor and so skip the block below.
	if( m_iPage == 1 )
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( !m_bChosen[p] )
				Choose( (PlayerNumber) p, true );

	if( m_pCursor[pn] )
	{
		RunMetricCommands( m_pCursor[pn], "CursorChooseCommand" );
		// The mark goes where the shadow is heading, since the shadow may still be moving.
		m_pOK[pn]->SetXY( m_pShadow[pn]->DestTweenState().pos.x, m_pShadow[pn]->DestTweenState().pos.y );
		RunMetricCommands( m_pOK[pn], "OKChooseCommand" );
		RunMetricCommands( m_pShadow[pn], "ShadowChooseCommand" );
	}

	for( PlayerNumber p: apHumans )
		if( !m_bChosen[p] )
			return;
	// A nested call may have found everybody ready and posted the message already; without this
	// flag the outer call would post it again.
	if( m_bFadingOut )
		return;
	m_bFadingOut = true;
	PostScreenMessage( SM_BeginFadingOut, std::max( 0.0f, MetricF( "SleepAfterChoiceSeconds", 0 ) ) );
}

void ScreenSelectDifficulty::HandleScreenMessage( ScreenMessage sm )
{
	// The base class goes first, so the style is set from the choices before the graphics leave.
	ScreenSelect::HandleScreenMessage( sm );
	if( sm == SM_BeginFadingOut )
	{
		TweenOffScreen();
		// The delay gives the off commands time to play before the transition starts, and a
		// negative metric counts as 0.
		SCREENMAN->PostMessageToTopScreen( SM_AllDoneChoosing, std::max( 0.0f, MetricF( "SleepAfterTweenOffSeconds", 0 ) ) );
		StopTimer();
	}
}

// Pictures are positioned before the cursors, because PlaceCursor reads where the pictures will
// be.
void ScreenSelectDifficulty::TweenOnScreen()
{
	for( int page = 0; page < 2; ++page )
	{
		ActorUtil::SetXYAndOnCommand( m_pExplanation[page], GetName(), this );
		ActorUtil::SetXYAndOnCommand( m_pMore[page], GetName(), this );
		for( int i = 0; i < GetNumChoicesOnPage( page ); ++i )
		{
			ActorUtil::SetXYAndOnCommand( m_apPicture[page][i], GetName(), this );
			ActorUtil::SetXYAndOnCommand( m_apInfo[page][i], GetName(), this );
		}
	}
	for( PlayerNumber p: HumanPlayers() )
		if( m_pCursor[p] )
			PlaceCursor( p );
}

void ScreenSelectDifficulty::TweenOffScreen()
{
	// Only the current page is sent off, along with whatever cursor graphics the human players
	// have.
	ActorUtil::OffCommand( *m_pExplanation[m_iPage], GetName() );
	ActorUtil::OffCommand( *m_pMore[m_iPage], GetName() );
	for( PlayerNumber p: HumanPlayers() )
		for( Actor *a: { m_pCursor[p], m_pOK[p], m_pShadow[p] } )
			if( a )
				ActorUtil::OffCommand( *a, GetName() );
	for( int i = 0; i < GetNumChoicesOnPage( m_iPage ); ++i )
	{
		ActorUtil::OffCommand( *m_apPicture[m_iPage][i], GetName() );
		ActorUtil::OffCommand( *m_apInfo[m_iPage][i], GetName() );
	}
}

void ScreenSelectDifficulty::Update( float fDeltaTime )
{
	ScreenSelect::Update( fDeltaTime );
	// Counts the lock down to exactly 0, the value at which Choose starts to accept input.
	m_fLockInputSecs = std::max( 0.0f, m_fLockInputSecs - fDeltaTime );
}
