/*
 * Keeps three effect actors per column, a dim flash, a bright flash and a hold explosion, and
 * holds them over the receptors. Load builds them for the current style, and the judgment calls
 * pass a score to one column's actor unless the player hides its flashes. Update places the actors
 * from the arrow effects at scroll offset 0, and DrawPrimitives draws them inside the column's
 * track transform. The row owns the actors through raw pointers, which Unload deletes.
 */
#include "core/global.h"
#include "playfield/GhostArrowRow.h"
#include "charts/Game.h"
#include "charts/Style.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "playfield/ArrowEffects.h"
#include "playfield/GhostArrow.h"
#include "playfield/HoldGhostArrow.h"
#include "playfield/NoteFieldPositioning.h"

namespace
{
typedef PlayerOptions PO;
}

GhostArrowRow::GhostArrowRow() = default;

GhostArrowRow::~GhostArrowRow()
{
	Unload();
}

void GhostArrowRow::Unload()
{
	for( GhostArrow *p: m_Dim )
		delete p;
	for( GhostArrow *p: m_Bright )
		delete p;
	for( HoldGhostArrow *p: m_Hold )
		delete p;
	m_Dim.clear();
	m_Bright.clear();
	m_Hold.clear();
	m_iNumCols = 0;
}

void GhostArrowRow::Load( const PlayerState *pPlayerState, float fReverseOffsetPixels )
{
	// Clearing first lets Load run again, for instance for another style, without leaking actors
	// or leaving old columns at the front of the lists.
	Unload();
	m_pPlayerState = pPlayerState;
	m_fReverseOffsetPixels = fReverseOffsetPixels;
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	m_iNumCols = pStyle->m_iColsPerPlayer;
	for( int c = 0; c < m_iNumCols; ++c )
	{
		const CStdString sButton = GAMESTATE->GetCurrentGame()->ColumnToButtonName( c, pStyle );
		m_Dim.push_back( new GhostArrow );
		m_Bright.push_back( new GhostArrow );
		m_Hold.push_back( new HoldGhostArrow );
		// The names go in before Load because GhostArrow takes its metric group from them.
		m_Dim.back()->SetName( "GhostArrowDim" );
		m_Bright.back()->SetName( "GhostArrowBright" );
		m_Hold.back()->SetName( "HoldGhostArrow" );
		m_Dim.back()->Load( sButton, "tap explosion dim" );
		m_Bright.back()->Load( sButton, "tap explosion bright" );
		m_Hold.back()->Load( sButton, "hold explosion" );
	}
}

bool GhostArrowRow::FlashShown( int iCol ) const
{
	ASSERT( iCol >= 0 && iCol < m_iNumCols );
	// The column test comes first because the option table has only MAX_COLUMNS entries; columns
	// beyond it have no option and show their flashes.
	return iCol >= PO::MAX_COLUMNS || m_pPlayerState->m_CurrentPlayerOptions.m_fColumns[PO::HideNoteFlash][iCol] == 0;
}

void GhostArrowRow::DidTapNote( int iCol, TapNoteScore score, bool bBright )
{
	// Step clears only the arrow it is called on, so a dim flash does not cut off a bright one
	// still playing. With flashes hidden nothing is called, and one already running plays on.
	if( FlashShown( iCol ) )
		( bBright ? m_Bright : m_Dim )[iCol]->Step( score );
}

void GhostArrowRow::DidHoldNote( int iCol, HoldNoteScore score, bool bBright )
{
	if( FlashShown( iCol ) )
		( bBright ? m_Bright : m_Dim )[iCol]->Step( score );
}

void GhostArrowRow::SetHoldIsActive( int iCol )
{
	// This class only raises the flag and never lowers it.
	if( FlashShown( iCol ) )
		m_Hold[iCol]->m_bHoldIsActive = true;
}

void GhostArrowRow::Update( float fDeltaTime )
{
	const PlayerState *ps = m_pPlayerState;
	const bool bTweenSkew = ps && ps->m_CurrentPlayerOptions.m_fEffects[PO::NoteSkewType] != 0;
	for( int c = 0; c < m_iNumCols; ++c )
	{
		Actor *aGhosts[] = { m_Dim[c], m_Bright[c], m_Hold[c] };
		// Skew and base zoom are worked out once per column, as its three actors share them.
		const float fSkew = NoteSkew( ps, 0, c );
		const float z = NoteZoom( ps, 0, c );
		for( Actor *p: aGhosts )
		{
			p->Update( fDeltaTime );
			p->SetX( NotePositionX( ps, c, 0 ) );
			p->SetY( NotePositionY( ps, c, 0, m_fReverseOffsetPixels, true ) );
			p->SetZ( NotePositionZ( ps, c, 0 ) );
			p->SetRotationZ( NoteConfusionRotationZ( ps, c ) );
			p->SetRotationY( NoteConfusionRotationY( ps, c ) );
			p->SetRotationX( NoteConfusionRotationX( ps, c ) );
			// The skew goes to one of two places and the other is set to 0, so it is not applied
			// twice when NoteSkewType changes during play.
			p->m_fPreRotationSkew = bTweenSkew ? 0 : fSkew;
			p->SetSkewX( bTweenSkew ? fSkew : 0 );
			// Width and height combine the axis zoom with the overall one, so 0.5 and 0.5 give
			// 0.25; depth takes the axis zoom alone.
			p->SetZoomX( NoteZoomX( ps, 0, c ) * z );
			p->SetZoomY( NoteZoomY( ps, 0, c ) * z );
			p->SetZoomZ( NoteZoomZ( ps, 0, c ) );
		}
	}
}

void GhostArrowRow::DrawPrimitives()
{
	for( int c = 0; c < m_iNumCols; ++c )
	{
		// Each push needs its pop in the same pass, or the next column would inherit this one's
		// transform.
		NoteFieldPositioning::PushTrackTransform( m_pPlayerState->m_PlayerNumber, c );
		m_Dim[c]->Draw();
		m_Bright[c]->Draw();
		m_Hold[c]->Draw();
		NoteFieldPositioning::PopTrackTransform( c );
	}
}

void GhostArrowRow::FinishTweening()
{
	for( int c = 0; c < m_iNumCols; ++c )
	{
		m_Dim[c]->FinishTweening();
		m_Bright[c]->FinishTweening();
		m_Hold[c]->FinishTweening();
	}
}

void GhostArrowRow::CopyTweening( const GhostArrowRow &from )
{
	// Rows of different width copy only the columns they share, which keeps both indices in range.
	for( int c = 0; c < m_iNumCols && c < from.m_iNumCols; ++c )
	{
		m_Dim[c]->CopyTweening( *from.m_Dim[c] );
		m_Bright[c]->CopyTweening( *from.m_Bright[c] );
		m_Hold[c]->CopyTweening( *from.m_Hold[c] );
	}
	ActorFrame::CopyTweening( from );
}
