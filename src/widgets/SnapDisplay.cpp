/*
 * Holds the chosen note type and shows it as the frame number of both icons, refreshed by
 * SnapModeChanged after each change. Load needs a current style, whose column count sets the
 * icons' distance.
 */
#include "core/global.h"
#include "widgets/SnapDisplay.h"
#include "charts/Style.h"
#include "gamestate/GameState.h"
#include "themes/ThemeManager.h"

SnapDisplay::SnapDisplay()
{
	for( Sprite &s: m_sprIndicators )
	{
		s.Load( THEME->GetPathG( "SnapDisplay icon 9x1" ) );
		s.EnableAnimation( false );
		AddChild( &s );
	}
	SnapModeChanged();
}

SnapDisplay::~SnapDisplay() {}

void SnapDisplay::Load()
{
	m_iNumCols = GAMESTATE->GetCurrentStyle()->m_iColsPerPlayer;
	// Half the columns at 64 each, plus half a column: 4 columns give (2 + 0.5) * 64 = 160. The
	// division is whole, so 5 columns give 160 too.
	const float fX = ( m_iNumCols / 2 + 0.5f ) * 64;
	m_sprIndicators[0].SetX( -fX );
	m_sprIndicators[1].SetX( fX );
}

bool SnapDisplay::PrevNoteType()
{
	if( m_NoteType == NOTE_TYPE_4TH )
		return false;
	m_NoteType = NoteType( m_NoteType - 1 );
	SnapModeChanged();
	return true;
}

bool SnapDisplay::NextNoteType()
{
	if( m_NoteType >= NOTE_TYPE_192ND )
		return false;
	m_NoteType = NoteType( m_NoteType + 1 );
	SnapModeChanged();
	return true;
}

bool SnapDisplay::SetNoteType( NoteType nt )
{
	m_NoteType = nt;
	SnapModeChanged();
	return true;
}

void SnapDisplay::SnapModeChanged()
{
	// Anything outside the nine snaps shows the finest icon.
	const int iFrame = ( m_NoteType >= NOTE_TYPE_4TH && m_NoteType < NUM_NOTE_TYPES ) ? int( m_NoteType ) : int( NOTE_TYPE_192ND );
	for( Sprite &s: m_sprIndicators )
		s.SetState( iFrame );
}
