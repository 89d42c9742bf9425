/*
 * Lists the current song's charts, or the theme's difficulties when no song is selected, with a
 * cursor for each human player. ShowCurrentSong rebuilds the rows when the song changes,
 * PositionItems gives each row a height and a hidden flag, and RefreshLines carries both over to
 * the line actors and cursors. Row i is drawn by line i, so the rows are cut to the number of
 * lines. SetName must run before Load, which already uses the metrics it binds.
 */
#include "core/global.h"
#include "widgets/DifficultyList.h"
#include "actors/ActorUtil.h"
#include "display/RageTextureID.h"
#include "charts/Steps.h"
#include "charts/StepsUtil.h"
#include "charts/Style.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "songs/SongUtil.h"
#include "themes/CommonMetrics.h"
#include "themes/ThemeManager.h"
#include <algorithm>

DifficultyList::DifficultyList() {}
DifficultyList::~DifficultyList() {}

void DifficultyList::SetName( const CStdString &sName )
{
	ActorFrame::SetName( sName );
	ITEMS_SPACING_Y.Load( sName, "ItemsSpacingY" );
	NUM_SHOWN_ITEMS.Load( sName, "NumShownItems" );
	CAPITALIZE_DIFFICULTY_NAMES.Load( sName, "CapitalizeDifficultyNames" );
	MOVE_COMMAND.Load( sName, "MoveCommand" );
}

void DifficultyList::Load()
{
	// Clearing both forces a rebuild at the next ShowCurrentSong. The flag is needed because a
	// null song is a valid selection and would look unchanged.
	m_CurSong = nullptr;
	m_bRowsBuilt = false;
	for( int pn = 0; pn < NUM_PLAYERS; ++pn )
	{
		if( !GAMESTATE->IsHumanPlayer( PlayerNumber( pn ) ) )
			continue;
		// Each cursor sits in a frame of its own: the frame moves from row to row, while the
		// cursor inside plays the On, Show and Hide commands.
		m_pCursors[pn].reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( GetName() + ssprintf( " cursor p%i", pn + 1 ) ) ) ) );
		m_pCursors[pn]->SetName( ssprintf( "CursorP%i", pn + 1 ) );
		m_CursorFrames[pn].SetName( ssprintf( "CursorP%i", pn + 1 ) );
		ActorUtil::LoadCommand( m_CursorFrames[pn], GetName(), "Change" );
		m_CursorFrames[pn].AddChild( m_pCursors[pn].get() );
		AddChild( &m_CursorFrames[pn] );
	}

	for( DifficultyMeter &m: m_Lines )
	{
		m.SetName( "Row" );
		m.Load( "DifficultyListRow" );
		AddChild( &m );
	}

	for( int pn = 0; pn < NUM_PLAYERS; ++pn )
		if( m_pCursors[pn] )
			ActorUtil::LoadAndPlayCommand( *m_pCursors[pn], GetName(), "On" );
	for( DifficultyMeter &m: m_Lines )
		ActorUtil::LoadAndPlayCommand( m, GetName(), "On" );

	PositionItems();
}

int DifficultyList::GetCurrentRowIndex( PlayerNumber pn ) const
{
	// Chosen steps are matched by pointer, otherwise the preferred difficulty is matched. No match
	// gives 0, even for an empty list, so the index must be checked against the row count before
	// use.
	const Steps *pSteps = GAMESTATE->m_pCurSteps[pn].Get();
	for( size_t i = 0; i < m_Rows.size(); ++i )
	{
		const Row &row = m_Rows[i];
		if( pSteps ? row.m_Steps == pSteps : row.m_dc == GAMESTATE->m_PreferredDifficulty[pn].Get() )
			return int( i );
	}
	return 0;
}

