/*
 * Translates between controller buttons, a player's columns and chart tracks, using the tables a
 * style holds. Input goes from button to column and player, and back; notes go from track to
 * column. The master player callback is shared by all styles and matters only when one player uses
 * both sides.
 */
#include "core/global.h"
#include "charts/Style.h"
#include "charts/NoteData.h"
#include "core/RageUtil.h"
#include <algorithm>

static Style::MasterPlayerFn g_pGetMasterPlayer = nullptr;

void Style::SetMasterPlayerFn( MasterPlayerFn fn )
{
	g_pGetMasterPlayer = fn;
}

Style::Style()
{
	// Column 0 is a real column, so unmapped buttons need a value of their own.
	for( auto &aCols : m_iInputColumn )
		for( int &iCol : aCols )
			iCol = NO_MAPPING;
}

PlayerNumber Style::ControllerToPlayerNumber( GameController gc ) const
{
	if( gc == GAME_CONTROLLER_INVALID )
		return PLAYER_INVALID;
	if( m_StyleType == STYLE_TYPE_ONE_PLAYER_TWO_SIDES )
		return g_pGetMasterPlayer != nullptr ? g_pGetMasterPlayer() : PLAYER_1;
	return (PlayerNumber) gc;
}

GameInput Style::StyleInputToGameInput( StyleInput si ) const
{
	ASSERT_M( si.player >= 0 && si.player < NUM_PLAYERS && si.col >= 0 && si.col < m_iColsPerPlayer,
		ssprintf( "Style \"%s\" has no column %d for player %d", m_szName, si.col, (int) si.player ) );

	for( int gc = 0; gc < MAX_GAME_CONTROLLERS; ++gc )
	{
		// On one side each player plays on his own controller.
		if( m_StyleType != STYLE_TYPE_ONE_PLAYER_TWO_SIDES && gc != si.player )
			continue;
		// The first match wins, lower controllers first, when several buttons play the column.
		for( int gb = 0; gb < MAX_GAME_BUTTONS; ++gb )
			if( m_iInputColumn[gc][gb] == si.col )
				return GameInput( (GameController) gc, gb );
	}
	return GameInput();
}

StyleInput Style::GameInputToStyleInput( GameInput gi ) const
{
	if( !gi.IsValid() || gi.button < 0 || gi.button >= MAX_GAME_BUTTONS )
		return StyleInput();
	const int iCol = m_iInputColumn[gi.controller][gi.button];
	if( iCol == NO_MAPPING )
		return StyleInput();
	return StyleInput( ControllerToPlayerNumber( gi.controller ), iCol );
}

void Style::GetMinAndMaxColX( PlayerNumber pn, float &fMixXOut, float &fMaxXOut ) const
{
	ASSERT( pn >= 0 && pn < NUM_PLAYERS );
	fMixXOut = fMaxXOut = 0;
	for( int c = 0; c < m_iColsPerPlayer; ++c )
	{
		const float fX = m_ColumnInfo[pn][c].fXOffset;
		// The first column seeds both ends; starting from 0 would stretch offsets 32 to 96 into 0
		// to 96. With no columns both stay 0.
		fMixXOut = c == 0 ? fX : std::min( fMixXOut, fX );
		fMaxXOut = c == 0 ? fX : std::max( fMaxXOut, fX );
	}
}

void Style::MapNoteDataToColumns( PlayerNumber pn, const NoteData &in, NoteData &out ) const
{
	ASSERT( pn >= 0 && pn < NUM_PLAYERS );
	// Built apart from out, so in and out may be the same chart.
	NoteData mapped;
	mapped.SetNumTracks( m_iColsPerPlayer );
	for( int c = 0; c < m_iColsPerPlayer; ++c )
	{
		const int iTrack = m_ColumnInfo[pn][c].track;
		// A column whose track the chart lacks stays empty: track 5 of a four-track chart, for
		// one.
		if( iTrack >= in.GetNumTracks() )
			continue;
		for( NoteData::const_iterator it = in.begin( iTrack ); it != in.end( iTrack ); ++it )
			mapped.SetTapNote( c, it->first, it->second );
	}
	out = mapped;
}
