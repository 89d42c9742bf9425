/*
 * Maps a player's grade to a frame of the loaded graphic, and can scroll to that frame by moving a
 * custom texture rectangle. Load comes first, since the frame count decides how grades map to
 * frames. SetGrade stores the player and grade, and StartSpin takes its target from them, so a
 * spin has to follow SetGrade. From then on Update recomputes the rectangle from the time left,
 * until the next SetGrade ends the spin.
 */
#include "core/global.h"
#include "widgets/GradeDisplay.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTexture.h"
#include "display/RageTextureID.h"
#include <algorithm>
#include <set>

namespace
{
const float SPIN_SECONDS = 5.0f;
// Four whole texture heights: the reel starts that far below its frame.
const float SPIN_START_OFFSET = 32 * 0.125f;
const int GRADE_SLOTS = 8;
}

GradeDisplay::GradeDisplay()
{
	SetGrade( PLAYER_1, GRADE_NO_DATA );
}

bool GradeDisplay::IsBlank() const
{
	return GetTexture() != nullptr && GetTexture()->GetID().filename.find( "_blank" ) != std::string::npos;
}

bool GradeDisplay::Load( const RageTextureID &idIn )
{
	RageTextureID id = idIn;
	id.bStretch = true;
	const bool bRet = Sprite::Load( id );
	EnableAnimation( false );
	const int iFrames = GetNumStates();
	if( iFrames != 8 && iFrames != 16 && !IsBlank() )
	{
		// Every row of a wheel loads the same graphic: one report per path.
		static std::set<CStdString> s_Warned;
		if( s_Warned.insert( id.filename ).second )
		{
			const CStdString sError = ssprintf( "The grade graphic '%s' must have either 8 or 16 frames.", id.filename.c_str() );
			LOG->Warn( "%s", sError.c_str() );
			Dialog::OK( sError, "GradeDisplayFrameCount" );
		}
	}
	return bRet;
}

int GradeDisplay::FrameOf( PlayerNumber pn, Grade g ) const
{
	if( IsBlank() )
		return 0;
	// Grades outside the seven that start at GRADE_TIER01 share slot 7. With 16 frames each slot
	// owns a pair: slot 3 is frame 6 for PLAYER_1 and frame 7 for PLAYER_2.
	const int iSlot = ( g >= GRADE_TIER01 && g < GRADE_TIER01 + 7 ) ? (int) g : 7;
	const int iFrames = GetNumStates();
	if( iFrames == 16 )
		return iSlot * 2 + ( pn == PLAYER_2 ? 1 : 0 );
	// Eight frames; any other count takes the same rule within its frames.
	if( iFrames != GRADE_SLOTS )
		return std::max( 0, std::min( iSlot, iFrames - 1 ) );
	return iSlot;
}

void GradeDisplay::SetGrade( PlayerNumber pn, Grade g )
{
	m_bSpinning = false;
	m_PlayerNumber = pn;
	m_Grade = g;
	// Drops the rectangle a spin may have set, which would otherwise override the frame chosen
	// below.
	StopUsingCustomCoords();
	if( g == GRADE_NO_DATA )
	{
		SetDiffuseAlpha( 0 );
		return;
	}
	if( GetNumStates() > 0 )
		SetState( FrameOf( pn, g ) );
	SetDiffuseAlpha( 1 );
}

RectF GradeDisplay::FrameRect( int iFrame ) const
{
	if( GetTexture() == nullptr )
		return RectF( 0, 0, 1, 1 );
	const RectF *p = GetTexture()->GetTextureCoordRect( iFrame );
	return p ? *p : RectF( 0, 0, 1, 1 );
}

void GradeDisplay::StartSpin()
{
	m_bSpinning = true;
	m_rectEnd = FrameRect( FrameOf( m_PlayerNumber, m_Grade ) );
	m_rectStart = m_rectEnd;
	m_rectStart.top += SPIN_START_OFFSET;
	m_rectStart.bottom += SPIN_START_OFFSET;
	m_fTimeLeftInSpin = SPIN_SECONDS;
	// Puts the start rectangle in place now, so the settled frame is not seen before the first
	// real update.
	Update( 0 );
}

void GradeDisplay::Update( float fDeltaTime )
{
	Sprite::Update( fDeltaTime );
	if( !m_bSpinning )
		return;
	m_fTimeLeftInSpin = std::max( 0.0f, m_fTimeLeftInSpin - std::max( 0.0f, fDeltaTime ) );
	// The share of the way travelled, p, reaches 1.125 after 3.75 s, holds until 4.5 s and falls
	// back to 1 at 5 s. The distance from the frame is 4 * ( 1 - p ), so the overshoot is half a
	// texture height.
	const float t = 1 - m_fTimeLeftInSpin / SPIN_SECONDS;
	float p;
	if( t < 0.75f )
		p = t / 0.75f * 1.125f;
	else if( t < 0.9f )
		p = 1.125f;
	else
		p = 1.125f - ( t - 0.9f ) / 0.1f * 0.125f;
	if( m_fTimeLeftInSpin == 0 )
		p = 1; // exactly on the frame, free of rounding
	m_rectCur.left = m_rectEnd.left * p + m_rectStart.left * ( 1 - p );
	m_rectCur.top = m_rectEnd.top * p + m_rectStart.top * ( 1 - p );
	m_rectCur.right = m_rectEnd.right * p + m_rectStart.right * ( 1 - p );
	m_rectCur.bottom = m_rectEnd.bottom * p + m_rectStart.bottom * ( 1 - p );
	SetCustomTextureRect( m_rectCur );
}