void DifficultyList::PositionRows( int n, int iTotal, int iRowP1, int iRowP2, std::vector<float> &vSlotOut, std::vector<bool> &vHiddenOut )
{
	// Chooses which of n rows fill the iTotal slots; a row index of -1 means no such player. One
	// player gets a single window around the row: 12 rows, 8 slots and row 6 show rows 2 to 9. Two
	// players get half the slots each: rows 1 and 9 show rows 0 to 3 and 7 to 10.
	const int iHalf = iTotal / 2, iQuarter = iHalf / 2;
	const bool bBoth = iRowP1 >= 0 && iRowP2 >= 0;
	const int a = iRowP1 >= 0 ? iRowP1 : iRowP2;
	const int b = iRowP2 >= 0 ? iRowP2 : iRowP1;

	int iFirstStart, iFirstEnd, iSecondStart, iSecondEnd;
	if( !bBoth )
	{
		iFirstStart = std::max( a - iHalf, 0 );
		iFirstEnd = iFirstStart + iTotal;
		iSecondStart = iSecondEnd = iFirstEnd;
	}
	else
	{
		iFirstStart = std::max( std::min( a, b ) - iQuarter, 0 );
		iFirstEnd = iFirstStart + iHalf;
		iSecondStart = std::max( std::max( a, b ) - iQuarter, 0 );
		// Keeps the windows from overlapping: with 8 slots, rows 3 and 4 give 1 to 5 and then 5 to
		// 9, ends excluded.
		iSecondStart = std::max( iSecondStart, iFirstEnd );
		iSecondEnd = iSecondStart + iHalf;
	}
	iFirstEnd = std::min( iFirstEnd, n );
	iSecondEnd = std::min( iSecondEnd, n );

	// Fill the slots left over, first by pulling the windows up.
	while( true )
	{
		// The second window may start past its clipped end and count as negative. For one player
		// on row 11 of 12 with 8 slots, the first window is 7 to 12 and the second 15 to 12, a
		// count of 2. Its start drops to 12, then the first start moves up to 4, and 8 rows show.
		const int iCount = ( iSecondEnd - iSecondStart ) + ( iFirstEnd - iFirstStart );
		if( iCount >= n || iCount >= iTotal )
			break;
		if( iSecondStart > iFirstEnd )
			--iSecondStart;
		else if( iFirstStart > 0 )
			--iFirstStart;
		else
			++iSecondEnd;
	}

	vSlotOut.assign( n, 0 );
	vHiddenOut.assign( n, true );
	int k = 0;
	for( int i = 0; i < n; ++i )
	{
		// Hidden rows wait half a slot outside the windows, or between the two halves, so they
		// have a nearby place to move in from.
		if( i < iFirstStart )
			vSlotOut[i] = -0.5f;
		else if( i < iFirstEnd )
			vSlotOut[i] = float( k++ ), vHiddenOut[i] = false;
		else if( i < iSecondStart )
			vSlotOut[i] = iHalf - 0.5f;
		else if( i < iSecondEnd )
			vSlotOut[i] = float( k++ ), vHiddenOut[i] = false;
		else
			vSlotOut[i] = iTotal - 0.5f;
	}
}

void DifficultyList::PositionItems()
{
	const int iP1 = GAMESTATE->IsHumanPlayer( PLAYER_1 ) ? GetCurrentRowIndex( PLAYER_1 ) : -1;
	const int iP2 = GAMESTATE->IsHumanPlayer( PLAYER_2 ) ? GetCurrentRowIndex( PLAYER_2 ) : -1;
	std::vector<float> vSlots;
	std::vector<bool> vHidden;
	// With no human player the list still lays out one window from the top.
	PositionRows( int( m_Rows.size() ), NUM_SHOWN_ITEMS, iP1 < 0 && iP2 < 0 ? 0 : iP1, iP2, vSlots, vHidden );
	for( size_t i = 0; i < m_Rows.size(); ++i )
	{
		m_Rows[i].m_fY = vSlots[i] * ITEMS_SPACING_Y;
		m_Rows[i].m_bHidden = vHidden[i];
	}
	RefreshLines();
}

void DifficultyList::RefreshLines()
{
	const int n = int( m_Rows.size() );
	for( int i = 0; i < MAX_METERS; ++i )
		m_Lines[i].SetVisible( i < n );

	for( int i = 0; i < std::min( n, int( MAX_METERS ) ); ++i )
	{
		DifficultyMeter &line = m_Lines[i];
		const Row &row = m_Rows[i];
		const float fAlpha = m_bShown && !row.m_bHidden ? 1.0f : 0.0f;
		// Compares with where the line is heading, not where it is now, so a line already on its
		// way does not get the move command again.
		const Actor::TweenState &d = line.DestTweenState();
		if( d.pos.y != row.m_fY || d.diffuse[0].a != fAlpha )
		{
			// The command runs before the position and alpha are set, so that a tween it begins
			// carries both to their new values.
			line.RunCommands( MOVE_COMMAND.GetValue() );
			line.RunCommandsOnChildren( *MOVE_COMMAND.GetValue() );
		}
		line.SetY( row.m_fY );
	}

	for( int i = 0; i < MAX_METERS; ++i )
	{
		const bool bShown = m_bShown && i < n && !m_Rows[i].m_bHidden;
		m_Lines[i].SetDiffuseAlpha( bShown ? 1.0f : 0.0f );
	}

	for( int pn = 0; pn < NUM_PLAYERS; ++pn )
	{
		if( !m_pCursors[pn] )
			continue;
		const int iRow = GetCurrentRowIndex( PlayerNumber( pn ) );
		m_CursorFrames[pn].PlayCommand( "Change" );
		// The row index is 0 for an empty list, so it is tested before the row is read.
		m_CursorFrames[pn].SetY( iRow < n ? m_Rows[iRow].m_fY : 0.0f );
	}
}

void DifficultyList::ShowCurrentSong()
{
	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	const bool bChanged = pSong != m_CurSong || !m_bRowsBuilt;
	if( bChanged )
	{
		m_CurSong = pSong;
		m_bRowsBuilt = true;
		for( DifficultyMeter &m: m_Lines )
			m.SetToNone();
		m_Rows.clear();

		if( pSong )
		{
			std::vector<Steps *> vSteps;
			pSong->GetSteps( vSteps, GAMESTATE->GetCurrentStyle()->m_StepsType );
			// Locked charts are dropped before rows are made, so they take up neither a row nor a
			// line.
			SongUtil::RemoveLockedSteps( pSong, vSteps );
			StepsUtil::SortStepsByDifficulty( vSteps );
			for( size_t i = 0; i < vSteps.size(); ++i )
			{
				Row row;
				row.m_Steps = vSteps[i];
				row.m_dc = vSteps[i]->GetDifficulty();
				m_Rows.push_back( row );
				// Only the first lines' worth of charts get rows' lines.
				if( i < MAX_METERS )
					m_Lines[i].SetFromSteps( vSteps[i] );
			}
		}
		else
		{
			const std::vector<Difficulty> &v = CommonMetrics::DIFFICULTIES_TO_SHOW.GetValue();
			for( size_t i = 0; i < v.size(); ++i )
			{
				Row row;
				row.m_dc = v[i];
				m_Rows.push_back( row );
				if( i < MAX_METERS )
					m_Lines[i].SetFromMeterAndDifficulty( 0, v[i] );
			}
		}
		// Only 21 lines: the charts past them are left out of the list.
		if( m_Rows.size() > MAX_METERS )
			m_Rows.resize( MAX_METERS );
	}

	PositionItems();
	// Lines for a new song jump straight to their places; when just the selection moves, the
	// tweens are left to play.
	if( bChanged )
		for( DifficultyMeter &m: m_Lines )
			m.FinishTweening();
}

void DifficultyList::ShowList()
{
	m_bShown = true;
	ShowCurrentSong();
	FadeInLines( "Show" );
}

void DifficultyList::HideList()
{
	m_bShown = false;
	// The rows keep their own hidden flags, so showing the list again brings back the same window.
	RefreshLines();
	PlayOnCursors( "Hide" );
}

void DifficultyList::PlayTweenOn()
{
	SetHibernate( 0.5f );
	m_bShown = true;
	// Uses the rows already built; unlike ShowList, this does not look at the current song.
	FadeInLines( "TweenOn" );
}

void DifficultyList::FadeInLines( const CStdString &sCursorCommand )
{
	// Ends running tweens and sets alpha to 0, so RefreshLines finds each visible row short of its
	// target alpha and runs the move command to bring it in. Indexing the lines by row relies on
	// the cut made in ShowCurrentSong.
	for( size_t i = 0; i < m_Rows.size(); ++i )
	{
		m_Lines[i].FinishTweening();
		m_Lines[i].SetDiffuseAlpha( 0 );
	}
	RefreshLines();
	PlayOnCursors( sCursorCommand );
}

void DifficultyList::PlayOnCursors( const CStdString &sCommand )
{
	for( int pn = 0; pn < NUM_PLAYERS; ++pn )
		if( m_pCursors[pn] )
			ActorUtil::LoadAndPlayCommand( *m_pCursors[pn], GetName(), sCommand );
}
